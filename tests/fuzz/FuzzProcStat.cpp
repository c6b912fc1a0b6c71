/*
 * Fuzzes the boot-time parser and formatter with arbitrary text.
 */
#include "FuzzInput.h"
#include "sysinfo/BootTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<qint64> boot = BootTime::Parse(fuzz::Text(data, size));
    fuzz::Require(!boot || *boot > 0, "boot time is positive");
    // Formatting runs only on an accepted, positive time, in Polish and UTC.
    if (boot)
        (void)BootTime::Format(*boot, QLocale(QLocale::Polish), QTimeZone::utc());
    return 0;
}
