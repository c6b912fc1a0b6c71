#pragma once

#include <QString>
#include <QStringList>

// The options the tool answers without a window. Any other argument is left
// to the window (the first one may be "download").
struct UpdaterCommandLine {
    bool help = false;
    bool version = false;

    static UpdaterCommandLine Parse(const QStringList& arguments);
    static QString HelpText();
    // The tool's own name and version.
    static QString VersionText();
};
