#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

QString ProgramFolder()
{
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}

namespace
{

// path: absolute, links resolved.
bool InSystemInstallation(const QString& path)
{
    for (const char* root : {"/usr", "/opt"})
        if (path == QLatin1String(root) || path.startsWith(QLatin1String(root) + u'/'))
            return true;
    return false;
}

} // namespace

bool ProgramFolderIsOurs(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || InSystemInstallation(real))
        return false;
    const QByteArray name = QFile::encodeName(real);
    struct stat info {
    };
    // access() alone would let root write anywhere; the owner and its bit
    // decide first.
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & S_IWUSR) != 0 && ::access(name.constData(), W_OK) == 0;
}
