#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands addresses to the desktop and starts programs, without waiting.
class Shell
{
public:
    // Opens a web address in the user's browser through xdg-open. False when
    // it is no web address or xdg-open cannot be started. Once started,
    // xdg-open is watched from the event loop: when it ends, done(opened)
    // follows, opened being false when it ended with a failure status (it
    // found no browser that took the address) or by a signal. Without an application object
    // nobody watches and done never comes.
    static bool OpenUrl(const QString& address, std::function<void(bool opened)> done = {});
    // Starts a program detached; false when it cannot be started.
    static bool StartProgram(const QString& path, const QStringList& arguments = {});
};
