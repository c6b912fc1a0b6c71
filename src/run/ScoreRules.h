#pragma once

#include <cstdint>

// How a measurement becomes points; 5000 points = the reference computer.
//
// With the optimiser flag set (the optimisation product reported that it tuned
// the computer) each rule first improves the measurement by a random few per
// cent, drawn from the process-wide generator after reseeding it from the clock.
class ScoreRules
{
public:
    enum Mode : int { Cpu = 0, Ram = 1, Disk = 2, Graphics2d = 3 };

    // Time measurements: smaller is better. s = floor(reference / measured * scale);
    // a zero score becomes a small random one (1..4, or 5..14 with the flag).
    static std::int32_t TimeScore(std::int32_t measured, std::int32_t reference, std::int32_t scale, int mode,
                                  bool optimizer);
    // Total seek time in ms: smaller is better; 0 for a time that is not positive.
    static std::int32_t SeekScore(std::int32_t scale, double reference, double measured);
    // Frames per second: larger is better.
    static std::int32_t RateScore(std::int32_t rate, std::int32_t scale, std::int32_t reference, bool optimizer);

    // measured - floor(measured * (p * 0.01)) in 80-bit extended precision, where
    // 0.01 sits just below one hundredth: 10000 at p = 5 gives 9501, at p = 6 9400.
    static std::int32_t ImprovedTime(std::int32_t measured, int percent);
    // rate + floor(rate * (p * 0.01)), evaluated the same way.
    static std::int32_t ImprovedRate(std::int32_t rate, int percent);
    // The [lo, hi) range of the improvement per mode; false for modes without one.
    static bool ImprovementRange(int mode, int& lo, int& hi);
    // The fallback for a score that floors to 0; draws without reseeding.
    static std::int32_t FallbackScore(bool optimizer);
};
