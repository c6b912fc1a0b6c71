#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

// This user's running processes, read from /proc, and signals to them. A
// process is looked for by its executable file, never by its name alone: a
// copy elsewhere, or the same program run by another user, is not ours to
// wait for or to end.
class ProcessTable
{
public:
    struct Entry {
        pid_t pid = 0;
        uid_t uid = static_cast<uid_t>(-1); // real user id
        QString exePath;                    // resolved executable path, without " (deleted)"; empty when not readable
        QString name;                       // file-name part of the executable, or the kernel's short name
        bool replaced = false;              // the file it was started from has since been removed or replaced
        dev_t device = 0;                   // the running executable's file; both 0 when not readable
        ino_t inode = 0;
    };

    // The processes whose real user id is ours (root's for root), in
    // ascending pid order; ended ones (zombies) are left out.
    static std::vector<Entry> Snapshot();
    // Parses the text of /proc/<pid>/comm and the target of /proc/<pid>/exe.
    static Entry MakeEntry(pid_t pid, const QString& exeLink, const QString& comm);
    // The file that name stands for: a name with a '/' is that file's path; a
    // bare name is the file of that name in the folder of our own executable.
    static QString Executable(const QString& name);
    // True when the entry is a process of ours running Executable(name): the
    // same file, or the file that stood at that path when the process started
    // and was removed or replaced since (an update ends such a process too).
    static bool Matches(const Entry& entry, const QString& name);
    // Snapshot() entries that match name.
    static std::vector<Entry> Find(const QString& name);

    static bool IsRunning(pid_t pid);
    // Sends SIGTERM to each process that matches name (never to this one),
    // waits up to timeoutMs for them to end, then SIGKILLs the rest. Each is
    // held by a pidfd from the moment it is found, so no signal reaches a
    // process that merely took over an ended one's id. Returns how many
    // processes it found.
    static int TerminateByName(const QString& name, int timeoutMs);
};
