/*
 * Fuzzes MemInfo::Parse and lookups of six keys the input may lack; with no Require, only crashes
 * or sanitizer reports are findings.
 */
#include "FuzzInput.h"
#include "sysinfo/MemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemInfo info = MemInfo::Parse(fuzz::Text(data, size));
    for (const char* key : {"MemTotal", "MemFree", "MemAvailable", "Buffers", "Cached", "SwapTotal"})
        (void)info.Kilobytes(QString::fromLatin1(key));
    (void)info.AvailableKilobytes();
    return 0;
}
