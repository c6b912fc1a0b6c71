/*
 * Read opens the path, lets ReadOpen do the work and closes the descriptor whatever the outcome;
 * ReadOpen rejects anything not regular or larger by fstat than maxBytes, then reads until end of
 * file or a full buffer, retrying reads that a signal interrupted.
 */
#include "platform/SmallFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A result with empty content; error stays 0 unless given.
SmallFile::Result Ended(SmallFile::Status status, int error = 0)
{
    SmallFile::Result result;
    result.status = status;
    result.error = error;
    return result;
}

// Up to maxBytes + 1 bytes, so that a file grown since fstat shows as too large.
SmallFile::Result ReadOpen(int fd, qint64 maxBytes)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Ended(SmallFile::Status::NotRegular);
    if (info.st_size > maxBytes)
        return Ended(SmallFile::Status::TooLarge);
    SmallFile::Result result;
    result.content.resize(maxBytes + 1);
    qint64 done = 0;
    while (done < result.content.size()) {
        const ssize_t n = ::read(fd, result.content.data() + done, static_cast<size_t>(result.content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Ended(SmallFile::Status::Failed, errno);
        if (n == 0)
            break;
        done += n;
    }
    result.content.truncate(done);
    // Example: with maxBytes 10 and a file grown to 12 bytes after fstat, all 11 buffer bytes
    // fill, so done 11 > 10 gives TooLarge.
    result.status = done > maxBytes ? SmallFile::Status::TooLarge : SmallFile::Status::Read;
    return result;
}

} // namespace

SmallFile::Result SmallFile::Read(const QString& path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Ended(errno == ENOENT ? Status::Missing : Status::Failed, errno);
    Result result = ReadOpen(fd, maxBytes);
    ::close(fd);
    return result;
}
