#pragma once

#include <atomic>

namespace kit
{

// Frames per second over the latest statistics interval (about one second).
// Written by the render loop, read from any thread; shared by pointer so a
// reader may keep it after the kit has gone.
class FrameRate
{
public:
    double Get() const { return fps_.load(std::memory_order_relaxed); }
    void Set(double fps) { fps_.store(fps, std::memory_order_relaxed); }

private:
    std::atomic<double> fps_{0.0};
};

} // namespace kit
