/*
 * Fuzzes CpuInfo::Parse with any UTF-8 text; the only rule checked is a non-negative processor
 * count.
 */
#include "FuzzInput.h"
#include "sysinfo/CpuInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CpuInfo info = CpuInfo::Parse(fuzz::Text(data, size));
    fuzz::Require(info.processorCount >= 0, "processor count is never negative");
    return 0;
}
