/*
 * Turns termination signals into a Qt signal through a pipe. The handler writes the signal number
 * as one byte to the write end; a socket notifier on the read end calls ReadPipe from the event
 * loop, which emits Received. The pipe ends are file-scope so the handler can reach them, and the
 * destructor restores the default actions before closing them.
 */
#include "hdd/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The pipe is non-blocking, so a full pipe makes this write fail instead of blocking inside
    // the handler.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent)
{
    // O_CLOEXEC keeps the pipe out of started programs; O_NONBLOCK is what the handler's write
    // needs.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the default action still ends the program, without results
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::ReadPipe);

    struct sigaction action {
    };
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // A hang-up (the session ending) is a stop too: it must not skip the clean-up.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    // Nothing was installed when pipe2 failed.
    if (g_pipe[0] < 0)
        return;
    // Default actions come back before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignal::ReadPipe()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) == 1)
        emit Received(byte);
}
