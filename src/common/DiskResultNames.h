#pragma once

// Where hdd leaves its results for Benchmark, in the user store: three
// integers (milliseconds) and, when it could not measure, its reason as text.
namespace DiskResultNames
{
inline constexpr const char* kKey = "Software\\KestrovaTest";
inline constexpr const char* kWrite = "wynik1";
inline constexpr const char* kRead = "wynik2";
inline constexpr const char* kSeek = "wynik3";
inline constexpr const char* kReason = "powod";
// A text stored in the same transaction as the three results (or the
// reason): the run token Benchmark gave the hdd it started, empty for an hdd
// started otherwise. Benchmark takes only values that carry its own token,
// never those of another hdd that happened to run at the same time.
inline constexpr const char* kToken = "znacznik";

// The environment Benchmark starts hdd with (hdd takes no arguments from it):
// the run token, and Benchmark's process id, so that hdd ends with it.
inline constexpr const char* kTokenVariable = "KESTROVA_HDD_TOKEN";
inline constexpr const char* kStarterVariable = "KESTROVA_HDD_STARTER";
// hdd's exit code when another hdd already measures in the same data folder:
// it ends at once, touching neither the other's files nor the store.
inline constexpr int kBusyExitCode = 4;
} // namespace DiskResultNames
