#pragma once

#include <functional>
#include <optional>

// Scheduling priority of the calling thread.
class ThreadPriority
{
public:
    // What raising the priority asks of the system; tests put in their own.
    struct System {
        std::function<std::optional<int>()> currentNice;             // nullopt: cannot be read
        std::function<std::optional<unsigned long long>()> niceLimit; // RLIMIT_NICE; nullopt: unknown
        std::function<bool(int nice)> setNice;
        // The calling thread's values and setpriority.
        static System CallingThread();
    };

    // Lowers the calling thread's nice value as far as an ordinary user may
    // (the limit RLIMIT_NICE allows), never below what it already has. Returns
    // the nice value the thread runs with afterwards (0 when it cannot be read).
    static int RaiseToUserMaximum();
    static int RaiseToUserMaximum(const System& system);

    // The lowest nice value RLIMIT_NICE lets an unprivileged thread set
    // (rlimit 0 -> 20 meaning "none lower than now", 40 -> -20).
    static int UserNiceFloor(unsigned long long rlimitNice);
};
