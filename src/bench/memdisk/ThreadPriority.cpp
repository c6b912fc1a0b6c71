#include "bench/memdisk/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

int ThreadPriority::UserNiceFloor(unsigned long long rlimitNice)
{
    // The limit is 20 - nice; RLIM_INFINITY and anything above 40 allow -20.
    if (rlimitNice >= 40)
        return -20;
    return 20 - static_cast<int>(rlimitNice);
}

ThreadPriority::System ThreadPriority::System::CallingThread()
{
    // On Linux a thread id given to setpriority affects that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    System system;
    system.currentNice = [tid]() -> std::optional<int> {
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, tid);
        if (current == -1 && errno != 0)
            return std::nullopt;
        return current;
    };
    system.niceLimit = []() -> std::optional<unsigned long long> {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NICE, &limit) != 0)
            return std::nullopt;
        return static_cast<unsigned long long>(limit.rlim_cur);
    };
    system.setNice = [tid](int nice) { return ::setpriority(PRIO_PROCESS, tid, nice) == 0; };
    return system;
}

int ThreadPriority::RaiseToUserMaximum()
{
    return RaiseToUserMaximum(System::CallingThread());
}

int ThreadPriority::RaiseToUserMaximum(const System& system)
{
    const std::optional<int> current = system.currentNice();
    if (!current)
        return 0;
    const std::optional<unsigned long long> limit = system.niceLimit();
    if (!limit)
        return *current;
    // Bounded by the user's limit even when we happen to run privileged: the
    // test must see the same priority whoever starts it.
    const int target = std::max(UserNiceFloor(*limit), -20);
    if (target >= *current)
        return *current;
    if (!system.setNice(target))
        return *current;
    return target;
}
