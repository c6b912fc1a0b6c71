#pragma once

// The test hdd (tests/integration/hdd/TrialHdd.cpp): hdd's own program on a
// size the test chooses, optionally with a clock that steps by a fixed span.
//   hdd_trial --size MIB [--clock-step MS]
// Its numbers are not comparable, so they go to a key of their own and are
// never taken for a real run's.
namespace TrialHdd
{
inline constexpr const char* kProgram = "hdd_trial";
inline constexpr const char* kKey = "Software\\KestrovaTest\\hdd_trial";
} // namespace TrialHdd
