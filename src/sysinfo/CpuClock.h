#pragma once

#include <cstdint>

// The processor clock estimated from the time-stamp counter.
class CpuClock
{
public:
    // Sleeps 10 ms, reads the counter, sleeps 500 ms, reads it again. Runs at
    // the caller's priority: an ordinary user cannot take real-time priority,
    // and the counter runs at its nominal rate regardless of scheduling.
    // 0 where the processor has no readable time-stamp counter.
    static double MeasureCpuMhz();
    // MHz from two counter readings taken elapsedNs apart, over the full 64-bit
    // difference (a 9 GHz counter passes 2^32 within half a second). The sleep
    // between them overshoots by milliseconds on a busy machine, so the time
    // actually passed is what counts, not the 500 ms asked for.
    static double MhzFromTicks(std::uint64_t first, std::uint64_t second, std::uint64_t elapsedNs);
};
