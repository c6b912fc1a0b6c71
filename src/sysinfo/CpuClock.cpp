/*
 * Estimates the clock from two time-stamp counter readings: MeasureCpuMhz takes them and times the
 * gap, and MhzFromTicks turns them into MHz.
 */
#include "sysinfo/CpuClock.h"

#include "platform/ProcessorCounters.h"

#include <chrono>
#include <thread>

double CpuClock::MhzFromTicks(std::uint64_t first, std::uint64_t second, std::uint64_t elapsedNs)
{
    if (elapsedNs == 0)
        return 0.0;
    // Ticks per nanosecond times 1000 is MHz: 1500000000 ticks over 500000000 ns give 3000 MHz.
    return static_cast<double>(second - first) * 1000.0 / static_cast<double>(elapsedNs);
}

double CpuClock::MeasureCpuMhz()
{
    // This first reading only tests that the counter can be read.
    if (!ProcessorCounters::TimeStamp())
        return 0.0;
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(10ms);
    // The clock starts before the first reading and stops after the second, so the measured time
    // includes both reads.
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t first = ProcessorCounters::TimeStamp().value_or(0);
    std::this_thread::sleep_for(500ms);
    const std::uint64_t second = ProcessorCounters::TimeStamp().value_or(0);
    const auto end = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    return MhzFromTicks(first, second, static_cast<std::uint64_t>(elapsed));
}
