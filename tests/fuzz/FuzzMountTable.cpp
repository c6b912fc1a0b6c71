/*
 * Fuzzes MountTable::Parse and both classifiers on each entry; only crashes count.
 */
#include "FuzzInput.h"
#include "sysinfo/MountTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The device name tried is the last path part of the source.
    for (const MountTable::Entry& entry : MountTable::Parse(fuzz::Text(data, size))) {
        (void)MountTable::OnBlockDevice(entry);
        (void)MountTable::IsVirtualDeviceName(entry.source.section(QLatin1Char('/'), -1));
    }
    return 0;
}
