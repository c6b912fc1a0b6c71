#pragma once

// Scheduling priority of the calling thread.
class ThreadPriority
{
public:
    // Lowers the calling thread's nice value as far as an ordinary user may
    // (the limit RLIMIT_NICE allows), never below what it already has. Returns
    // the nice value the thread runs with afterwards.
    static int RaiseToUserMaximum();

    // The lowest nice value RLIMIT_NICE lets an unprivileged thread set
    // (rlimit 0 -> 20 meaning "none lower than now", 40 -> -20).
    static int UserNiceFloor(unsigned long long rlimitNice);
};
