#include "platform/ProcessorCounters.h"

// One definition per architecture, whole functions only.
#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <x86intrin.h>

std::optional<std::uint64_t> ProcessorCounters::TimeStamp()
{
    return __rdtsc();
}

std::optional<ProcessorCounters::Signature> ProcessorCounters::Identify()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return std::nullopt;
    return Signature{a, d};
}

#else

std::optional<std::uint64_t> ProcessorCounters::TimeStamp()
{
    return std::nullopt;
}

std::optional<ProcessorCounters::Signature> ProcessorCounters::Identify()
{
    return std::nullopt;
}

#endif
