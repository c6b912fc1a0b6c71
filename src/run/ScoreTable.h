#pragma once

#include <array>
#include <cstdint>

// The score table of a run and the two reference tables.
//
// Scores: test slots 0..20 (13 unused), components 21..24 (CPU, RAM, disk, 2D)
// and the disk seek score at 25. There is no entry for the 3D component: it is
// computed where it is shown.
class ScoreTable
{
public:
    static constexpr int kScoreCount = 26;
    static constexpr int kReferenceCount = 22;
    static constexpr int kCpuComponent = 21;
    static constexpr int kRamComponent = 22;
    static constexpr int kDiskComponent = 23;
    static constexpr int k2dComponent = 24;
    static constexpr int kSeekScore = 25;
    // The seek score uses this entry of both reference tables.
    static constexpr int kSeekReference = 21;

    std::array<std::int32_t, kScoreCount> Scores{};
    // Reference measurement of each test, in the unit of its measurement.
    static constexpr std::array<std::int32_t, kReferenceCount> kScoreReferences = {
        17363, 14929, 15505, 15741, 12636, 14586, 15772, 13790, 13416, 15319, 15538,
        16801, 3448,  0,     14628, 12800, 22100, 35800, 943,   724,   218,   5000};
    static constexpr std::array<std::int32_t, kReferenceCount> kScoreScales = {
        5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000,
        5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000};

    void Reset() { Scores.fill(0); }

    // Component scores from the current entries (integer division toward zero).
    // The Compute* calls store their result in the component's entry.
    std::int32_t ComputeCpu();
    std::int32_t ComputeRam();
    std::int32_t ComputeDisk();
    std::int32_t Compute2d();
    std::int32_t Score3d() const;
    std::int32_t Overall() const;
    // The five component scores in group order: CPU, RAM, disk, 2D, 3D.
    std::array<std::int32_t, 5> Components() const
    {
        return {Scores[kCpuComponent], Scores[kRamComponent], Scores[kDiskComponent], Scores[k2dComponent], Score3d()};
    }
};
