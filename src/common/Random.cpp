#include "common/Random.h"

#include "common/TickCounter.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_state{0};
}

std::uint32_t Random::Next()
{
    // Load and store separately on purpose: a lock-free read-modify-write
    // would serialise the eight workers that draw in their inner loops.
    const std::uint32_t next = g_state.load(std::memory_order_relaxed) * 134775813u + 1u;
    g_state.store(next, std::memory_order_relaxed);
    return next;
}

double Random::Real()
{
    return static_cast<double>(Next()) / 4294967296.0;
}

std::uint32_t Random::Below(std::uint32_t n)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Next()) * n) >> 32);
}

std::int32_t Random::Range(std::int32_t a, std::int32_t b)
{
    return a + static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(b - a)));
}

void Random::Reseed()
{
    SetState(static_cast<std::uint32_t>(TickCounter::HighResolution()));
}

std::uint32_t Random::State()
{
    return g_state.load(std::memory_order_relaxed);
}

void Random::SetState(std::uint32_t state)
{
    g_state.store(state, std::memory_order_relaxed);
}
