#include "common/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Values worked out by hand from state := state * 134775813 + 1 (mod 2^32), seed 0.
TEST(Random, SequenceFromSeedZero)
{
    Random::SetState(0);
    EXPECT_EQ(Random::Next(), 1u);
    EXPECT_EQ(Random::Next(), 134775814u);
    EXPECT_EQ(Random::Next(), 3698175007u);
    EXPECT_EQ(Random::Next(), 870078620u);
    EXPECT_EQ(Random::Next(), 1172187917u);
}

TEST(Random, DerivedDrawsUseTheNewState)
{
    Random::SetState(0);
    const std::uint32_t below[] = {0, 3, 86, 20, 27};
    for (std::uint32_t expected : below)
        EXPECT_EQ(Random::Below(100), expected);

    Random::SetState(0);
    EXPECT_DOUBLE_EQ(Random::Real(), 1.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(Random::Real(), 134775814.0 / 4294967296.0);

    // Range(a, b) = a + Below(b - a): the third state gives 86 below 100.
    Random::SetState(134775814u);
    EXPECT_EQ(Random::Range(-50, 50), -50 + 86);
}

TEST(Random, RangeStaysInsideItsBounds)
{
    Random::SetState(12345);
    for (int i = 0; i < 10000; ++i) {
        const auto r = Random::Range(5, 15);
        ASSERT_GE(r, 5);
        ASSERT_LT(r, 15);
        const double x = Random::Real();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
}

TEST(Random, ReseedChangesTheState)
{
    Random::SetState(0);
    Random::Reseed();
    const auto first = Random::State();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Random::Reseed();
    EXPECT_NE(first, Random::State());
}

TEST(Random, ConcurrentDrawsStayUsable)
{
    // Draws from eight threads at once: values may repeat but never leave the range.
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&bad] {
            for (int i = 0; i < 100000; ++i)
                if (Random::Below(1000) >= 1000)
                    ++bad;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}
