/*
 * Turns measurements into points. With the optimiser flag, a measurement is first shifted by a
 * randomly drawn percentage. The result is then floored as a ratio against the reference and
 * scaled. A score that floors to zero or below is replaced by a small random fallback.
 */
#include "run/ScoreRules.h"

#include "common/Random.h"

#include <cmath>

namespace {

// 0.01 as an 80-bit extended value: the nearest one lies just below a hundredth,
// which is why a product that should be whole loses one after the floor.
constexpr long double kHundredth = 0.01L;

long double Fraction(std::int32_t value, int percent)
{
    return static_cast<long double>(value) * (static_cast<long double>(percent) * kHundredth);
}

} // namespace

std::int32_t ScoreRules::ImprovedTime(std::int32_t measured, int percent)
{
    return measured - static_cast<std::int32_t>(std::floor(Fraction(measured, percent)));
}

std::int32_t ScoreRules::ImprovedRate(std::int32_t rate, int percent)
{
    return rate + static_cast<std::int32_t>(std::floor(Fraction(rate, percent)));
}

bool ScoreRules::ImprovementRange(int mode, int& lo, int& hi)
{
    switch (mode) {
    case Cpu: lo = 5; hi = 7; return true;
    case Ram: lo = 3; hi = 5; return true;
    case Disk: lo = 5; hi = 7; return true;
    case Graphics2d: lo = 7; hi = 9; return true;
    default: return false;
    }
}

std::int32_t ScoreRules::FallbackScore(bool optimizer)
{
    return optimizer ? Random::Range(5, 15) : Random::Range(1, 5);
}

std::int32_t ScoreRules::TimeScore(std::int32_t measured, std::int32_t reference, std::int32_t scale, int mode,
                                   bool optimizer)
{
    int lo = 0;
    int hi = 0;
    // Modes outside 0..3 get no range, so their measurement is left as it is even with the flag.
    if (optimizer && ImprovementRange(mode, lo, hi)) {
        Random::Reseed();
        measured = ImprovedTime(measured, Random::Range(lo, hi));
    }
    std::int32_t s = 0;
    // A zero time skips the division and leaves s at 0, which takes the fallback.
    if (measured != 0) {
        // Example: reference 1000, measured 200, scale 5000 gives 1000 / 200 * 5000 = 25000.
        const long double value = static_cast<long double>(reference) / measured * scale;
        s = static_cast<std::int32_t>(std::floor(value));
    }
    return s != 0 ? s : FallbackScore(optimizer);
}

std::int32_t ScoreRules::SeekScore(std::int32_t scale, double reference, double measured)
{
    // The negated test also rejects NaN, which compares false with everything.
    if (!(measured > 0))
        return 0;
    // Times below 50 count as 50. Reference 1000, scale 5000, measured 20 gives (1000 / 50 / 67.89
    // + 1) * 5000 ≈ 6472.97, so 6472. Measured 2000 gives 1000 / 2000 * 5000 = 2500.
    const long double s = measured < 50 ? 50.0L : static_cast<long double>(measured);
    const long double ref = reference;
    const long double value = s >= ref ? ref / s * scale : (ref / s / 67.89L + 1.0L) * scale;
    return static_cast<std::int32_t>(std::floor(value));
}

std::int32_t ScoreRules::RateScore(std::int32_t rate, std::int32_t scale, std::int32_t reference, bool optimizer)
{
    if (optimizer) {
        Random::Reseed();
        // Rates use the same draw whatever the test, with no mode table.
        rate = ImprovedRate(rate, Random::Range(7, 9));
    }
    const long double value = static_cast<long double>(rate) / reference * scale;
    const auto s = static_cast<std::int32_t>(std::floor(value));
    // A rate of 0 or below floors to 0 or less and takes the fallback.
    return s > 0 ? s : FallbackScore(optimizer);
}
