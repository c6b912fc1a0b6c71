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

    double FpsSum() const { return m_sum.load(); }
    int SampleCount() const { return m_count.load(); }
    bool SamplingDone() const { return m_done.load(); }

private:
    void Run(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing);
    // False when stopped during the wait.
    bool Wait(int ms);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<double> m_sum{0.0};
    std::atomic<int> m_count{0};
    std::atomic<bool> m_done{false};
};
