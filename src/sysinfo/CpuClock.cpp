#include "sysinfo/CpuClock.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

double CpuClock::MhzFromTicks(std::uint64_t first, std::uint64_t second)
{
    return static_cast<double>(second - first) / 500000.0;
}

double CpuClock::MeasureCpuMhz()
{
#if defined(__x86_64__) || defined(__i386__)
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(10ms);
    const std::uint64_t first = __rdtsc();
    std::this_thread::sleep_for(500ms);
    const std::uint64_t second = __rdtsc();
    return MhzFromTicks(first, second);
#else
    return 0.0;
#endif
}
