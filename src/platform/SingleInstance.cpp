#include "platform/SingleInstance.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A shared temporary folder lets anyone create our folder's name first: it
// is used only when it is a real folder of ours that nobody else may enter.
QString CheckPrivateFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("Cannot create the lock folder \"%1\": %2.").arg(folder, SystemError(errno));
    struct stat info {
    };
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("Cannot use the lock folder \"%1\": %2.").arg(folder, SystemError(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("The lock folder \"%1\" is not a folder (a link or a file is in its place).").arg(folder);
    if (info.st_uid != ::getuid())
        return QStringLiteral("The lock folder \"%1\" belongs to another user (uid %2).").arg(folder).arg(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("The lock folder \"%1\" is open to other users (mode %2); it must be 0700.")
            .arg(folder)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace

QString SingleInstance::DefaultFolder()
{
    // Neither XDG_RUNTIME_DIR nor TMPDIR: programs of one user started with
    // different environments (a desktop session, cron, ssh) must all meet the
    // same lock, so its place follows from the user id alone.
    return QStringLiteral("/tmp/kestrova-%1").arg(::getuid());
}

SingleInstance::SingleInstance(const QString& name) : SingleInstance(name, DefaultFolder()) {}

SingleInstance::SingleInstance(const QString& name, const QString& folder)
    : path_(folder + u'/' + name + QStringLiteral(".lock")), error_(CheckPrivateFolder(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

SingleInstance::Result SingleInstance::Acquire()
{
    if (fd_ >= 0)
        return Result::Acquired;
    if (!error_.isEmpty())
        return Result::Unusable;
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("Cannot open the lock file \"%1\": %2.").arg(path_, SystemError(errno));
        return Result::Unusable;
    }
    // flock goes with the open file: the kernel drops it when the process dies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return Result::HeldElsewhere;
        error_ = QStringLiteral("Cannot lock \"%1\": %2.").arg(path_, SystemError(code));
        return Result::Unusable;
    }
    fd_ = fd;
    return Result::Acquired;
}
