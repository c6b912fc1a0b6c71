#pragma once

#include "bench/gfx3d/kit/FrameRate.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The sampling thread of a 3D test: waits while the scene loads, then adds up
// a number of frame-rate readings taken at fixed intervals. It reads the rate
// through a shared pointer, so it never touches the kit itself, and every
// wait wakes at once on Stop.
class FpsSampler
{
public:
    struct Timing {
        int initialWaitMs = 5000;
        int intervalMs = 1000;
        int samples = 10;
    };

    ~FpsSampler();

    // beforeSample(i) runs on the thread before reading i (0-based).
    void Start(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing);
    // Ends the thread (promptly) and waits for it.
    void Stop();

    double FpsSum() const { return sum_.load(); }
    int SampleCount() const { return count_.load(); }
    bool SamplingDone() const { return done_.load(); }

private:
    void Run(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing);
    // False when stopped during the wait.
    bool Wait(int ms);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<double> sum_{0.0};
    std::atomic<int> count_{0};
    std::atomic<bool> done_{false};
};
