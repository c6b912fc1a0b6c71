/*
 * Checks the scoring arithmetic in ScoreRules and ScoreTable. TimeScore gives scale × reference /
 * measured, floored, and RateScore scales with the measured rate instead. With the flag set, the
 * time is first shortened, or the rate raised, by a random percentage that depends on the mode. A
 * score that floors to zero is replaced by a small random one. ScoreTable is then checked for its
 * reference values and for how slot scores average into components and an overall score.
 */
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include "common/Random.h"

#include <gtest/gtest.h>

namespace {
// Names for the last argument of TimeScore and RateScore, which turns the optimiser on.
constexpr bool kFlagClear = false;
constexpr bool kFlagSet = true;
} // namespace

TEST(ScoreRules, TimeScoreWithoutTheOptimiser)
{
    struct Case {
        std::int32_t measured, reference;
        int mode;
        std::int32_t expected;
    };
    // For example, 22100 × 5000 / 30000 = 3683.3, floored to 3683. Likewise 17363 × 5000 / 8682 =
    // 9999.4 gives 9999, not 10000.
    const Case cases[] = {
        {17363, 17363, ScoreRules::Cpu, 5000},  {34726, 17363, ScoreRules::Cpu, 2500},
        {8682, 17363, ScoreRules::Cpu, 9999},   {3448, 3448, ScoreRules::Ram, 5000},
        {14628, 14628, ScoreRules::Disk, 5000}, {22100, 22100, ScoreRules::Graphics2d, 5000},
        {11050, 22100, ScoreRules::Graphics2d, 10000}, {30000, 22100, ScoreRules::Graphics2d, 3683},
        {35800, 35800, ScoreRules::Graphics2d, 5000},  {17900, 35800, ScoreRules::Graphics2d, 10000},
        {50000, 35800, ScoreRules::Graphics2d, 3580},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreRules::TimeScore(c.measured, c.reference, 5000, c.mode, kFlagClear), c.expected)
            << c.measured << " ms, mode " << c.mode;
}

TEST(ScoreRules, ImprovementInExtendedPrecision)
{
    // 0.01 just below a hundredth: a whole product may lose one after the floor.
    EXPECT_EQ(ScoreRules::ImprovedTime(10000, 5), 9501);
    // Here 6% lands exactly on 9400, while 5% above gave 9501.
    EXPECT_EQ(ScoreRules::ImprovedTime(10000, 6), 9400);
    EXPECT_EQ(ScoreRules::ImprovedTime(10000, 7), 9300);
    EXPECT_EQ(ScoreRules::ImprovedTime(10000, 8), 9200);
    // Graphics times at 30000: 7% gives 27900 and 8% gives 27600.
    EXPECT_EQ(ScoreRules::ImprovedTime(30000, 7), 27900);
    EXPECT_EQ(ScoreRules::ImprovedTime(30000, 8), 27600);
    // Rates grow rather than shrink: 100 raised by 7% is 107.
    EXPECT_EQ(ScoreRules::ImprovedRate(100, 7), 107);
    EXPECT_EQ(ScoreRules::ImprovedRate(100, 8), 108);

    int lo = 0, hi = 0;
    // Mode 4 has no range, so the call reports false. RAM's range runs from 3 to 5 percent.
    EXPECT_FALSE(ScoreRules::ImprovementRange(4, lo, hi));
    ASSERT_TRUE(ScoreRules::ImprovementRange(ScoreRules::Ram, lo, hi));
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 5);
}

TEST(ScoreRules, TimeScoreWithTheOptimiserScoresTheImprovedTime)
{
    // Repeated 50 times because the improvement is drawn at random on each call, and every draw
    // must land on one of the allowed results.
    for (int i = 0; i < 50; ++i) {
        // Mode 0: 10000 ms is scored as 9501 or 9400 ms.
        const auto cpu = ScoreRules::TimeScore(10000, 17363, 5000, ScoreRules::Cpu, kFlagSet);
        // The CPU score is either floor(17363 × 5000 / 9501) = 9137 or floor(17363 × 5000 / 9400)
        // = 9235.
        EXPECT_TRUE(cpu == 17363 * 5000 / 9501 || cpu == 17363 * 5000 / 9400) << cpu;
        // Mode 3: 30000 ms is scored as 27900 or 27600 ms.
        const auto gfx = ScoreRules::TimeScore(30000, 22100, 5000, ScoreRules::Graphics2d, kFlagSet);
        // 22100 × 5000 / 27900 = 3960.5 and 22100 × 5000 / 27600 = 4003.6, both floored.
        EXPECT_TRUE(gfx == 3960 || gfx == 4003) << gfx;
        const auto rate = ScoreRules::RateScore(100, 5000, 100, kFlagSet);
        // The rate is raised to 107 or 108 against a reference of 100, giving 5000 × 107 / 100 =
        // 5350 or 5400.
        EXPECT_TRUE(rate == 5350 || rate == 5400) << rate;
        // A mode outside 0 ... 3 is scored unchanged, with the optimiser too.
        for (int mode : {-1, 4, 7})
            EXPECT_EQ(ScoreRules::TimeScore(10000, 17363, 5000, mode, kFlagSet), 8681) << mode;
    }
}

TEST(ScoreRules, FallbackWhenTheScoreFloorsToZero)
{
    // Drawn 200 times so that each random range is well sampled: 1 to 4 without the flag and 5 to
    // 14 with it. 17363 × 5000 / 2000000000 floors to 0, and a time of 0 or a rate of 0 also gets
    // the fallback.
    for (int i = 0; i < 200; ++i) {
        const auto clear = ScoreRules::TimeScore(2000000000, 17363, 5000, ScoreRules::Cpu, kFlagClear);
        EXPECT_GE(clear, 1);
        EXPECT_LT(clear, 5);
        const auto set = ScoreRules::TimeScore(2000000000, 17363, 5000, ScoreRules::Cpu, kFlagSet);
        EXPECT_GE(set, 5);
        EXPECT_LT(set, 15);
        const auto zero = ScoreRules::TimeScore(0, 17363, 5000, ScoreRules::Cpu, kFlagClear);
        EXPECT_GE(zero, 1);
        EXPECT_LT(zero, 5);
        const auto noFrames = ScoreRules::RateScore(0, 5000, 943, kFlagClear);
        EXPECT_GE(noFrames, 1);
        EXPECT_LT(noFrames, 5);
    }
    // Without the flag the fallback comes from the running generator: known state, known score.
    Random::SetState(0); // the next draw gives state 1: 1 + Below(4) = 1
    EXPECT_EQ(ScoreRules::TimeScore(0, 17363, 5000, ScoreRules::Cpu, kFlagClear), 1);
}

TEST(ScoreRules, SeekScore)
{
    // Lower seek times score higher, but not in proportion: one unit below the reference gives
    // 5073, both 10 and 50 give 12364, and zero or negative times score 0.
    const std::pair<double, std::int32_t> cases[] = {
        {5000, 5000}, {4999, 5073}, {10, 12364}, {50, 12364}, {10000, 2500}, {0, 0}, {-3, 0},
    };
    for (const auto& [measured, expected] : cases)
        EXPECT_EQ(ScoreRules::SeekScore(5000, 5000, measured), expected) << measured;
}

TEST(ScoreRules, RateScore)
{
    EXPECT_EQ(ScoreRules::RateScore(943, 5000, 943, kFlagClear), 5000);
    EXPECT_EQ(ScoreRules::RateScore(107, 5000, 100, kFlagClear), 5350);
    // Twice the reference rate gives twice the scale.
    EXPECT_EQ(ScoreRules::RateScore(1886, 5000, 943, kFlagClear), 10000);
}

TEST(ScoreTable, ReferencesAndComponents)
{
    ScoreTable t;
    EXPECT_EQ(t.kScoreReferences[0], 17363);
    EXPECT_EQ(t.kScoreReferences[12], 3448);
    EXPECT_EQ(t.kScoreReferences[20], 218);
    EXPECT_EQ(t.kScoreReferences[ScoreTable::kSeekReference], 5000);
    for (auto s : t.kScoreScales)
        EXPECT_EQ(s, 5000);

    // A different score in every slot, so that a slot summed into the wrong
    // component, or a component left out of the overall score, shows.
    for (int i = 0; i <= 20; ++i)
        t.Scores[i] = i == 13 ? 0 : 1000 + 100 * i;
    t.Scores[ScoreTable::kSeekScore] = 7000;
    // CPU averages slots 0 to 11, whose scores 1000 to 2100 sum to 18600. Slot 13 is set to 0 and
    // belongs to no component.
    EXPECT_EQ(t.ComputeCpu(), 1550);  // (12000 + 6600) / 12
    EXPECT_EQ(t.ComputeRam(), 2200);  // slot 12
    // Slots 14 and 15 (2400 and 2500) count twice, and the seek score once.
    EXPECT_EQ(t.ComputeDisk(), 3360); // (2 * 2400 + 2 * 2500 + 7000) / 5
    EXPECT_EQ(t.Compute2d(), 2650);   // (2600 + 2700) / 2
    EXPECT_EQ(t.Score3d(), 2900);     // (2800 + 2900 + 3000) / 3
    EXPECT_EQ(t.Overall(), 2532);     // (1550 + 2200 + 3360 + 2650 + 2900) / 5

    t.Scores[ScoreTable::kSeekScore] = 0;
    // Without the seek score the divisor stays 5: (4800 + 5000) / 5 = 1960.
    EXPECT_EQ(t.ComputeDisk(), 1960);
    t.Scores[16] = 5001;
    t.Scores[17] = 5000;
    // (5001 + 5000) / 2 = 5000.5, which integer division cuts to 5000.
    EXPECT_EQ(t.Compute2d(), 5000); // truncated
    t.Scores[11] = 0;               // a skipped test counts 0
    // Slot 11 held 2100, so the sum falls by that much while the divisor stays 12.
    EXPECT_EQ(t.ComputeCpu(), (18600 - 2100) / 12);

    // Reset clears every entry of Scores, the seek score included.
    t.Reset();
    for (auto s : t.Scores)
        EXPECT_EQ(s, 0);
}
