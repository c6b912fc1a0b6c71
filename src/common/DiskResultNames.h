#pragma once

// Where hdd leaves its results for Benchmark, in the user store: three
// integers (milliseconds) and, when it could not measure, its reason as text.
namespace DiskResultNames {
inline constexpr const char* Key = "Software\\KestrovaTest";
// A run with a test size (hdd --size) reports here instead: its numbers are
// not comparable, and must never be taken for a real run's.
inline constexpr const char* TrialKey = "Software\\KestrovaTest\\hdd --size";
inline constexpr const char* Write = "wynik1";
inline constexpr const char* Read = "wynik2";
inline constexpr const char* Seek = "wynik3";
inline constexpr const char* Reason = "powod";
} // namespace DiskResultNames
