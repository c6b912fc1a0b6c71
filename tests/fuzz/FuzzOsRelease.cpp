/*
 * Parses arbitrary text as an os-release file and builds both display texts; only crashes count.
 */
#include "FuzzInput.h"
#include "sysinfo/OsRelease.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const OsRelease release = OsRelease::Parse(fuzz::Text(data, size));
    (void)release.DisplayName();
    (void)release.VersionText();
    return 0;
}
