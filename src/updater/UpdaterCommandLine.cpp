/*
 * Answers the tool's help and version requests without a window: Parse only sets flags, and main
 * checks them before any QApplication exists, then prints the chosen text to standard output.
 */
#include "updater/UpdaterCommandLine.h"

UpdaterCommandLine UpdaterCommandLine::Parse(const QStringList& arguments)
{
    UpdaterCommandLine line;
    // Starts at 1 to skip the program name. Unknown arguments such as download are passed over,
    // and a repeated flag stays true. With both flags set, main prints the help.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            line.help = true;
        else if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
            line.version = true;
    }
    return line;
}

QString UpdaterCommandLine::HelpText()
{
    // Printed as is; it describes the download argument that Parse leaves to the window.
    return QStringLiteral("Usage: Aktualizacja [download | --help | --version]\n"
                          "\n"
                          "Kestrova Test - aktualizacja: updates the program in this folder.\n"
                          "\n"
                          "  download    start at once: download the newest version from the service,\n"
                          "              end the running Benchmark, install the new version and start it.\n"
                          "              Without it the window waits for \"Aktualizuj program\" in its\n"
                          "              context menu (right mouse button).\n"
                          "  --help      show this help\n"
                          "  --version   print the version\n"
                          "\n"
                          "Settings: kestrova.ini beside the program, or the file named by KESTROVA_CONFIG.\n");
}

QString UpdaterCommandLine::VersionText()
{
    return QStringLiteral("Kestrova Test - aktualizacja 1.0.0.0\n");
}
