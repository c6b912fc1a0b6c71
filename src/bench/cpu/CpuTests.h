#pragma once

#include "bench/cpu/CpuWorkloadCounts.h"
#include "bench/cpu/DataFiles.h"
#include "run/CpuTestDefinition.h"

#include <vector>

class LineBuffer;

// The twelve CPU tests as the timed worker batch runs them.
class CpuTests
{
public:
    // The tests in run order (slots 0 .. 11) with their workers, worker
    // numbering, progress reset and before/after steps. memo is the hidden
    // line buffer; it must outlive the tests. The program passes only memo.
    static std::vector<CpuTestDefinition> Make(LineBuffer& memo, const CpuWorkloadCounts& counts = {},
                                         const DataFiles& files = DataFiles());

    // Writes the buffer's text to the eight files; throws RunError
    // "Nie można utworzyć pliku ..." when one cannot be created.
    static void WriteEightFiles(const LineBuffer& memo, const DataFiles& files, bool primes);
};
