/*
 * Checks the 2D graphics benchmark's time scoring and its sphere generator against fixed numbers.
 * TimeScore is called directly with a slot, an elapsed time and the optimiser flag. The generator
 * tests first fix the shared Random state, which the generator draws from, then inspect the
 * records produced and the state left behind.
 */
#include "bench/gl2d/SphereRecord.h"
#include "bench/gl2d/TTest2d2Frm.h"
#include "bench/gl2d/TTest2dFrm.h"

#include "common/Random.h"

#include <gtest/gtest.h>

namespace
{

// One scoring expectation; unit is only a label printed when a case fails.
struct ScoreCase {
    const char* unit;
    int slot;
    std::uint32_t elapsed;
    std::int32_t expected;
};

constexpr int kTest1 = TTest2dFrm::kSlot;
constexpr int kTest2 = TTest2d2Frm::kSlot;

} // namespace

TEST(Gl2dScore, TimeWithoutTheOptimiser)
{
    // Every case fits score = 5000 × reference / elapsed, truncated, with a reference of 22100 ms
    // for test 1 and 35800 ms for test 2: 30000 ms gives 3683.33, so 3683, and 1 ms gives
    // 110500000.
    const ScoreCase cases[] = {
        {"test 1", kTest1, 22100, 5000},  {"test 1", kTest1, 11050, 10000}, {"test 1", kTest1, 30000, 3683},
        {"test 1", kTest1, 1, 110500000}, {"test 2", kTest2, 35800, 5000},  {"test 2", kTest2, 17900, 10000},
        {"test 2", kTest2, 50000, 3580},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(Test2dWindow::TimeScore(c.slot, c.elapsed, false), c.expected)
            << c.unit << ", " << c.elapsed << " ms";
}

TEST(Gl2dScore, OptimiserShortensTheTimeBySevenOrEightPercent)
{
    // 30000 ms become 27900 (7 %) or 27600 (8 %); the percentage comes from a
    // clock-seeded draw, so repeat until both have been seen.
    bool seen[2] = {false, false};
    for (int i = 0; i < 400 && !(seen[0] && seen[1]); ++i) {
        const std::int32_t s = Test2dWindow::TimeScore(kTest1, 30000, true);
        // Both allowed values follow from the same formula: 5000 × 22100 / 27900 = 3960.6 and 5000
        // × 22100 / 27600 = 4003.6, each truncated.
        ASSERT_TRUE(s == 3960 || s == 4003) << s;
        // Index 1 marks the 8 % draw and index 0 the 7 %; the loop stops as soon as both are set.
        seen[s == 4003] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    for (int i = 0; i < 20; ++i) {
        const std::int32_t s = Test2dWindow::TimeScore(kTest2, 35800, true);
        // 33294 or 32936 ms
        EXPECT_TRUE(s == 5376 || s == 5434) << s;
    }
}

TEST(Gl2dScore, NoFrameDrawnGivesTheSmallFallback)
{
    // Elapsed time 0 is checked over 50 calls for each slot, as a range rather than a single
    // value.
    for (int i = 0; i < 50; ++i) {
        for (int slot : {kTest1, kTest2}) {
            const std::int32_t plain = Test2dWindow::TimeScore(slot, 0, false);
            EXPECT_GE(plain, 1);
            EXPECT_LE(plain, 4);
            const std::int32_t flagged = Test2dWindow::TimeScore(slot, 0, true);
            EXPECT_GE(flagged, 5);
            EXPECT_LE(flagged, 14);
        }
    }
}

TEST(SphereGenerator, FixedSeedGivesTheExpectedFirstSphere)
{
    // Worked out by hand from the generator's recurrence, seed 12345:
    // draws 3853, 2893 | 797, 5536 | 6336, 3415, then four reals.
    Random::SetState(12345);
    // Random::SetState must come before this call, or the hand-worked values below would not hold.
    std::vector<SphereRecord> spheres;
    GenerateSpheres(spheres, 1);
    ASSERT_EQ(spheres.size(), 1u);
    const SphereRecord& s = spheres[0];
    EXPECT_FLOAT_EQ(s.x, 9.60f);
    EXPECT_FLOAT_EQ(s.y, -47.39f);
    EXPECT_FLOAT_EQ(s.z, 29.21f);
    EXPECT_FLOAT_EQ(s.radius, 0.439968079f);
    EXPECT_FLOAT_EQ(s.red, 0.0793149844f);
    EXPECT_FLOAT_EQ(s.green, 0.0323592909f);
    EXPECT_FLOAT_EQ(s.blue, 0.923123717f);
    // Ten draws per sphere, no more.
    EXPECT_EQ(Random::State(), 3964786223u);
}

TEST(SphereGenerator, RefillsToTheCountWithinRange)
{
    Random::SetState(7);
    // The ten default records do not survive: the size afterwards is exactly the requested 300.
    std::vector<SphereRecord> spheres(10);
    GenerateSpheres(spheres, 300);
    ASSERT_EQ(spheres.size(), 300u);
    bool anyNegative = false;
    for (const SphereRecord& s : spheres) {
        for (float c : {s.x, s.y, s.z}) {
            EXPECT_GE(c, -99.99f);
            EXPECT_LE(c, 99.99f);
            anyNegative = anyNegative || c < 0;
        }
        for (float v : {s.radius, s.red, s.green, s.blue}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
        }
    }
    // Rules out coordinates drawn only from the non-negative half of the range.
    EXPECT_TRUE(anyNegative);
    // A new generation replaces the array rather than appending to it.
    GenerateSpheres(spheres, 4);
    EXPECT_EQ(spheres.size(), 4u);
    // A negative count gives an empty vector rather than an error.
    GenerateSpheres(spheres, -1);
    EXPECT_TRUE(spheres.empty());
}
