/*
 * Parses the program's command line against a single table of options, from which the help text is
 * also built. Each argument is matched by name or alias and takes its value inline after '=' or
 * from the next argument. The option's apply function then writes that value into the CommandLine.
 * After the loop, options meant only for --autorun are refused without it, and --report is refused
 * with it. Only the first error is kept, and parsing continues after one.
 */
#include "app/CommandLine.h"

#include "run/ResultSlots.h"

#include <algorithm>
#include <vector>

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
        // Names are trimmed and lowercased before lookup, so " Cpu" and "2D" are accepted.
        const QString name = part.trimmed().toLower();
        const qsizetype index = valid.indexOf(name);
        if (index < 0) {
            error = QStringLiteral("unknown test group '%1' in --only; the groups are: %2")
                        .arg(part.trimmed(), valid.join(QStringLiteral(", ")));
            return false;
        }
        // The bit is the name's position in kGroupNames. A repeated name sets the same bit again,
        // so "cpu,cpu" means "cpu".
        groups |= 1u << index;
    }
    return true;
}

// One option of the command line: how it is written, what it takes and
// what it does. Parsing and the help text both come from the table below.
struct Option {
    const char* name;  // "--only"
    const char* alias; // a short form, or nullptr
    bool aliasInHelp;  // whether the help names the short form
    const char* value; // the value's name in the help; nullptr for a switch
    bool autorunOnly;  // refused without --autorun
    const char* help;  // the help text, its lines separated by '\n'
    void (*apply)(CommandLine& line, const QString& value, QString& error);
};

// The table's order is the order of the help text, and FindOption searches it from the top.
const Option kOptions[] = {
    {"--autorun", nullptr, false, nullptr, false,
     "run the tests once, unattended: no question waits for an answer\n"
     "(the version prompt counts as No) and messages go to standard error.\n"
     "Prints one line per finished result slot,\n"
     "slot<TAB>caption<TAB>score<TAB>detail (a failed test shows \"błąd\"\n"
     "and why, and stops the run), then the component scores of the groups\n"
     "that reported and, after a complete run, \"Ogólny wynik: n\". While it\n"
     "runs, standard error shows which test runs (\"[n/N] caption\"). Exits\n"
     "with 0 after a complete run, 1 after a stopped one, 3 when another\n"
     "Benchmark is already running.",
     [](CommandLine& line, const QString&, QString&) { line.autorun = true; }},
    {"--only", nullptr, false, "GROUPS", true,
     "with --autorun: run only these groups, in their usual order, and\n"
     "report only their slots and component scores; no overall score and\n"
     "nothing is sent to the service. GROUPS is a comma-separated list of\n"
     "cpu, ram, hdd, 2d, 3d.",
     [](CommandLine& line, const QString& value, QString& error) { ParseGroups(value, line.onlyGroups, error); }},
    {"--json", nullptr, false, "FILE", true,
     "with --autorun: also write the results as one JSON object to FILE\n"
     "(\"-\" for standard output, which then carries only the JSON),\n"
     "complete or not; see docs/results-json.md. Exit code 5 when it\n"
     "cannot be written.",
     [](CommandLine& line, const QString& value, QString&) { line.jsonPath = value; }},
    {"--quiet", "-q", true, nullptr, true, "with --autorun: no progress lines on standard error.",
     [](CommandLine& line, const QString&, QString&) { line.quiet = true; }},
    {"--report", nullptr, false, "FILE", false,
     "write the \"Mój komputer\" report to FILE (\"-\" for standard output),\n"
     "as its save button does, without showing a window, and exit;\n"
     "5 when the file cannot be written.",
     [](CommandLine& line, const QString& value, QString&) {
         line.reportPath = value;
         line.report = true;
     }},
    {"--help", "-h", false, nullptr, false, "show this help",
     [](CommandLine& line, const QString&, QString&) { line.help = true; }},
    {"--version", "-v", false, nullptr, false, "print the version",
     [](CommandLine& line, const QString&, QString&) { line.version = true; }},
};

// The match is exact and case-sensitive, against the long name or the alias.
const Option* FindOption(const QString& arg)
{
    for (const Option& option : kOptions)
        if (arg == QLatin1String(option.name) || (option.alias && arg == QLatin1String(option.alias)))
            return &option;
    return nullptr;
}

// "  --only GROUPS   with --autorun: ...": the option in a column of its own,
// the text's further lines indented below it.
QString OptionHelp(const Option& option)
{
    // A label shorter than 16 columns is padded; a longer one is not cut and pushes its first help
    // line right. Example: "--json FILE" (11 characters) gets 5 spaces after it.
    constexpr qsizetype kIndent = 2;
    constexpr qsizetype kColumn = 16;
    QString label = QString::fromLatin1(option.name);
    if (option.value)
        label += u' ' + QString::fromLatin1(option.value);
    if (option.alias && option.aliasInHelp)
        label += QStringLiteral(", ") + QString::fromLatin1(option.alias);
    const QStringList lines = QString::fromUtf8(option.help).split(u'\n');
    const QString margin(kIndent, u' ');
    QString text = margin + label.leftJustified(kColumn) + lines.first() + u'\n';
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += margin + QString(kColumn, u' ') + lines.at(i) + u'\n';
    return text;
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    // Keeps only the first message, so the error reported is the earliest one found.
    auto fail = [&line](const QString& message) {
        if (line.error.isEmpty())
            line.error = message;
    };
    std::vector<const Option*> given;
    // Starts at 1 because arguments[0] is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        // "--name=value" and "--name value" both give an option its value.
        QString value;
        bool inlineValue = false;
        // Only long forms split on '='. "--json=out.json" gives "--json" and "out.json", while
        // "-q=x" is looked up whole and is unknown.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            value = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
            inlineValue = true;
        }
        const Option* option = FindOption(arg);
        // A switch given a value is not an option we know.
        if (!option || (inlineValue && !option->value)) {
            fail(QStringLiteral("unknown option '%1'").arg(arguments.at(i)));
            continue;
        }
        if (option->value) {
            // The next argument is taken as the value even if it looks like an option, so "--json
            // --quiet" writes to a file named --quiet. A value option given last has no value and
            // is refused.
            if (!inlineValue && i + 1 < arguments.size())
                value = arguments.at(++i);
            if (value.isEmpty()) {
                fail(QStringLiteral("%1 needs a value").arg(arg));
                continue;
            }
        }
        QString message;
        option->apply(line, value, message);
        // ParseGroups reports through message; the option is still recorded as given.
        if (!message.isEmpty())
            fail(message);
        given.push_back(option);
    }
    // This check runs after every argument has been read, so the order of options does not matter:
    // "--json f --autorun" is accepted.
    if (!line.autorun) {
        for (const Option& option : kOptions)
            if (option.autorunOnly && std::find(given.begin(), given.end(), &option) != given.end())
                fail(QStringLiteral("%1 works with --autorun only").arg(QString::fromLatin1(option.name)));
    } else if (line.report) {
        fail(QStringLiteral("--report and --autorun cannot be used together"));
    }
    return line;
}

QString CommandLine::HelpText()
{
    QString text = QStringLiteral("Usage: Benchmark [--autorun [--only GROUPS] [--json FILE] [--quiet]]\n"
                                  "       Benchmark --report FILE | --help | --version\n"
                                  "\n"
                                  "Kestrova Test: the PC benchmark.\n"
                                  "\n");
    // Each option's help comes from the same table that parsing uses, so the two always agree.
    for (const Option& option : kOptions)
        text += OptionHelp(option);
    text += QStringLiteral("\n"
                           "Exit code 2: an unknown option or a wrong combination; 4: the single-instance lock\n"
                           "cannot be used (it lives in /tmp/kestrova-UID, a folder of the user's own, mode\n"
                           "0700); 6: no display (DISPLAY and WAYLAND_DISPLAY empty, QT_QPA_PLATFORM unset) for\n"
                           "a start that shows windows. Without a display only --autorun --only with the groups\n"
                           "cpu, ram, hdd runs (on Qt's off-screen platform); ./run provides a display (Xvfb)\n"
                           "for the rest.\n"
                           "\n"
                           "Settings: kestrova.ini beside the program, or the file named by KESTROVA_CONFIG.\n");
    return text;
}
