#pragma once

// Executable names of the three programs, as they stand in the program folder.
namespace ProgramNames {
inline constexpr const char* Benchmark = "Benchmark";
inline constexpr const char* Hdd = "hdd";
inline constexpr const char* Updater = "Aktualizacja";
// The product name: application title and the single-instance lock.
inline constexpr const char* Product = "Kestrova Test";
} // namespace ProgramNames
