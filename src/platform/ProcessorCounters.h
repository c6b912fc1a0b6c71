#pragma once

#include <cstdint>
#include <optional>

// What the processor itself reports, where it can be read from user space
// (x86 only; elsewhere nothing).
class ProcessorCounters
{
public:
    // The time-stamp counter; nullopt where there is none to read.
    static std::optional<std::uint64_t> TimeStamp();

    // CPUID leaf 1: eax (the signature) and edx (the feature flags).
    struct Signature {
        std::uint32_t eax = 0;
        std::uint32_t edx = 0;
    };
    static std::optional<Signature> Identify();
};
