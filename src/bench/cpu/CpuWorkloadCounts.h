#pragma once

#include <cstdint>

// The counts of the twelve CPU workloads. The defaults are the benchmark's
// definition; the program uses them unchanged. Tests pass small ones.
struct CpuWorkloadCounts {
    int integrationIntervals = 9'000'000;
    std::int64_t needleThrows = 9'000'001;
    std::int64_t mathIterations = 12'000'001;
    std::uint32_t loopLast = 25'000'000; // i = 0 .. loopLast
    int randomLines = 6001;
    int primes = 5000;
    int packPictureRepetitions = 21;
    int unpackPictureRepetitions = 6;
    int conversionRepetitions = 151;
    int jpegRepetitions = 41;
    int packTextRepetitions = 14;
    int unpackTextRepetitions = 5;
};
