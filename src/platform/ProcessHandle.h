#pragma once

#include <sys/types.h>

// One process held by a pidfd: signals sent through it reach that process or
// none, never another that has since been given the same id.
class ProcessHandle
{
public:
    ProcessHandle() = default;
    explicit ProcessHandle(pid_t pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // False when the process had already gone (or pidfds are unavailable).
    bool IsValid() const { return fd_ >= 0; }
    pid_t Pid() const { return pid_; }
    // The pidfd, readable once the process has ended (for an event loop to
    // watch); -1 when not valid.
    int Descriptor() const { return fd_; }
    // True until the process has ended (a zombie has ended).
    bool IsRunning() const;
    bool Signal(int signal) const;
    // Waits up to timeoutMs for the process to end; true when it has.
    bool WaitForEnd(int timeoutMs) const;

private:
    pid_t pid_ = 0;
    int fd_ = -1;
};
