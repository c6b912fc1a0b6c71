/*
 * Both clocks read CLOCK_MONOTONIC in nanoseconds; Milliseconds divides by a million and keeps the
 * low 32 bits.
 */
#include "common/TickCounter.h"

#include <time.h>

std::uint32_t TickCounter::Milliseconds()
{
    return static_cast<std::uint32_t>(HighResolution() / 1000000u);
}

std::uint64_t TickCounter::HighResolution()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}
