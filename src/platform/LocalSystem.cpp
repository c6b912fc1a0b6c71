#include "platform/LocalSystem.h"

#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

QString LocalSystem::UserName()
{
    struct passwd entry {
    };
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString LocalSystem::MachineType()
{
    struct utsname name {
    };
    if (::uname(&name) != 0)
        return {};
    return QString::fromLatin1(name.machine);
}

std::optional<LocalSystem::Device> LocalSystem::DeviceOf(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Device{major(info.st_dev), minor(info.st_dev)};
}
