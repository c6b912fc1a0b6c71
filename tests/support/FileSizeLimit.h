#pragma once

#include <csignal>
#include <sys/resource.h>

// Writes beyond the limit are cut short, then refused, as on a full disk. The
// limit holds only while the object lives: the framework's own output must not
// meet it.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int) = SIG_DFL;
    bool set = false;
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = bytes;
        set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
