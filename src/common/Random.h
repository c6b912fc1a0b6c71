#pragma once

#include <cstdint>

// The process-wide pseudo-random generator shared by every thread.
//
// One 32-bit state, 0 at program start. A draw advances it as
// state := state * 134775813 + 1 (mod 2^32) and uses the new state. The state
// is read and written with relaxed atomics and no lock, so concurrent draws may
// repeat a value; the benchmark workloads accept that, and they must not pay
// for a lock on every draw.
class Random
{
public:
    // Advances the state and returns it.
    static std::uint32_t Next();
    // A real in [0, 1): the new state / 2^32.
    static double Real();
    // An integer in [0, n): the upper 32 bits of state * n.
    static std::uint32_t Below(std::uint32_t n);
    // An integer in [a, b): a plus an integer below b - a.
    static std::int32_t Range(std::int32_t a, std::int32_t b);
    // Sets the state to the low 32 bits of the high-resolution counter.
    static void Reseed();

    static std::uint32_t State();
    static void SetState(std::uint32_t state);
};
