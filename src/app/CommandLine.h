#pragma once

#include <QString>
#include <QStringList>

// The options of Benchmark. Without options the program behaves as users
// know it; --autorun runs the whole benchmark once without asking anything.
struct CommandLine
{
    bool autorun = false;
    bool help = false;
    bool version = false;
    QString error; // an unknown option

    static CommandLine Parse(const QStringList& arguments);
    static QString HelpText();
};
