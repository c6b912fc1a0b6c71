/*
 * Runs the sampling loop on its own thread. Start stops any earlier run and launches Run, which
 * waits, then reads the rate repeatedly. Stop sets the flag and wakes the condition variable, so
 * every Wait returns false at once.
 */
#include "bench/gfx3d/FpsSampler.h"

#include <chrono>

FpsSampler::~FpsSampler()
{
    Stop();
}

void FpsSampler::Start(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing)
{
    // A running thread is joined before the counters are reset.
    Stop();
    stop_ = false;
    sum_ = 0.0;
    count_ = 0;
    done_ = false;
    thread_ = std::thread(&FpsSampler::Run, this, std::move(rate), std::move(beforeSample), timing);
}

void FpsSampler::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is set under the mutex so a waiting thread cannot miss the wake-up.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool FpsSampler::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void FpsSampler::Run(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing)
{
    if (!Wait(timing.initialWaitMs))
        return;
    sum_ = 0.0;
    count_ = 0;
    done_ = false;
    while (count_ < timing.samples) {
        if (beforeSample)
            beforeSample(count_);
        sum_ = sum_ + rate->Get();
        ++count_;
        if (!Wait(timing.intervalMs))
            return;
    }
    done_ = true;
}
