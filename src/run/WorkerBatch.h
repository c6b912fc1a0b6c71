#pragma once

#include <cstdint>

class RunContext;
struct CpuTestDefinition;

// The timed worker batch every CPU test runs: eight fresh workers of one
// routine, timed on the 32-bit millisecond counter from before their creation
// until the GUI thread, processing events without sleeping, has seen all eight
// end. The result goes into the test's slot with the CPU time score.
class WorkerBatch
{
public:
    // Runs the whole test; returns the elapsed milliseconds. RunError from a
    // before-step passes through. A failed worker, after-step or check
    // reports the failure into the slot (no score) and throws RunError.
    static std::uint32_t Run(const CpuTestDefinition& test, RunContext& context);
};
