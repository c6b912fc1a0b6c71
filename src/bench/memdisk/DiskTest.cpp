#include "bench/memdisk/DiskTest.h"

#include "common/DiskResultNames.h"
#include "common/NumberFormat.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "platform/ProcessTable.h"
#include "platform/Shell.h"
#include "platform/UserRegistry.h"
#include "run/RunContext.h"
#include "run/RunError.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <QFileInfo>

#include <limits>
#include <optional>
#include <utility>

DiskTest::DiskTest(QString program, QStringList arguments, QString resultKey)
    : program_(program.isEmpty() ? ProgramFolder() + QString::fromLatin1(ProgramNames::Hdd) : std::move(program)),
      arguments_(std::move(arguments)),
      resultKey_(resultKey.isEmpty() ? QString::fromLatin1(DiskResultNames::Key) : std::move(resultKey))
{
}

QString DiskTest::ProcessName() const
{
    return QFileInfo(program_).fileName();
}

void DiskTest::Start()
{
    storeProblem_.clear();
    {
        UserRegistry store;
        // A store that cannot take the results would cost a whole measurement
        // and then tell nothing: the program is not started at all.
        storeProblem_ = store.WriteError();
        if (!storeProblem_.isEmpty())
            return;
        // Values left by a stopped run or a hand-started hdd would otherwise be
        // read as this run's when the program fails.
        for (const char* name :
             {DiskResultNames::Write, DiskResultNames::Read, DiskResultNames::Seek, DiskResultNames::Reason})
            store.DeleteValue(resultKey_, QString::fromLatin1(name));
    }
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
    if (context.StopRequested())
        return;
    if (!storeProblem_.isEmpty())
        throw RunError(QStringLiteral("Failed to get data for '%1'\n\n%2")
                           .arg(QString::fromLatin1(DiskResultNames::Write), storeProblem_));
    const std::int32_t write = ReadDiskResult(QString::fromLatin1(DiskResultNames::Write));
    const std::int32_t read = ReadDiskResult(QString::fromLatin1(DiskResultNames::Read));
    const std::int32_t seek = ReadDiskResult(QString::fromLatin1(DiskResultNames::Seek));
    if (!context.StopRequested())
        writeTest(context, write);
    if (!context.StopRequested())
        readTest(context, read);
    if (!context.StopRequested())
        seekTest(context, seek);
}

void DiskTest::writeTest(RunContext& context, std::int32_t ms)
{
    RateTest(context, ms, kWriteSlot);
}

void DiskTest::readTest(RunContext& context, std::int32_t ms)
{
    RateTest(context, ms, kReadSlot);
}

void DiskTest::RateTest(RunContext& context, std::int32_t ms, int slot)
{
    const std::int32_t score =
        ScoreRules::TimeScore(ms, ScoreTable::ScoreReferences[slot], ScoreTable::ScoreScales[slot], ScoreRules::Disk,
                              context.OptimizerFlag());
    context.ReportResult(slot, score, RateText(ms), MegabytesPerSecond(ms));
}

void DiskTest::seekTest(RunContext& context, std::int32_t totalMs)
{
    const std::int32_t score = ScoreRules::SeekScore(ScoreTable::ScoreScales[ScoreTable::kSeekReference],
                                                     ScoreTable::ScoreReferences[ScoreTable::kSeekReference], totalMs);
    context.ReportResult(kSeekSlot, score, SeekText(totalMs), SeekMilliseconds(totalMs));
}

std::int32_t DiskTest::ReadDiskResult(const QString& name) const
{
    UserRegistry store;
    std::optional<RegistryValue> value;
    if (store.OpenKey(resultKey_, true)) {
        value = store.Read(resultKey_, name);
        if (value && value->type == RegistryValue::Type::Integer) {
            store.DeleteValue(resultKey_, name);
            return value->number;
        }
    }

    // A value of another type is "invalid" when its data would fit the 4 bytes
    // of an integer, otherwise it cannot be read as one at all.
    QString message = QStringLiteral("Failed to get data for '%1'");
    if (value) {
        const qsizetype size =
            value->type == RegistryValue::Type::String ? value->text.toUtf8().size() : value->bytes.size();
        if (size <= 4)
            message = QStringLiteral("Invalid data type for '%1'");
    }
    message = message.arg(name);
    // A store that cannot be written explains missing values better than hdd could.
    if (const QString storeError = store.WriteError(); !storeError.isEmpty())
        throw RunError(message + QStringLiteral("\n\n") + storeError);
    // hdd's own account of why it has no results (no space, a failed write).
    const QString reason =
        store.ReadString(resultKey_, QString::fromLatin1(DiskResultNames::Reason)).value_or(QString());
    if (!reason.isEmpty())
        message += QStringLiteral("\n\n") + reason;
    throw RunError(message);
}

double DiskTest::MegabytesPerSecond(std::int32_t ms)
{
    // The program moves 1024 MB in each direction.
    return ms <= 0 ? std::numeric_limits<double>::quiet_NaN() : 1024.0 / (ms / 1000.0);
}

double DiskTest::SeekMilliseconds(std::int32_t totalMs)
{
    // The total is of 500 seeks.
    return totalMs / 500.0;
}

QString DiskTest::RateText(std::int32_t ms)
{
    if (ms <= 0)
        return QStringLiteral("? MB/s");
    return NumberFormat::Rate(MegabytesPerSecond(ms)) + QStringLiteral(" MB/s");
}

QString DiskTest::SeekText(std::int32_t totalMs)
{
    return NumberFormat::Fixed(SeekMilliseconds(totalMs)) + QStringLiteral(" ms");
}
