#include "app/CommandLine.h"

#include "run/ResultSlots.h"

namespace
{

// "cpu,2d" -> the groups' bits; false with a message on an unknown or empty name.
bool ParseGroups(const QString& text, unsigned& groups, QString& error)
{
    QStringList valid;
    for (const char* name : ResultSlots::kGroupNames)
        valid << QString::fromLatin1(name);
    groups = 0;
    for (const QString& part : text.split(u',')) {
        const QString name = part.trimmed().toLower();
        const qsizetype index = valid.indexOf(name);
        if (index < 0) {
            error = QStringLiteral("unknown test group '%1' in --only; the groups are: %2")
                        .arg(part.trimmed(), valid.join(QStringLiteral(", ")));
            return false;
        }
        groups |= 1u << index;
    }
    return true;
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    auto fail = [&line](const QString& message) {
        if (line.error.isEmpty())
            line.error = message;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        // "--name=value" and "--name value" both give an option its value.
        QString value;
        bool inlineValue = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (!inlineValue && i + 1 < arguments.size())
                value = arguments.at(++i);
            if (value.isEmpty()) {
                fail(QStringLiteral("%1 needs a value").arg(arg));
                return false;
            }
            return true;
        };
        if (arg == QLatin1String("--only")) {
            if (takeValue()) {
                QString message;
                if (!ParseGroups(value, line.onlyGroups, message))
                    fail(message);
            }
        } else if (arg == QLatin1String("--json")) {
            if (takeValue())
                line.jsonPath = value;
        } else if (arg == QLatin1String("--report")) {
            if (takeValue()) {
                line.reportPath = value;
                line.report = true;
            }
        } else if (inlineValue) {
            fail(QStringLiteral("unknown option '%1'").arg(arguments.at(i)));
        } else if (arg == QLatin1String("--autorun"))
            line.autorun = true;
        else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q"))
            line.quiet = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            line.help = true;
        else if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
            line.version = true;
        else
            fail(QStringLiteral("unknown option '%1'").arg(arg));
    }
    if (!line.autorun) {
        if (line.onlyGroups != 0)
            fail(QStringLiteral("--only works with --autorun only"));
        if (!line.jsonPath.isEmpty())
            fail(QStringLiteral("--json works with --autorun only"));
        if (line.quiet)
            fail(QStringLiteral("--quiet works with --autorun only"));
    } else if (line.report) {
        fail(QStringLiteral("--report and --autorun cannot be used together"));
    }
    return line;
}

QString CommandLine::HelpText()
{
    return QStringLiteral("Usage: Benchmark [--autorun [--only GROUPS] [--json FILE] [--quiet]]\n"
                          "       Benchmark --report FILE | --help | --version\n"
                          "\n"
                          "Kestrova Test: the PC benchmark.\n"
                          "\n"
                          "  --autorun       run the tests once, unattended: no question waits for an answer\n"
                          "                  (the version prompt counts as No) and messages go to standard error.\n"
                          "                  Prints one line per finished result slot,\n"
                          "                  slot<TAB>caption<TAB>score<TAB>detail (a failed test shows \"błąd\"\n"
                          "                  and why, and stops the run), then the component scores of the groups\n"
                          "                  that reported and, after a complete run, \"Ogólny wynik: n\". While it\n"
                          "                  runs, standard error shows which test runs (\"[n/N] caption\"). Exits\n"
                          "                  with 0 after a complete run, 1 after a stopped one, 3 when another\n"
                          "                  Benchmark is already running.\n"
                          "  --only GROUPS   with --autorun: run only these groups, in their usual order, and\n"
                          "                  report only their slots and component scores; no overall score and\n"
                          "                  nothing is sent to the service. GROUPS is a comma-separated list of\n"
                          "                  cpu, ram, hdd, 2d, 3d.\n"
                          "  --json FILE     with --autorun: also write the results as one JSON object to FILE\n"
                          "                  (\"-\" for standard output, which then carries only the JSON),\n"
                          "                  complete or not; see docs/results-json.md. Exit code 5 when it\n"
                          "                  cannot be written.\n"
                          "  --quiet, -q     with --autorun: no progress lines on standard error.\n"
                          "  --report FILE   write the \"Mój komputer\" report to FILE (\"-\" for standard output),\n"
                          "                  as its save button does, without showing a window, and exit;\n"
                          "                  5 when the file cannot be written.\n"
                          "  --help          show this help\n"
                          "  --version       print the version\n"
                          "\n"
                          "Exit code 2: an unknown option or a wrong combination; 4: the single-instance lock\n"
                          "cannot be used (it lives in /tmp/kestrova-UID, a folder of the user's own, mode\n"
                          "0700); 6: no display (DISPLAY and WAYLAND_DISPLAY empty, QT_QPA_PLATFORM unset) for\n"
                          "a start that shows windows. Without a display only --autorun --only with the groups\n"
                          "cpu, ram, hdd runs (on Qt's off-screen platform); ./run provides a display (Xvfb)\n"
                          "for the rest.\n"
                          "\n"
                          "Settings: kestrova.ini beside the program, or the file named by KESTROVA_CONFIG.\n");
}
