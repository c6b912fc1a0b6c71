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

int ThreadPriority::RaiseToUserMaximum()
{
    // On Linux a thread id given to setpriority affects that thread alone.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0)
        return 0;

    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return current;
    // Bounded by the user's limit even when we happen to run privileged: the
    // test must see the same priority whoever starts it.
    const int target = std::max(UserNiceFloor(limit.rlim_cur), -20);
    if (target >= current)
        return current;
    if (::setpriority(PRIO_PROCESS, tid, target) != 0)
        return current;
    return target;
}
