#include "bench/gfx3d/FpsSampler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Polls until the condition holds or five seconds have passed.
template <typename Condition> bool WaitFor(Condition condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

// The render loop changes the rate while the thread reads it: every reading
// is the rate of its moment, each added once.
TEST(FpsSampler, AddsOneReadingPerSampleOfTheRateAtThatMoment)
{
    auto rate = std::make_shared<kit::FrameRate>();
    std::vector<int> asked;
    FpsSampler sampler;
    sampler.Start(
        rate,
        [&](int i) {
            asked.push_back(i);
            rate->Set(10.0 * (i + 1));
        },
        FpsSampler::Timing{5, 1, 5});
    ASSERT_TRUE(WaitFor([&] { return sampler.SamplingDone(); }));
    sampler.Stop();
    EXPECT_EQ(sampler.SampleCount(), 5);
    EXPECT_DOUBLE_EQ(sampler.FpsSum(), 10.0 + 20.0 + 30.0 + 40.0 + 50.0);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Stop wakes a long wait at once, keeps what was summed so far, and a new
// Start begins from zero.
TEST(FpsSampler, StopWakesEveryWaitAtOnceAndKeepsThePartialSum)
{
    struct Case {
        const char* name;
        FpsSampler::Timing timing;
        int samplesBeforeStop;
    };
    const Case cases[] = {
        {"in the initial wait", {60000, 60000, 10}, 0},
        {"between two readings", {0, 60000, 10}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rate = std::make_shared<kit::FrameRate>();
        rate->Set(42.5);
        FpsSampler sampler;
        sampler.Start(rate, {}, c.timing);
        ASSERT_TRUE(WaitFor([&] { return sampler.SampleCount() == c.samplesBeforeStop; }));
        const auto start = Clock::now();
        sampler.Stop();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(sampler.SampleCount(), c.samplesBeforeStop);
        EXPECT_DOUBLE_EQ(sampler.FpsSum(), 42.5 * c.samplesBeforeStop);
        EXPECT_FALSE(sampler.SamplingDone());

        rate->Set(7.0);
        sampler.Start(rate, {}, FpsSampler::Timing{0, 1, 2});
        ASSERT_TRUE(WaitFor([&] { return sampler.SamplingDone(); }));
        EXPECT_EQ(sampler.SampleCount(), 2);
        EXPECT_DOUBLE_EQ(sampler.FpsSum(), 14.0);
    }
}
