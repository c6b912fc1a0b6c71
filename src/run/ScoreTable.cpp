/*
 * Derives the component scores from the per-test entries of Scores by integer averages that
 * truncate. CPU, RAM, disk and 2D are written into their component entries. The 3D score and the
 * overall are computed on each call and never stored.
 */
#include "run/ScoreTable.h"

#include <numeric>

// Sums run in 64 bits: twelve entries near the 32-bit limit must not wrap.

std::int32_t ScoreTable::ComputeCpu()
{
    // Entries 0..11. For example, a sum of 60005 gives 5000.
    const std::int64_t sum = std::accumulate(Scores.begin(), Scores.begin() + 12, std::int64_t{0});
    Scores[kCpuComponent] = static_cast<std::int32_t>(sum / 12);
    return Scores[kCpuComponent];
}

std::int32_t ScoreTable::ComputeRam()
{
    // The RAM component is the single RAM entry 12.
    Scores[kRamComponent] = Scores[12];
    return Scores[kRamComponent];
}

std::int32_t ScoreTable::ComputeDisk()
{
    // Write and read count twice, seek once: 5000, 5000 and 2500 give 22500 / 5 = 4500.
    const std::int64_t sum = 2 * std::int64_t{Scores[14]} + 2 * std::int64_t{Scores[15]} + Scores[kSeekScore];
    Scores[kDiskComponent] = static_cast<std::int32_t>(sum / 5);
    return Scores[kDiskComponent];
}

std::int32_t ScoreTable::Compute2d()
{
    Scores[k2dComponent] = static_cast<std::int32_t>((std::int64_t{Scores[16]} + Scores[17]) / 2);
    return Scores[k2dComponent];
}

std::int32_t ScoreTable::Score3d() const
{
    return static_cast<std::int32_t>((std::int64_t{Scores[18]} + Scores[19] + Scores[20]) / 3);
}

std::int32_t ScoreTable::Overall() const
{
    // Uses the stored CPU, RAM, disk and 2D entries, so their Compute calls must have run first.
    const std::int64_t sum = std::int64_t{Scores[kCpuComponent]} + Scores[kRamComponent] + Scores[kDiskComponent] +
                             Scores[k2dComponent] + Score3d();
    return static_cast<std::int32_t>(sum / 5);
}
