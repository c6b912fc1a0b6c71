/*
 * Captures the constructing thread's kernel id once, so Get and Set keep acting on that thread
 * even when called from another; UserLimit reads the process-wide soft limit.
 */
#include "platform/ThreadNice.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

ThreadNice::ThreadNice() : tid_(static_cast<pid_t>(::syscall(SYS_gettid))) {}

std::optional<int> ThreadNice::Get() const
{
    // -1 is also a valid nice value: only errno tells a failure.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid_));
    if (current == -1 && errno != 0)
        return std::nullopt;
    return current;
}

bool ThreadNice::Set(int nice) const
{
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid_), nice) == 0;
}

std::optional<unsigned long long> ThreadNice::UserLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return std::nullopt;
    // The soft limit is returned unchanged, RLIM_INFINITY included.
    return static_cast<unsigned long long>(limit.rlim_cur);
}
