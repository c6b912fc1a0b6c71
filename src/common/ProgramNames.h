#pragma once

// Executable names of the three programs, as they stand in the program folder.
namespace ProgramNames {
inline constexpr const char* kBenchmark = "Benchmark";
inline constexpr const char* kHdd = "hdd";
inline constexpr const char* kUpdater = "Aktualizacja";
// The product name: application title and the single-instance lock.
inline constexpr const char* kProduct = "Kestrova Test";
} // namespace ProgramNames
