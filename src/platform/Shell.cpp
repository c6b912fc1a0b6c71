#include "platform/Shell.h"

#include "platform/ProcessHandle.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// Starts xdg-open as our own child, so that its exit status can be had, but in
// a session of its own: a browser it runs in the foreground outlives us and
// does not get our terminal's signals.
pid_t SpawnOpener(const QByteArray& address)
{
    char program[] = "xdg-open";
    QByteArray argument = address;
    char* const argv[] = {program, argument.data(), nullptr};
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, program, nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Reaps the child when it ends, from the event loop: its pidfd becomes
// readable then. Nothing waits meanwhile.
void WatchOpener(pid_t pid, std::function<void(bool)> done)
{
    auto handle = std::make_shared<ProcessHandle>(pid);
    if (QCoreApplication::instance() == nullptr || !handle->IsValid())
        return;
    auto* notifier = new QSocketNotifier(handle->Descriptor(), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, handle, done = std::move(done)] {
        notifier->setEnabled(false);
        notifier->deleteLater(); // the handle, and so the pidfd, goes with it
        int status = 0;
        pid_t reaped;
        do
            reaped = ::waitpid(handle->Pid(), &status, WNOHANG);
        while (reaped < 0 && errno == EINTR);
        // Only a clean exit says a browser took the address; one ended by a
        // signal did not say so. A child reaped elsewhere tells nothing.
        const bool failed = reaped == handle->Pid() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (done)
            done(!failed);
    });
}

} // namespace

bool Shell::OpenUrl(const QString& address, std::function<void(bool opened)> done)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    const pid_t pid = SpawnOpener(url.toEncoded());
    if (pid <= 0)
        return false;
    WatchOpener(pid, std::move(done));
    return true;
}

bool Shell::StartProgram(const QString& path, const QStringList& arguments)
{
    return QProcess::startDetached(path, arguments);
}
