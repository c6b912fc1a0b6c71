#pragma once

#include <cstdint>

// Monotonic clocks for measuring tests.
class TickCounter
{
public:
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the classic
    // tick counter; measure with the unsigned difference Elapsed(start, end).
    static std::uint32_t Milliseconds();
    // Nanoseconds of the monotonic clock: the high-resolution counter.
    static std::uint64_t HighResolution();
    // Unsigned 32-bit difference, correct across one wrap.
    static std::uint32_t Elapsed(std::uint32_t start, std::uint32_t end) { return end - start; }
};
