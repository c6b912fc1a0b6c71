#include "bench/memdisk/ThreadPriority.h"

#include "platform/ThreadNice.h"

#include <algorithm>

int ThreadPriority::UserNiceFloor(unsigned long long rlimitNice)
{
    // The limit is 20 - nice; RLIM_INFINITY and anything above 40 allow -20.
    if (rlimitNice >= 40)
        return -20;
    return 20 - static_cast<int>(rlimitNice);
}

ThreadPriority::System ThreadPriority::System::CallingThread()
{
    const ThreadNice thread;
    System system;
    system.currentNice = [thread] { return thread.Get(); };
    system.niceLimit = &ThreadNice::UserLimit;
    system.setNice = [thread](int nice) { return thread.Set(nice); };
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
