#pragma once

#include "hdd/HddConfig.h"

#include <QString>
#include <QStringList>

// The command line of hdd. Without arguments it makes the real measurement;
// --size exists for tests only.
struct HddOptions {
    bool help = false;
    QString error;                         // non-empty: the command line was not understood
    int sizeMiB = HddConfig::kFullSizeMiB; // MiB written and read back
    bool trial = false;                    // --size given: results go to their own key

    // Where this run stores its results.
    QString ResultKey() const;

    // arguments[0] is the program.
    static HddOptions Parse(const QStringList& arguments);
    static QString HelpText();
};
