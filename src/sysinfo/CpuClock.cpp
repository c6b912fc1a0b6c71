#include "sysinfo/CpuClock.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

double CpuClock::MhzFromTicks(std::uint64_t first, std::uint64_t second, std::uint64_t elapsedNs)
{
    if (elapsedNs == 0)
        return 0.0;
    return static_cast<double>(second - first) * 1000.0 / static_cast<double>(elapsedNs);
}

double CpuClock::MeasureCpuMhz()
{
#if defined(__x86_64__) || defined(__i386__)
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(10ms);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t first = __rdtsc();
    std::this_thread::sleep_for(500ms);
    const std::uint64_t second = __rdtsc();
    const auto end = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    return MhzFromTicks(first, second, static_cast<std::uint64_t>(elapsed));
#else
    return 0.0;
#endif
}
