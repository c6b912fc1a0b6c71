#pragma once

#include "common/DataFolder.h"
#include "common/TickCounter.h"

#include <QString>

#include <cstdint>
#include <functional>

// What the disk test measures and where.
struct HddConfig {
    static constexpr std::uint64_t kMiB = 1024u * 1024u;
    static constexpr int kFullSizeMiB = 1024;
    static constexpr int kSeekFileMiB = 256;

    DataFolder data; // the files are opened and removed through it
    QString folder;  // hdd/ of the data folder, with a trailing '/'
    std::uint64_t sequentialBytes = std::uint64_t{kFullSizeMiB} * kMiB;
    std::uint64_t seekFileBytes = std::uint64_t{kSeekFileMiB} * kMiB;
    std::uint32_t blockBytes = kMiB;
    int seekCount = 500;
    std::uint32_t seekBytes = 4096;
    // false: buffered I/O only, the way taken where O_DIRECT is refused (tests
    // walk that way on any file system with it).
    bool directIo = true;
    // Room left over on the file system so the test never fills it completely.
    std::uint64_t marginBytes = 64u * kMiB;
    // Nanoseconds; the spans measured are differences of its readings.
    std::function<std::uint64_t()> clock = &TickCounter::HighResolution;

    // sizeMiB of sequential data in data/hdd/, and a seek file of the same
    // size up to 256 MiB.
    static HddConfig ForSize(const DataFolder& data, int sizeMiB)
    {
        HddConfig config;
        config.data = data;
        config.folder = data.Path(QStringLiteral("hdd/"));
        config.sequentialBytes = std::uint64_t(sizeMiB) * kMiB;
        config.seekFileBytes = std::uint64_t(sizeMiB < kSeekFileMiB ? sizeMiB : kSeekFileMiB) * kMiB;
        return config;
    }

    std::uint64_t RequiredBytes() const { return sequentialBytes + seekFileBytes + marginBytes; }
    QString SequentialPath() const { return folder + QStringLiteral("testdata1.dat"); }
    QString SeekPath() const { return folder + QStringLiteral("testdata2.dat"); }
};
