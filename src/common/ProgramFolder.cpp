#include "common/ProgramFolder.h"

#include <QFileInfo>

QString ProgramFolder()
{
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}
