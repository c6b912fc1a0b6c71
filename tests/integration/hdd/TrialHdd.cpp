// hdd for the tests: the program of hdd (its lock, window, measurement and
// ends) on a size the test chooses, reporting into the test key. With
// --clock-step every reading of the clock is that many milliseconds after the
// one before, so each measured span is exactly one step.
#include "support/TrialHdd.h"
#include "hdd/HddConfig.h"
#include "hdd/HddProgram.h"

#include <QCommandLineParser>

#include <atomic>
#include <cstdio>

namespace
{

// A whole number from 1 to most, else 0.
int Number(const QCommandLineParser& parser, const QString& name, int most)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return ok && value >= 1 && value <= most ? value : 0;
}

std::atomic<std::uint64_t> readings{0};
std::uint64_t stepNs = 0;

std::uint64_t SteppingClock()
{
    return readings.fetch_add(1) * stepNs;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("size"), QStringLiteral("MiB written and read back."), QStringLiteral("MiB")});
    parser.addOption(
        {QStringLiteral("clock-step"), QStringLiteral("Milliseconds per clock reading."), QStringLiteral("ms")});
    const int size = parser.parse(arguments) && parser.positionalArguments().isEmpty()
                         ? Number(parser, QStringLiteral("size"), HddConfig::kFullSizeMiB)
                         : 0;
    const int step =
        parser.isSet(QStringLiteral("clock-step")) ? Number(parser, QStringLiteral("clock-step"), 1000000) : -1;
    if (size == 0 || step == 0) {
        std::fputs("usage: hdd_trial --size MIB [--clock-step MS]\n", stderr);
        return 2;
    }
    HddConfig config = HddConfig::ForSize(DataFolder(), size);
    if (step > 0) {
        stepNs = std::uint64_t(step) * 1000000u;
        config.clock = &SteppingClock;
    }
    return HddProgram(std::move(config), QString::fromLatin1(TrialHdd::kKey)).Run(argc, argv);
}
