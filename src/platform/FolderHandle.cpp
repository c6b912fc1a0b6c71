#include "platform/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace
{

int OpenRetrying(int folder, const char* name, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FolderHandle::~FolderHandle()
{
    Close();
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FolderHandle::Close()
{
    if (fd_ >= 0) {
        // A failure that is being reported must not be overwritten.
        const int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    fd_ = -1;
}

FolderHandle FolderHandle::OpenPath(const QByteArray& path)
{
    return FolderHandle(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<FileEntry> FolderHandle::LookPath(const QByteArray& path)
{
    struct stat info {
    };
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileEntry::Of(info);
}

std::optional<FileEntry> FolderHandle::LookPathItself(const QByteArray& path)
{
    struct stat info {
    };
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileEntry::Of(info);
}

bool FolderHandle::MakePath(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

FolderHandle FolderHandle::OpenFolder(const QByteArray& name) const
{
    return FolderHandle(OpenRetrying(fd_, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
}

bool FolderHandle::MakeFolder(const QByteArray& name) const
{
    return ::mkdirat(fd_, name.constData(), 0755) == 0;
}

std::optional<FileEntry> FolderHandle::Look(const QByteArray& name) const
{
    struct stat info {
    };
    if (::fstatat(fd_, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileEntry::Of(info);
}

int FolderHandle::OpenFile(const QByteArray& name, int flags) const
{
    return OpenRetrying(fd_, name.constData(), flags, 0644);
}

bool FolderHandle::Remove(const QByteArray& name) const
{
    return ::unlinkat(fd_, name.constData(), 0) == 0;
}

bool FolderHandle::Rename(const QByteArray& from, const QByteArray& to) const
{
    return ::renameat(fd_, from.constData(), fd_, to.constData()) == 0;
}
