#pragma once

#include <QString>
#include <QStringList>

// The options of Benchmark. Without options the program behaves as users
// know it; --autorun runs the whole benchmark once without asking anything.
struct CommandLine
{
    // Exit codes beside 0 (complete run) and 1 (stopped run).
    static constexpr int kExitBadOption = 2;
    static constexpr int kExitAlreadyRunning = 3; // with --autorun
    static constexpr int kExitNoLock = 4;         // the single-instance lock cannot be used

    bool autorun = false;
    bool help = false;
    bool version = false;
    QString error; // an unknown option

    static CommandLine Parse(const QStringList& arguments);
    static QString HelpText();
};
