#include "FuzzInput.h"
#include "sysinfo/AddressSpace.h"

// The same text is read as /proc/self/maps and as /proc/self/status.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::Text(data, size);
    const std::optional<quint64> total = AddressSpace::TotalBytes(text);
    fuzz::Require(!total || (*total & (*total - 1)) == 0, "address space size is a power of two");
    (void)AddressSpace::UsedBytes(text);
    return 0;
}
