#include "FuzzInput.h"
#include "sysinfo/PciIdDatabase.h"

// The first four bytes choose the vendor and device looked up; the rest is the database.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const quint16 vendor = static_cast<quint16>(data[0] << 8 | data[1]);
    const quint16 device = static_cast<quint16>(data[2] << 8 | data[3]);
    const PciIdDatabase database(fuzz::Bytes(data + 4, size - 4));
    const QString vendorName = database.VendorName(vendor);
    const QString deviceName = database.DeviceName(vendor, device);
    const QString product = database.ProductName(vendor, device);
    fuzz::Require(!deviceName.isEmpty() || product.isEmpty(), "a product name needs a listed device");
    return 0;
}
