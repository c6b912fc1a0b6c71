#include "bench/memdisk/DiskTest.h"

#include "common/NumberFormat.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "platform/ProcessTable.h"
#include "platform/Shell.h"
#include "platform/UserRegistry.h"
#include "run/RunContext.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <QFileInfo>

#include <optional>
#include <utility>

DiskTest::DiskTest(QString program, QStringList arguments)
    : program_(program.isEmpty() ? ProgramFolder() + QString::fromLatin1(ProgramNames::Hdd) : std::move(program)),
      arguments_(std::move(arguments))
{
}

QString DiskTest::ProcessName() const
{
    return QFileInfo(program_).fileName();
}

void DiskTest::Start()
{
    // A program that does not start shows up as "not running" at the first
    // poll, and its missing results are reported then.
    Shell::StartProgram(program_, arguments_);
}

bool DiskTest::IsRunning()
{
    // A zombie has ended; where nobody reaps detached children it would
    // otherwise keep the stage waiting for ever.
    const QString name = ProcessName();
    for (const ProcessTable::Entry& entry : ProcessTable::Snapshot())
        if (ProcessTable::Matches(entry, name) && ProcessTable::IsRunning(entry.pid))
            return true;
    return false;
}

void DiskTest::Stop()
{
    // SIGTERM makes the program close at once without results; whatever does
    // not end in time is killed.
    ProcessTable::TerminateByName(ProcessName(), kStopTimeoutMs);
}

void DiskTest::ReadResults(RunContext& context)
{
    // A message box in between keeps events flowing, so the stop button can
    // still be pressed between the readings.
    if (!context.StopRequested())
        writeTest(context);
    if (!context.StopRequested())
        readTest(context);
    if (!context.StopRequested())
        seekTest(context);
}

void DiskTest::writeTest(RunContext& context)
{
    RateTest(context, QStringLiteral("wynik1"), kWriteSlot);
}

void DiskTest::readTest(RunContext& context)
{
    RateTest(context, QStringLiteral("wynik2"), kReadSlot);
}

void DiskTest::RateTest(RunContext& context, const QString& value, int slot)
{
    const std::int32_t ms = ReadDiskResult(value, context);
    const std::int32_t score =
        ScoreRules::TimeScore(ms, ScoreTable::ScoreReferences[slot], ScoreTable::ScoreScales[slot], ScoreRules::Disk,
                              context.OptimizerFlag());
    context.ReportResult(slot, score, RateText(ms));
}

void DiskTest::seekTest(RunContext& context)
{
    const std::int32_t total = ReadDiskResult(QStringLiteral("wynik3"), context);
    const std::int32_t score = ScoreRules::SeekScore(ScoreTable::ScoreScales[ScoreTable::kSeekReference],
                                                     ScoreTable::ScoreReferences[ScoreTable::kSeekReference], total);
    context.ReportResult(kSeekSlot, score, SeekText(total));
}

std::int32_t DiskTest::ReadDiskResult(const QString& name, RunContext& context)
{
    std::optional<RegistryValue> value;
    {
        UserRegistry store;
        if (!store.OpenKey(ResultKey(), true))
            return 0;
        value = store.Read(ResultKey(), name);
        if (value && value->type == RegistryValue::Type::Integer) {
            store.DeleteValue(ResultKey(), name);
            return value->number;
        }
    } // the store is closed before a message box waits for the user

    // A value of another type is "invalid" when its data would fit the 4 bytes
    // of an integer, otherwise it cannot be read as one at all.
    QString message = QStringLiteral("Failed to get data for '%1'");
    if (value) {
        const qsizetype size =
            value->type == RegistryValue::Type::String ? value->text.toUtf8().size() : value->bytes.size();
        if (size <= 4)
            message = QStringLiteral("Invalid data type for '%1'");
    }
    context.ShowMessage(message.arg(name));
    return 0;
}

QString DiskTest::RateText(std::int32_t ms)
{
    if (ms <= 0)
        return QStringLiteral("? MB/s");
    return NumberFormat::Rate(1024.0 / (ms / 1000.0)) + QStringLiteral(" MB/s");
}

QString DiskTest::SeekText(std::int32_t totalMs)
{
    return NumberFormat::Fixed(totalMs / 500.0) + QStringLiteral(" ms");
}
