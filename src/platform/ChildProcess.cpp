/*
 * Starts one program at a time with posix_spawn and polls it without blocking for its end, exit
 * code or ending signal. Start records the child and resets the end state; IsRunning collects the
 * child once it has ended, and ExitCode and EndSignal report only after that.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

ChildProcess::~ChildProcess()
{
    // A child still running is left to end by itself; it is collected by
    // whoever inherits it once this process has gone.
    IsRunning();
}

QByteArray ChildProcess::ExecutableFolder()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), static_cast<size_t>(path.size()));
    // A result that fills the buffer may have been cut short, so it counts as failure; the folder
    // keeps its trailing '/'.
    if (n <= 0 || n >= path.size())
        return {};
    path.truncate(static_cast<qsizetype>(n));
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

int ChildProcess::Start(const QByteArray& path, const QList<QByteArray>& arguments, const QList<QByteArray>& variables)
{
    IsRunning(); // collects the previous child, if it has ended

    std::vector<char*> argv;
    // argv needs writable pointers that stay valid until posix_spawn returns, hence the local
    // copies of the path and arguments.
    QByteArray program = path;
    argv.push_back(program.data());
    QList<QByteArray> args = arguments;
    for (QByteArray& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QList<QByteArray> names;
    for (const QByteArray& variable : variables)
        if (variable.indexOf('=') > 0)
            names.push_back(variable.left(variable.indexOf('=') + 1));
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray text = QByteArray::fromRawData(*entry, static_cast<qsizetype>(qstrlen(*entry)));
        bool replaced = false;
        for (const QByteArray& name : names)
            replaced = replaced || text.startsWith(name);
        if (!replaced)
            envp.push_back(*entry);
    }
    QList<QByteArray> added = variables;
    for (QByteArray& variable : added)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Signals this process blocks or ignores are not the child's business.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The path is used as given, with no search of PATH; the result is the error number, 0 on
    // success.
    const int error = ::posix_spawn(&pid, program.constData(), nullptr, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;
    pid_ = pid;
    ended_ = false;
    collected_ = false;
    status_ = 0;
    return 0;
}

bool ChildProcess::IsRunning()
{
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(pid_, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return true;
    ended_ = true;
    // Where children are reaped automatically (SIGCHLD ignored) the status is lost.
    collected_ = result == pid_;
    status_ = status;
    return false;
}

std::optional<int> ChildProcess::ExitCode() const
{
    if (!ended_ || !collected_ || !WIFEXITED(status_))
        return std::nullopt;
    // Only a normal exit has a code; a child ended by a signal reports through EndSignal instead.
    return WEXITSTATUS(status_);
}

int ChildProcess::EndSignal() const
{
    return ended_ && collected_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}
