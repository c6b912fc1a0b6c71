#include "platform/FileSystemSpace.h"

#include <QFile>

#include <sys/statvfs.h>

std::optional<FileSystemSpace> FileSystemSpace::Of(const QString& path)
{
    struct statvfs info {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileSystemSpace{static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize,
                           static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize};
}
