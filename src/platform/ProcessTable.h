#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

// A snapshot of running processes read from /proc, and signals to them.
class ProcessTable
{
public:
    struct Entry
    {
        pid_t pid = 0;
        QString exePath; // resolved executable path; empty when not readable
        QString name;    // file-name part of the executable, or the kernel's short name
    };

    // The processes in ascending pid order.
    static std::vector<Entry> Snapshot();
    // Parses the text of /proc/<pid>/comm and the target of /proc/<pid>/exe.
    static Entry MakeEntry(pid_t pid, const QString& exeLink, const QString& comm);
    // True when the file name or the whole path equals name, ignoring case.
    static bool Matches(const Entry& entry, const QString& name);

    static bool IsRunning(pid_t pid);
    // Sends SIGTERM to each process named name, waits up to timeoutMs for them
    // to end, then SIGKILLs the rest. Each is held by a pidfd from the moment
    // it is found, so no signal reaches a process that merely took over an
    // ended one's id. Returns how many processes it found.
    static int TerminateByName(const QString& name, int timeoutMs);
};
