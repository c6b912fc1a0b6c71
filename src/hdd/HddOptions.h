#pragma once

#include <QString>
#include <QStringList>

// The command line of hdd: without arguments it makes the measurement; there
// is nothing to shorten or change it.
struct HddOptions {
    bool help = false;
    QString error; // non-empty: the command line was not understood

    // arguments[0] is the program.
    static HddOptions Parse(const QStringList& arguments);
    static QString HelpText();
};
