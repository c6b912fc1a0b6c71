#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <sys/types.h>

// A program started as a child of this process, so that it can follow this
// process's end. Paths are the file system's bytes, taken as they are: a
// folder whose name is not valid UTF-8 works like any other. The child gets
// this process's standard streams and environment plus a few variables; its
// end is collected when it is polled, so it does not stay a zombie.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The folder of the running executable, as the system names it, with a
    // trailing '/'; empty when it cannot be read.
    static QByteArray ExecutableFolder();

    // Starts path (also its argv[0]) with arguments. Each variable is
    // "NAME=value" and replaces any NAME of the environment. Returns 0, or the
    // errno of why the program could not be started.
    int Start(const QByteArray& path, const QList<QByteArray>& arguments, const QList<QByteArray>& variables);
    // True while the last started child runs.
    bool IsRunning();
    // The last started child's id, 0 when none was started.
    pid_t Pid() const { return pid_; }
    // Once it has ended: its exit code, or nothing when a signal ended it (or
    // its end could not be collected).
    std::optional<int> ExitCode() const;
    // The signal that ended it; 0 for none.
    int EndSignal() const;

private:
    pid_t pid_ = 0;
    bool ended_ = false;
    bool collected_ = false; // status_ is the child's
    int status_ = 0;
};
