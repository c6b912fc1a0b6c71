/*
 * Checks CommandLine::Parse against tables of argument lists. Valid lines must give no error and
 * the expected switches, group mask and paths. Wrong lines must give one exact message. The help
 * text must list each option in its column. Each row runs under SCOPED_TRACE, so a failing case
 * names its arguments.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace
{

// Puts a program name in front, as an argument vector has, so the tables hold only the options
// after it.
CommandLine Parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("Benchmark"));
    return CommandLine::Parse(arguments);
}

// The bits of onlyGroups, one per --only name, so "cpu,2d" expects 1 | 8 = 9.
constexpr unsigned kCpu = 1, kRam = 2, kHdd = 4, k2d = 8, k3d = 16;
// All five groups, 31. A line without --only expects 0, as the first cases show.
constexpr unsigned kEveryGroup = kCpu | kRam | kHdd | k2d | k3d;

} // namespace

TEST(CommandLine, ValidCombinations)
{
    // One row: the arguments and every field Parse should fill. json and reportPath are empty
    // where the option is absent.
    struct Case {
        QStringList arguments;
        bool autorun, quiet, report, help, version;
        unsigned groups;
        const char* json;
        const char* reportPath;
    };
    const Case cases[] = {
        {{}, false, false, false, false, false, 0, "", ""},
        {{"--autorun"}, true, false, false, false, false, 0, "", ""},
        {{"--autorun", "--only", "cpu,2d"}, true, false, false, false, false, kCpu | k2d, "", ""},
        {{"--only=ram,hdd", "--autorun"}, true, false, false, false, false, kRam | kHdd, "", ""},
        // Names in any case, spaces around them, repeats.
        {{"--autorun", "--only", "3D, Cpu,cpu"}, true, false, false, false, false, kCpu | k3d, "", ""},
        {{"--autorun", "--only", "cpu,ram,hdd,2d,3d"}, true, false, false, false, false, kEveryGroup, "", ""},
        {{"--autorun", "--json", "out.json", "--quiet"}, true, true, false, false, false, 0, "out.json", ""},
        {{"--autorun", "--json=-", "-q"}, true, true, false, false, false, 0, "-", ""},
        {{"--report", "-"}, false, false, true, false, false, 0, "", "-"},
        {{"--report=/tmp/raport.txt"}, false, false, true, false, false, 0, "", "/tmp/raport.txt"},
        // Each switch and its short form.
        {{"--help"}, false, false, false, true, false, 0, "", ""},
        {{"-h"}, false, false, false, true, false, 0, "", ""},
        {{"--version"}, false, false, false, false, true, 0, "", ""},
        {{"-v"}, false, false, false, false, true, 0, "", ""},
    };
    for (const Case& c : cases) {
        // Names the failing row by its arguments joined with spaces.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = Parse(c.arguments);
        // A valid line must leave error empty. Each field is then checked on its own, so one row
        // can report several mismatches.
        EXPECT_EQ(line.error, QString());
        EXPECT_EQ(line.autorun, c.autorun);
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.report, c.report);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.onlyGroups, c.groups);
        EXPECT_EQ(line.jsonPath, QString::fromLatin1(c.json));
        EXPECT_EQ(line.reportPath, QString::fromLatin1(c.reportPath));
    }
}

TEST(CommandLine, WrongOptionsAndCombinationsSaySo)
{
    // The tail that each unknown-group message ends with.
    const QString groups = QStringLiteral("the groups are: cpu, ram, hdd, 2d, 3d");
    struct Case {
        QStringList arguments;
        QString error;
    };
    const Case cases[] = {
        {{"--frobnicate"}, QStringLiteral("unknown option '--frobnicate'")},
        {{"--autorun=yes"}, QStringLiteral("unknown option '--autorun=yes'")},
        {{"--autorun", "--only", "gpu"}, QStringLiteral("unknown test group 'gpu' in --only; ") + groups},
        {{"--autorun", "--only", "cpu,"}, QStringLiteral("unknown test group '' in --only; ") + groups},
        {{"--autorun", "--only"}, QStringLiteral("--only needs a value")},
        {{"--autorun", "--only="}, QStringLiteral("--only needs a value")},
        {{"--autorun", "--json"}, QStringLiteral("--json needs a value")},
        {{"--report"}, QStringLiteral("--report needs a value")},
        {{"--only", "cpu"}, QStringLiteral("--only works with --autorun only")},
        {{"--json", "out.json"}, QStringLiteral("--json works with --autorun only")},
        {{"--quiet"}, QStringLiteral("--quiet works with --autorun only")},
        {{"--autorun", "--report", "-"}, QStringLiteral("--report and --autorun cannot be used together")},
        // The first fault is the one named.
        {{"--bad", "--only", "gpu"}, QStringLiteral("unknown option '--bad'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Only the error text is compared. The row with two faults pins which fault is found
        // first.
        EXPECT_EQ(Parse(c.arguments).error, c.error);
    }
}

// The help is made from the options the parser knows: each one in the option
// column, its value named, the short form only where the help shows it, and
// the text's further lines under the text.
TEST(CommandLine, HelpShowsEachOptionInItsColumn)
{
    // The help is checked by fragments that span line breaks, so each one fixes where an option's
    // text starts and how the text wraps beneath it.
    const QString help = CommandLine::HelpText();
    const char* lines[] = {
        "\n  --autorun       run the tests once, unattended: no question waits for an answer\n"
        "                  (the version prompt counts as No) and messages go to standard error.\n",
        "\n                  Benchmark is already running.\n  --only GROUPS   with --autorun: run only",
        "\n                  cpu, ram, hdd, 2d, 3d.\n  --json FILE     with --autorun: also write",
        "\n  --quiet, -q     with --autorun: no progress lines on standard error.\n"
        "  --report FILE   write the \"Mój komputer\" report to FILE (\"-\" for standard output),\n",
        "\n                  5 when the file cannot be written.\n"
        "  --help          show this help\n"
        "  --version       print the version\n"
        "\n"
        "Exit code 2: ",
    };
    // The missing fragment is printed, so a failure shows which piece moved.
    for (const char* line : lines)
        EXPECT_TRUE(help.contains(QString::fromUtf8(line))) << line;
    // The usage line must come first and show --only, --json and --quiet nested under --autorun.
    EXPECT_TRUE(
        help.startsWith(QStringLiteral("Usage: Benchmark [--autorun [--only GROUPS] [--json FILE] [--quiet]]\n")));
    // Every option the help names is one the parser takes.
    for (const char* option : {"--help", "-h", "--version", "-v"})
        EXPECT_EQ(Parse({QString::fromLatin1(option)}).error, QString()) << option;
}
