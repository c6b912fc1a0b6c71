#include "bench/memdisk/DiskTest.h"

#include "common/DiskResultNames.h"
#include "common/NumberFormat.h"
#include "common/PolishSystemError.h"
#include "common/ProgramNames.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"
#include "platform/UserRegistry.h"
#include "run/RunContext.h"
#include "run/RunError.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>
#include <utility>

namespace
{

QString Missing(const char* name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(QString::fromLatin1(name));
}

QString StartFailure(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("nie ma takiego pliku");
    case EACCES:
        return QStringLiteral("brak uprawnień do uruchomienia");
    default:
        return PolishSystemError::Of(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// hdd beside this program; nothing (which does not start) when the folder is
// unknown, never a name the current folder would resolve.
QByteArray DefaultProgram()
{
    const QByteArray folder = ChildProcess::ExecutableFolder();
    return folder.isEmpty() ? QByteArray() : folder + ProgramNames::kHdd;
}

} // namespace

DiskTest::DiskTest(QString program, QStringList arguments, QString resultKey)
    : program_(program.isEmpty() ? DefaultProgram() : QFile::encodeName(program)), arguments_(std::move(arguments)),
      resultKey_(resultKey.isEmpty() ? QString::fromLatin1(DiskResultNames::kKey) : std::move(resultKey))
{
}

QString DiskTest::ProcessName() const
{
    return QFile::decodeName(program_.mid(program_.lastIndexOf('/') + 1));
}

QString DiskTest::StoreProblem()
{
    return UserRegistry().WriteError();
}

void DiskTest::Start()
{
    storeProblem_.clear();
    startError_ = 0;
    {
        UserRegistry store;
        // A store that cannot take the results would cost a whole measurement
        // and then tell nothing: the program is not started at all.
        storeProblem_ = store.WriteError();
        if (!storeProblem_.isEmpty())
            return;
        // Values left by a stopped run or a hand-started hdd would otherwise be
        // read as this run's when the program fails.
        for (const char* name : {DiskResultNames::kWrite, DiskResultNames::kRead, DiskResultNames::kSeek,
                                 DiskResultNames::kReason, DiskResultNames::kToken})
            store.DeleteValue(resultKey_, QString::fromLatin1(name));
    }
    // A new token for every run: only values stored with it are this run's.
    token_.clear();
    for (int i = 0; i < 2; ++i)
        token_ += QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    QList<QByteArray> arguments;
    for (const QString& argument : arguments_)
        arguments.push_back(argument.toLocal8Bit());
    // A child, not a detached program: it sees this process end and ends too.
    // A program that does not start shows up as "not running" at the first
    // poll, and its missing results are reported then, with the reason.
    startError_ = child_.Start(program_, arguments,
                               {QByteArray(DiskResultNames::kTokenVariable) + '=' + token_.toLatin1(),
                                QByteArray(DiskResultNames::kStarterVariable) + '=' + QByteArray::number(::getpid())});
}

bool DiskTest::IsRunning()
{
    // Collects the started program's end, so that it does not linger as a zombie.
    if (child_.IsRunning())
        return true;
    // Only this user's processes of our own program file count (zombies do
    // not: where nobody reaps detached children they would stay for ever).
    return !ProcessTable::Find(QFile::decodeName(program_)).empty();
}

void DiskTest::Stop()
{
    // SIGTERM makes the program close at once without results; whatever does
    // not end in time is killed.
    ProcessTable::TerminateByName(QFile::decodeName(program_), kStopTimeoutMs);
    // Our own child by its id as well: a folder name that is not valid UTF-8
    // does not survive the round trip through a QString path.
    if (child_.IsRunning()) {
        const ProcessHandle handle(child_.Pid());
        if (handle.Signal(SIGTERM) && !handle.WaitForEnd(kStopTimeoutMs))
            handle.Signal(SIGKILL);
    }
    child_.IsRunning();
}

bool DiskTest::CarriesToken() const
{
    UserRegistry store;
    return !token_.isEmpty() &&
           store.ReadString(resultKey_, QString::fromLatin1(DiskResultNames::kToken)) == std::optional<QString>(token_);
}

QString DiskTest::WhyNotOurs()
{
    child_.IsRunning();
    QStringList why;
    if (startError_ != 0)
        why << QStringLiteral("Nie udało się uruchomić programu „%1”: %2.")
                   .arg(QFile::decodeName(program_), StartFailure(startError_));
    else if (child_.ExitCode() == DiskResultNames::kBusyExitCode)
        why << QStringLiteral("Program hdd nie mierzył, bo w tym samym folderze danych mierzył już inny program hdd.");
    else if (child_.EndSignal() != 0)
        why << QStringLiteral("Program hdd został zakończony sygnałem %1.").arg(child_.EndSignal());
    UserRegistry store;
    for (const char* name : {DiskResultNames::kWrite, DiskResultNames::kRead, DiskResultNames::kSeek}) {
        if (store.Read(resultKey_, QString::fromLatin1(name))) {
            why << QStringLiteral("Wyniki w ustawieniach zapisał inny program hdd niż uruchomiony przez ten test, "
                                  "więc nie zostały użyte.");
            break;
        }
    }
    return why.join(u' ');
}

void DiskTest::ReadResults(RunContext& context)
{
    if (context.StopRequested())
        return;
    if (!storeProblem_.isEmpty())
        throw RunError(Missing(DiskResultNames::kWrite) + QStringLiteral("\n\n") + storeProblem_);
    // Values without this run's token are another hdd's, whatever they say.
    const auto notOurs = [this] {
        const QString why = WhyNotOurs();
        return RunError(Missing(DiskResultNames::kWrite) + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    };
    if (!CarriesToken())
        throw notOurs();
    const std::int32_t write = ReadDiskResult(QString::fromLatin1(DiskResultNames::kWrite));
    const std::int32_t read = ReadDiskResult(QString::fromLatin1(DiskResultNames::kRead));
    const std::int32_t seek = ReadDiskResult(QString::fromLatin1(DiskResultNames::kSeek));
    // Still this run's: another hdd may have stored between the readings.
    if (!CarriesToken())
        throw notOurs();
    UserRegistry().DeleteValue(resultKey_, QString::fromLatin1(DiskResultNames::kToken));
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
        ScoreRules::TimeScore(ms, ScoreTable::kScoreReferences[slot], ScoreTable::kScoreScales[slot], ScoreRules::Disk,
                              context.OptimizerFlag());
    context.ReportResult(slot, score, RateText(ms), MegabytesPerSecond(ms));
}

void DiskTest::seekTest(RunContext& context, std::int32_t totalMs)
{
    const std::int32_t score = ScoreRules::SeekScore(ScoreTable::kScoreScales[ScoreTable::kSeekReference],
                                                     ScoreTable::kScoreReferences[ScoreTable::kSeekReference], totalMs);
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
        store.ReadString(resultKey_, QString::fromLatin1(DiskResultNames::kReason)).value_or(QString());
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
