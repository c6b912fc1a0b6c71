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
    static constexpr int kExitWriteFailed = 5;    // --report or --json could not write its file
    static constexpr int kExitNoDisplay = 6;      // a window is needed and there is no display
    // The groups of --only that need no window system: cpu, ram, hdd.
    static constexpr unsigned kGroupsWithoutDisplay = 0b111;

    bool autorun = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
    // Groups of --only, bit (group - 1) for the groups 1..5 of ResultSlots; 0 runs all.
    unsigned onlyGroups = 0;
    QString jsonPath;   // --json: a file, or "-" for standard output
    QString reportPath; // --report: a file, or "-" for standard output
    bool report = false;
    QString error; // what is wrong with the options, ready to print

    static CommandLine Parse(const QStringList& arguments);
    static QString HelpText();
};
