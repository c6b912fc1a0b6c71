#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool InGroup(gid_t group)
{
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

QString ProgramFolder()
{
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QString folder = QFileInfo(exe).absolutePath();
    if (!folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}

bool FolderIsWritable(const QString& folder)
{
    // The permission bits of this user's class, and the system's answer (a
    // read-only mount, an ACL): both must allow writing.
    const QByteArray name = QFile::encodeName(folder);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    mode_t bit = S_IWOTH;
    if (info.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (info.st_gid == ::getegid() || InGroup(info.st_gid))
        bit = S_IWGRP;
    return (info.st_mode & bit) != 0 && ::access(name.constData(), W_OK) == 0;
}
