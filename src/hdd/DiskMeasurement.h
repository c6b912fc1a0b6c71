#pragma once

#include "hdd/DataFile.h"
#include "hdd/HddConfig.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The three disk measurements, without a window:
//  - write: sequentialBytes of fresh random data to testdata1.dat in blocks,
//    timed up to and including fdatasync;
//  - read: the same file back;
//  - seek: seekCount reads of seekBytes at random aligned offsets of
//    testdata2.dat, which is written beforehand outside the timed span.
// Direct I/O where the file system allows it; otherwise buffered, with the
// written pages synced and dropped from the cache before reading.

class DiskMeasurement
{
public:
    enum class Phase { Write, Read, Prepare, Seek };
    enum class Status { Done, NoSpace, Failed };

    struct Outcome {
        Status status = Status::Failed;
        std::int32_t writeMs = 0;
        std::int32_t readMs = 0;
        std::int32_t seekMs = 0; // all seekCount reads together
        bool directWrite = false;
        bool directRead = false;
        bool directSeek = false;
        std::uint64_t requiredBytes = 0;  // NoSpace: what the test needs
        std::uint64_t availableBytes = 0; // NoSpace: what there is
        QString error;                    // Failed: what went wrong
    };

    // Free bytes for an unprivileged writer on the folder's file system;
    // nullopt when unknown.
    using FreeSpace = std::function<std::optional<std::uint64_t>(const QString& folder)>;
    // The phase and the whole test's progress in per cent (called on the
    // measuring thread, only when the value changes).
    using Progress = std::function<void(Phase phase, int percent)>;

    explicit DiskMeasurement(HddConfig config, FreeSpace freeSpace = SystemFreeSpace);

    Outcome Run(const Progress& progress = {});

    static std::optional<std::uint64_t> SystemFreeSpace(const QString& folder);
    // Whole milliseconds, rounded up: a measured span never reads as 0.
    static std::int32_t Milliseconds(std::uint64_t nanoseconds);

private:
    // How one pass over an open file ended: error 0 when it was done, else
    // the errno, and whether nothing had been transferred yet.
    struct PassEnd {
        int error = 0;
        bool atStart = false;
        static PassEnd Failed(const DataFile& file, bool atStart);
    };
    using Pass = std::function<PassEnd(DataFile& file)>;

    bool CheckSpace(Outcome& outcome);
    // Opens path (direct I/O first, where allowed) and times pass over it,
    // again buffered when the file system refuses direct I/O at the first
    // transfer. what: the start of the failure sentence.
    bool TimedPass(const QString& path, DataFile::Access access, const QString& what, const Pass& pass,
                   std::uint64_t& nanoseconds, bool& direct, Outcome& outcome);
    bool WriteFile(const QString& path, std::uint64_t bytes, Phase phase, int from, int to, std::uint64_t& nanoseconds,
                   bool& direct, Outcome& outcome);
    bool ReadFile(const QString& path, std::uint64_t bytes, std::uint64_t& nanoseconds, bool& direct, Outcome& outcome);
    bool SeekFile(const QString& path, std::uint64_t& nanoseconds, bool& direct, Outcome& outcome);
    void Report(Phase phase, int percent);
    // what: the start of the sentence, such as "Nie można zapisać pliku".
    bool Fail(Outcome& outcome, const QString& what, const QString& path, int error);
    static bool Refused(Outcome& outcome, const DataFile& file);

    HddConfig config_;
    FreeSpace freeSpace_;
    Progress progress_;
    int lastPercent_ = -1;
    Phase lastPhase_ = Phase::Write;
};
