#pragma once

#include <optional>
#include <sys/types.h>

// The nice value of one thread: on Linux a thread id given to getpriority and
// setpriority affects that thread alone.
class ThreadNice
{
public:
    // The calling thread.
    ThreadNice();

    // nullopt: cannot be read.
    std::optional<int> Get() const;
    bool Set(int nice) const;

    // RLIMIT_NICE of the process; nullopt: unknown.
    static std::optional<unsigned long long> UserLimit();

private:
    pid_t tid_;
};
