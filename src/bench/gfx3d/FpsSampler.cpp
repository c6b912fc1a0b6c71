#include "bench/gfx3d/FpsSampler.h"

#include <chrono>

FpsSampler::~FpsSampler()
{
    Stop();
}

void FpsSampler::Start(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing)
{
    Stop();
    m_stop = false;
    m_sum = 0.0;
    m_count = 0;
    m_done = false;
    m_thread = std::thread(&FpsSampler::Run, this, std::move(rate), std::move(beforeSample), timing);
}

void FpsSampler::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool FpsSampler::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void FpsSampler::Run(std::shared_ptr<const kit::FrameRate> rate, std::function<void(int)> beforeSample, Timing timing)
{
    if (!Wait(timing.initialWaitMs))
        return;
    m_sum = 0.0;
    m_count = 0;
    m_done = false;
    while (m_count < timing.samples) {
        if (beforeSample)
            beforeSample(m_count);
        m_sum = m_sum + rate->Get();
        ++m_count;
        if (!Wait(timing.intervalMs))
            return;
    }
    m_done = true;
}
