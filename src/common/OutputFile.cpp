#include "common/OutputFile.h"

#include "common/PolishSystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// 0, or the errno of the failed write.
int WriteAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC; // a write that stops short without an error: a full device
        next += n;
        left -= n;
    }
    return 0;
}

bool Fail(QString* error, int code)
{
    if (error != nullptr)
        *error = PolishSystemError::Of(code);
    return false;
}

// The file a link leads to, however many links deep; path itself when it is
// no link (or a missing one).
QString Followed(const QString& path)
{
    QString followed = path;
    for (int depth = 0; depth < 40 && QFileInfo(followed).isSymLink(); ++depth)
        followed = QFileInfo(followed).symLinkTarget();
    return followed;
}

// Appends to an open descriptor of ours, after what the program printed
// there before.
bool WriteInto(int fd, const QByteArray& data, QString* error)
{
    if (fd == STDOUT_FILENO && std::fflush(stdout) != 0)
        return Fail(error, errno);
    const int code = WriteAll(fd, data);
    return code == 0 || Fail(error, code);
}

// The descriptor of this process that path names through its links
// (/dev/stdout, /dev/fd/3, /proc/self/fd/1), or -1.
int OwnDescriptor(const QString& path)
{
    const QRegularExpression own(QStringLiteral("^/(?:proc/(?:self|%1)|dev)/fd/(\\d+)$").arg(::getpid()));
    QString hop = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QRegularExpressionMatch match = own.match(hop);
        if (match.hasMatch()) {
            const int fd = match.captured(1).toInt();
            return ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
        }
        if (!QFileInfo(hop).isSymLink())
            return -1;
        hop = QFileInfo(hop).symLinkTarget();
    }
    return -1;
}

// Written under a temporary name beside the target, then renamed over it,
// keeping the permissions of a file it replaces.
bool ReplaceRegular(const QString& path, const QByteArray& data, QString* error)
{
    const QString target = Followed(path);
    const QFileInfo info(target);
    struct stat old {
    };
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // A file its user may not write stays, as with a redirection: the
    // folder's permission alone would let it be replaced.
    if (replacing && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return Fail(error, errno);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                                      QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, errno);
    }
    if (fd < 0)
        return Fail(error, EEXIST);
    int code = WriteAll(fd, data);
    // Root replacing a user's file leaves it the user's. Anyone else can only
    // give it to itself: a refusal leaves the new file its writer's.
    if (code == 0 && replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd, old.st_uid, old.st_gid);
    if (code == 0 && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        code = errno;
    // A full disk may tell only now.
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(temporary.constData());
        return Fail(error, code);
    }
    return true;
}

} // namespace

bool OutputFile::Replace(const QString& path, const QByteArray& data, QString* error)
{
    // One of our own descriptors, standard output above all: written where
    // it stands, after what the program printed before, never reopened.
    if (const int own = OwnDescriptor(path); own >= 0)
        return WriteInto(own, data, error);
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return ReplaceRegular(path, data, error);
    // As "> path" does: a FIFO waits for its reader here.
    int fd;
    do
        fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(error, errno);
    // Made a regular file since it was looked at: replaced after all.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReplaceRegular(path, data, error);
    }
    int code = WriteAll(fd, data);
    if (::close(fd) != 0 && code == 0)
        code = errno;
    return code == 0 || Fail(error, code);
}

bool OutputFile::Write(const QString& target, const QByteArray& data, QString* error)
{
    return target == QLatin1String("-") ? WriteInto(STDOUT_FILENO, data, error) : Replace(target, data, error);
}
