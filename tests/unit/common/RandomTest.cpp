#include "common/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>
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

// The draws at the two ends of the state: the largest state stays below the
// bound (n - 1, and a real just under 1), the state 0 gives the bottom.
TEST(Random, DrawsAtTheEndsOfTheState)
{
    constexpr std::uint32_t kBeforeLargest = 0x4d60ae66u; // its next state is 2^32 - 1
    constexpr std::uint32_t kBeforeZero = 0x26b05733u;    // its next state is 0
    struct Case {
        std::uint32_t state;
        std::uint32_t n;
        std::uint32_t below;
        std::int32_t range; // Range(-50, 50)
    };
    const Case cases[] = {
        {kBeforeLargest, 1, 0, 49}, {kBeforeLargest, 10, 9, 49},        {kBeforeLargest, 0xFFFFFFFFu, 0xFFFFFFFEu, 49},
        {kBeforeZero, 10, 0, -50},  {kBeforeZero, 0xFFFFFFFFu, 0, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Random::SetState(c.state);
        EXPECT_EQ(Random::Below(c.n), c.below);
        Random::SetState(c.state);
        EXPECT_EQ(Random::Range(-50, 50), c.range);
    }
    Random::SetState(kBeforeLargest);
    EXPECT_DOUBLE_EQ(Random::Real(), 4294967295.0 / 4294967296.0);
    Random::SetState(kBeforeZero);
    EXPECT_EQ(Random::Real(), 0.0);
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

// A probe for the ThreadSanitizer build (tests/sanitizers): eight threads draw
// at once, as the CPU workers do. Draws may repeat a value, but each one is
// the step after a state some draw left behind, so every value lies among the
// first (number of draws) values of the sequence from the seed.
TEST(Random, ThreadSanitizerProbeConcurrentDrawsStayOnTheSequence)
{
    constexpr int kThreads = 8;
    constexpr int kDraws = 20000;
    constexpr std::uint32_t kSeed = 2024;
    std::unordered_set<std::uint32_t> sequence;
    std::uint32_t state = kSeed;
    for (int i = 0; i < kThreads * kDraws; ++i) {
        state = state * 134775813u + 1u;
        sequence.insert(state);
    }

    Random::SetState(kSeed);
    std::vector<std::vector<std::uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&values = drawn[t]] {
            values.reserve(kDraws);
            for (int i = 0; i < kDraws; ++i)
                values.push_back(Random::Next());
        });
    for (auto& t : threads)
        t.join();

    for (int t = 0; t < kThreads; ++t) {
        int strays = 0;
        for (std::uint32_t value : drawn[t])
            strays += sequence.count(value) == 0 ? 1 : 0;
        EXPECT_EQ(strays, 0) << "thread " << t;
    }
    EXPECT_EQ(sequence.count(Random::State()), 1u);
}
