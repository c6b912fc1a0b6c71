#include "hdd/DataFile.h"

#include "common/DataFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

DataFile::~DataFile()
{
    Close();
}

bool DataFile::Open(const DataFolder& folder, const QString& path, Access access, bool direct)
{
    Close();
    const int flags = access == Access::Write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    if (direct) {
        fd_ = folder.Open(path, flags | O_DIRECT, &openError_);
        if (fd_ >= 0) {
            direct_ = true;
            return true;
        }
        // tmpfs and some network file systems answer EINVAL to O_DIRECT.
        if (errno != EINVAL) {
            error_ = errno;
            return false;
        }
    }
    direct_ = false;
    fd_ = folder.Open(path, flags, &openError_);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

void DataFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    direct_ = false;
}

bool DataFile::Write(const std::byte* data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that stops short without an error means a full disk.
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

long long DataFile::Read(std::byte* data, std::size_t bytes)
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

bool DataFile::ReadAt(std::byte* data, std::size_t bytes, std::uint64_t offset)
{
    while (bytes > 0) {
        const ssize_t n = ::pread(fd_, data, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO; // 0: the file ended early
            return false;
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool DataFile::Sync()
{
    if (::fdatasync(fd_) == 0)
        return true;
    error_ = errno;
    return false;
}

void DataFile::DropCache()
{
    // Dirty pages are not dropped, hence the sync first.
    ::fdatasync(fd_);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
}
