#include "app/CommandLine.h"

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--autorun"))
            line.autorun = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            line.help = true;
        else if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
            line.version = true;
        else if (line.error.isEmpty())
            line.error = arg;
    }
    return line;
}

QString CommandLine::HelpText()
{
    return QStringLiteral(
        "Usage: Benchmark [--autorun | --help | --version]\n"
        "\n"
        "Kestrova Test: the PC benchmark.\n"
        "\n"
        "  --autorun   run every test once, unattended: no question waits for an answer\n"
        "              (the version prompt counts as No) and messages go to standard error.\n"
        "              Prints one line per finished result slot,\n"
        "              slot<TAB>caption<TAB>score<TAB>detail, then the component scores and\n"
        "              \"Ogólny wynik: n\". Exits with 0 after a complete run, 1 after a stopped one,\n"
        "              3 when another Benchmark is already running.\n"
        "  --help      show this help\n"
        "  --version   print the version\n"
        "\n"
        "Exit code 2: an unknown option; 4: the single-instance lock cannot be used\n"
        "(without XDG_RUNTIME_DIR it lives in a folder of the user's own, mode 0700, under the\n"
        "temporary folder).\n"
        "\n"
        "Settings: kestrova.ini beside the program, or the file named by KESTROVA_CONFIG.\n");
}
