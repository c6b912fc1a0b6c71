#include "platform/ProcessHandle.h"

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

ProcessHandle::ProcessHandle(pid_t pid) : pid_(pid)
{
    if (pid > 0)
        fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

ProcessHandle::~ProcessHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), fd_(std::exchange(other.fd_, -1))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        pid_ = std::exchange(other.pid_, 0);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool ProcessHandle::IsRunning() const
{
    return IsValid() && !WaitForEnd(0);
}

bool ProcessHandle::Signal(int signal) const
{
    return IsValid() && ::syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
}

bool ProcessHandle::WaitForEnd(int timeoutMs) const
{
    if (!IsValid())
        return true;
    // A pidfd becomes readable when its process ends.
    pollfd entry{fd_, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}
