#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

FileHandle::~FileHandle()
{
    Reset();
}

void FileHandle::Reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int FileHandle::Release()
{
    return std::exchange(fd_, -1);
}

std::optional<FileEntry> FileHandle::Look()
{
    struct stat info {
    };
    if (::fstat(fd_, &info) != 0) {
        error_ = errno;
        return std::nullopt;
    }
    return FileEntry::Of(info);
}

bool FileHandle::SetBlocking()
{
    if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) == 0)
        return true;
    error_ = errno;
    return false;
}

bool FileHandle::Truncate()
{
    if (::ftruncate(fd_, 0) == 0)
        return true;
    error_ = errno;
    return false;
}

bool FileHandle::Write(const std::byte* data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

long long FileHandle::Read(std::byte* data, std::size_t bytes)
{
    for (;;) {
        const ssize_t n = ::read(fd_, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        return n;
    }
}

bool FileHandle::ReadAt(std::byte* data, std::size_t bytes, std::uint64_t offset)
{
    while (bytes > 0) {
        const ssize_t n = ::pread(fd_, data, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool FileHandle::Sync()
{
    if (::fdatasync(fd_) == 0)
        return true;
    error_ = errno;
    return false;
}

void FileHandle::DropCache()
{
    // Dirty pages are not dropped, hence the sync first.
    ::fdatasync(fd_);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
}
