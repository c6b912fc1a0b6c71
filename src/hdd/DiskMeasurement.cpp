/*
 * Runs four phases in a fixed order: write a sequential file, read it back, write a seek file,
 * then read random slots of it. Each phase goes through TimedPass, which opens the file and times
 * a pass lambda with config_.clock; when a direct transfer is refused at the start, it runs the
 * pass again buffered. Report drops repeated progress values, and any failure fills the Outcome
 * before Run returns early.
 */
#include "hdd/DiskMeasurement.h"

#include "common/PolishSystemError.h"
#include "hdd/AlignedBuffer.h"
#include "hdd/DataFile.h"
#include "hdd/RandomBlockSource.h"
#include "platform/FileSystemSpace.h"
#include "platform/FolderHandle.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

namespace
{

// Progress of the whole test: each phase owns a stretch of the bar.
constexpr int kWriteFrom = 0, kReadFrom = 40, kPrepareFrom = 70, kSeekFrom = 90, kEnd = 100;

// The bytes an existing regular file occupies on disk; 0 when the path has no entry or is not a
// regular file.
std::uint64_t AllocatedBytes(const QString& path)
{
    const std::optional<FileEntry> entry = FolderHandle::LookPathItself(QFile::encodeName(path));
    return entry && entry->kind == FileEntry::Kind::Regular ? entry->allocatedBytes : 0;
}

} // namespace

DiskMeasurement::DiskMeasurement(HddConfig config, FreeSpace freeSpace)
    : config_(std::move(config)), freeSpace_(std::move(freeSpace))
{
}

std::optional<std::uint64_t> DiskMeasurement::SystemFreeSpace(const QString& folder)
{
    const std::optional<FileSystemSpace> space = FileSystemSpace::Of(folder);
    if (!space)
        return std::nullopt;
    return space->availableBytes;
}

// Rounds up to whole milliseconds and clamps to [1, 2^31-1]: 1,500,001 ns gives 2 ms, and 0 ns
// still gives 1.
std::int32_t DiskMeasurement::Milliseconds(std::uint64_t nanoseconds)
{
    const std::uint64_t ms = nanoseconds / 1000000u + (nanoseconds % 1000000u != 0 ? 1 : 0);
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(ms, 1, 0x7FFFFFFF));
}

void DiskMeasurement::Report(Phase phase, int percent)
{
    // Sends nothing when there is no callback, or when phase and percent match the last report;
    // Run sets lastPercent_ to -1, so the first report of a run always goes out.
    if (!progress_ || (percent == lastPercent_ && phase == lastPhase_))
        return;
    lastPercent_ = percent;
    lastPhase_ = phase;
    progress_(phase, percent);
}

bool DiskMeasurement::Fail(Outcome& outcome, const QString& what, const QString& path, int error)
{
    outcome.status = Status::Failed;
    // The message is what, then the quoted path with native separators, then the Polish reason,
    // each ending in a full stop.
    outcome.error =
        QStringLiteral("%1 \"%2\". %3.").arg(what, QDir::toNativeSeparators(path), PolishSystemError::Of(error));
    return false;
}

bool DiskMeasurement::Refused(Outcome& outcome, const DataFile& file)
{
    outcome.status = Status::Failed;
    outcome.error = file.OpenError();
    return false;
}

DiskMeasurement::Outcome DiskMeasurement::Run(const Progress& progress)
{
    progress_ = progress;
    lastPercent_ = -1;
    Outcome outcome;
    // Rejects sizes the passes cannot split exactly: the sequential file must be whole blocks, and
    // the seek file whole seek slots, at least one. The status is left as constructed, with only
    // the error set.
    if (config_.blockBytes == 0 || config_.seekBytes == 0 || config_.sequentialBytes % config_.blockBytes != 0 ||
        config_.seekFileBytes < config_.seekBytes || config_.seekFileBytes % config_.seekBytes != 0) {
        outcome.error = QStringLiteral("invalid sizes");
        return outcome;
    }
    if (!config_.data.MakeFolders(config_.folder, &outcome.error))
        return outcome;
    if (!CheckSpace(outcome))
        return outcome;

    std::uint64_t ns = 0;
    Report(Phase::Write, kWriteFrom);
    if (!WriteFile(config_.SequentialPath(), config_.sequentialBytes, Phase::Write, kWriteFrom, kReadFrom, ns,
                   outcome.directWrite, outcome))
        return outcome;
    outcome.writeMs = Milliseconds(ns);

    Report(Phase::Read, kReadFrom);
    if (!ReadFile(config_.SequentialPath(), config_.sequentialBytes, ns, outcome.directRead, outcome))
        return outcome;
    outcome.readMs = Milliseconds(ns);

    // The seek file's preparation is timed like any pass, but neither its time nor its direct flag
    // goes into the outcome.
    bool preparedDirect = false;
    Report(Phase::Prepare, kPrepareFrom);
    if (!WriteFile(config_.SeekPath(), config_.seekFileBytes, Phase::Prepare, kPrepareFrom, kSeekFrom, ns,
                   preparedDirect, outcome))
        return outcome;

    Report(Phase::Seek, kSeekFrom);
    if (!SeekFile(config_.SeekPath(), ns, outcome.directSeek, outcome))
        return outcome;
    outcome.seekMs = Milliseconds(ns);

    Report(Phase::Seek, kEnd);
    outcome.status = Status::Done;
    return outcome;
}

bool DiskMeasurement::CheckSpace(Outcome& outcome)
{
    const std::optional<std::uint64_t> free = freeSpace_ ? freeSpace_(config_.folder) : std::nullopt;
    if (!free)
        return true; // unknown: a full disk still ends the test with an error
    // Files left by an earlier run are overwritten, so their space counts.
    const std::uint64_t available =
        *free + AllocatedBytes(config_.SequentialPath()) + AllocatedBytes(config_.SeekPath());
    // With 1,000 MB free and 600 MB held by old test files, any requirement up to 1,600 MB passes.
    if (available >= config_.RequiredBytes())
        return true;
    outcome.status = Status::NoSpace;
    outcome.requiredBytes = config_.RequiredBytes();
    outcome.availableBytes = available;
    return false;
}

DiskMeasurement::PassEnd DiskMeasurement::PassEnd::Failed(const DataFile& file, bool atStart)
{
    // Takes the file's errno at the failure; atStart marks a failure on the very first transfer,
    // the only case that allows a buffered retry.
    return {file.Error(), atStart};
}

bool DiskMeasurement::TimedPass(const QString& path, DataFile::Access access, const QString& what, const Pass& pass,
                                std::uint64_t& nanoseconds, bool& direct, Outcome& outcome)
{
    // Some file systems accept O_DIRECT at open but refuse the first transfer:
    // then the pass runs again, buffered.
    for (bool tryDirect : {true, false}) {
        DataFile file;
        // A refused open ends the test with the file's own message. Direct I/O is asked for only
        // in the first round, and only when the config enables it.
        if (!file.Open(config_.data, path, access, tryDirect && config_.directIo))
            return Refused(outcome, file);
        // A buffered read must come from the disk, not from pages the write left cached, so they
        // are dropped before the clock starts.
        if (access == DataFile::Access::Read && !file.IsDirect())
            file.DropCache();
        const std::uint64_t start = config_.clock();
        const PassEnd end = pass(file);
        // Only EINVAL on the first transfer of a direct file leads to a retry; the failed
        // attempt's time is thrown away. A later EINVAL, or any other error, fails the phase.
        if (end.error == EINVAL && end.atStart && file.IsDirect())
            continue;
        if (end.error != 0)
            return Fail(outcome, what, path, end.error);
        nanoseconds = config_.clock() - start;
        direct = file.IsDirect();
        return true;
    }
    return Fail(outcome, what, path, EINVAL);
}

bool DiskMeasurement::WriteFile(const QString& path, std::uint64_t bytes, Phase phase, int from, int to,
                                std::uint64_t& nanoseconds, bool& direct, Outcome& outcome)
{
    RandomBlockSource source(config_.blockBytes);
    // Whole blocks only, since Run has checked that bytes is a multiple of blockBytes.
    const std::uint64_t blocks = bytes / config_.blockBytes;
    const auto pass = [&](DataFile& file) {
        for (std::uint64_t i = 0; i < blocks; ++i) {
            if (!file.Write(source.Next(), config_.blockBytes))
                return PassEnd::Failed(file, i == 0);
            // The percent grows linearly across the phase's stretch: block 50 of 100, between 0
            // and 40, reports 20.
            Report(phase, from + static_cast<int>((to - from) * (i + 1) / blocks));
        }
        // Sync runs inside the timed pass, so its time counts toward the phase; a failure there
        // never counts as at the start.
        return file.Sync() ? PassEnd{} : PassEnd::Failed(file, false);
    };
    return TimedPass(path, DataFile::Access::Write, QStringLiteral("Nie można zapisać pliku"), pass, nanoseconds,
                     direct, outcome);
}

bool DiskMeasurement::ReadFile(const QString& path, std::uint64_t bytes, std::uint64_t& nanoseconds, bool& direct,
                               Outcome& outcome)
{
    AlignedBuffer buffer(config_.blockBytes);
    const auto pass = [&](DataFile& file) {
        std::uint64_t done = 0;
        while (done < bytes) {
            const long long n = file.Read(buffer.Data(), config_.blockBytes);
            // An error before any byte has arrived counts as a failure at the start, so a buffered
            // retry is still possible.
            if (n < 0)
                return PassEnd::Failed(file, done == 0);
            if (n == 0)
                return PassEnd{EIO, false}; // shorter than written
            done += static_cast<std::uint64_t>(n);
            // std::min keeps the percent at most 70 even if the file yields more than bytes.
            Report(Phase::Read,
                   kReadFrom + static_cast<int>((kPrepareFrom - kReadFrom) * std::min(done, bytes) / bytes));
        }
        return PassEnd{};
    };
    return TimedPass(path, DataFile::Access::Read, QStringLiteral("Nie można odczytać pliku"), pass, nanoseconds,
                     direct, outcome);
}

bool DiskMeasurement::SeekFile(const QString& path, std::uint64_t& nanoseconds, bool& direct, Outcome& outcome)
{
    // Offsets are drawn before the clock starts.
    std::mt19937_64 generator{std::random_device{}()};
    // Slots lie whole seekBytes apart: a 64 MiB file read in 4 KiB pieces has slots 0 to 16383,
    // and every offset is a multiple of 4096.
    std::uniform_int_distribution<std::uint64_t> slot(0, config_.seekFileBytes / config_.seekBytes - 1);
    // A negative seekCount gives no offsets, so the pass reads nothing and only the open file is
    // timed.
    std::vector<std::uint64_t> offsets(static_cast<std::size_t>(std::max(config_.seekCount, 0)));
    for (std::uint64_t& offset : offsets)
        offset = slot(generator) * config_.seekBytes;

    AlignedBuffer buffer(config_.seekBytes);
    const auto pass = [&](DataFile& file) {
        // Each ReadAt must deliver exactly seekBytes; only a failure of the first read can lead to
        // the buffered retry.
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (!file.ReadAt(buffer.Data(), config_.seekBytes, offsets[i]))
                return PassEnd::Failed(file, i == 0);
        return PassEnd{};
    };
    return TimedPass(path, DataFile::Access::Read, QStringLiteral("Nie można odczytać pliku"), pass, nanoseconds,
                     direct, outcome);
}
