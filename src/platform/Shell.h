#pragma once

#include <QString>
#include <QStringList>

// Hands addresses to the desktop and starts programs, without waiting.
class Shell
{
public:
    // Opens a web address in the user's browser.
    static bool OpenUrl(const QString& address);
    // Starts a program detached; false when it cannot be started.
    static bool StartProgram(const QString& path, const QStringList& arguments = {});
};
