/*
 * Checks the readers that turn kernel-style text into program values. Each test feeds literal
 * text, or the pci.ids fixture, to one reader and compares the result with fixed expectations.
 * Edge inputs such as empty text, malformed lines and missing keys are covered alongside the
 * normal ones. The tests share no state and need no order.
 */
#include "sysinfo/AddressSpace.h"
#include "sysinfo/BootTime.h"
#include "sysinfo/CollapseSpaces.h"
#include "sysinfo/CpuClock.h"
#include "sysinfo/CpuInfo.h"
#include "sysinfo/MemInfo.h"
#include "sysinfo/MountTable.h"
#include "sysinfo/OsRelease.h"
#include "sysinfo/PciIdDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(CollapseSpaces, RunsOfSpacesBecomeOne)
{
    // Each case pairs an input with its expected output. Only runs of plain spaces shrink to a
    // single space; a leading or trailing run stays as one space rather than being trimmed, and
    // tabs are left alone.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Intel(R)  Core(TM)   i7", "Intel(R) Core(TM) i7"},
        {"      Intel(R) Pentium(R) 4", " Intel(R) Pentium(R) 4"},
        {" single", " single"},
        {"tail   ", "tail "},
        {"tabs\t\tstay", "tabs\t\tstay"},
        {"", ""},
        {"    ", " "},
    };
    // The raw input is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CpuInfo, FirstProcessorAndCount)
{
    // Two processor blocks: the named fields come from the first block only, while processorCount
    // counts every processor line. The second block's vendor and name are ignored.
    const CpuInfo x86 =
        CpuInfo::Parse(QStringLiteral("processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\n"
                                      "model\t\t: 33\nmodel name\t: AMD Ryzen 5 5600X 6-Core Processor   \n"
                                      "stepping\t: 0\n\nprocessor\t: 1\nvendor_id\t: Other\n"
                                      "model name\t: Second\n\n"));
    // The trailing spaces after the model name in the input are removed.
    EXPECT_EQ(x86.modelName, QStringLiteral("AMD Ryzen 5 5600X 6-Core Processor"));
    EXPECT_EQ(x86.vendorId, QStringLiteral("AuthenticAMD"));
    EXPECT_EQ(x86.family, QStringLiteral("25"));
    EXPECT_EQ(x86.model, QStringLiteral("33"));
    EXPECT_EQ(x86.stepping, QStringLiteral("0"));
    EXPECT_EQ(x86.processorCount, 2);

    // Older ARM kernels: the name comes first under "Processor", no family fields.
    const CpuInfo arm = CpuInfo::Parse(QStringLiteral("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\n"
                                                      "BogoMIPS\t: 38.40\n\nprocessor\t: 1\nBogoMIPS\t: 38.40\n\n"
                                                      "Hardware\t: BCM2835\n"));
    // The capitalised Processor key supplies the model name even though it comes before the first
    // processor line.
    EXPECT_EQ(arm.modelName, QStringLiteral("ARMv7 Processor rev 4 (v7l)"));
    EXPECT_TRUE(arm.family.isEmpty());
    EXPECT_EQ(arm.processorCount, 2);

    // Text with no key-colon lines gives empty fields and a count of zero rather than failing.
    const CpuInfo nothing = CpuInfo::Parse(QStringLiteral("garbage without colons\n\n"));
    EXPECT_TRUE(nothing.modelName.isEmpty());
    EXPECT_EQ(nothing.processorCount, 0);
}

TEST(MemInfo, FiguresAndAvailableFallback)
{
    // Lines that are not a key with a number are skipped: "broken line" has no colon and "Cached:
    // lots kB" has no number, so Cached stays absent. HugePages_Total still reads without a kB
    // suffix.
    const MemInfo modern =
        MemInfo::Parse(QStringLiteral("MemTotal:       16063964 kB\nMemFree:  100 kB\nMemAvailable:   12451020 kB\n"
                                      "HugePages_Total:       0\nbroken line\nCached: lots kB\n"));
    EXPECT_EQ(modern.Kilobytes(QStringLiteral("MemTotal")), 16063964u);
    EXPECT_EQ(modern.Kilobytes(QStringLiteral("HugePages_Total")), 0u);
    EXPECT_FALSE(modern.Kilobytes(QStringLiteral("Cached")).has_value());
    // When MemAvailable is present it is returned as it stands, not summed from the other figures.
    EXPECT_EQ(modern.AvailableKilobytes(), 12451020u);

    // Kernels before 3.14 have no MemAvailable.
    const MemInfo old =
        MemInfo::Parse(QStringLiteral("MemTotal: 4000 kB\nMemFree: 1000 kB\nBuffers: 200 kB\nCached: 300 kB\n"));
    // Without MemAvailable the figure is MemFree plus Buffers plus Cached: 1000 + 200 + 300 =
    // 1500.
    EXPECT_EQ(old.AvailableKilobytes(), 1500u);
    // Empty text has none of these keys, so there is no figure at all rather than zero.
    EXPECT_FALSE(MemInfo::Parse(QString()).AvailableKilobytes().has_value());
}

TEST(OsRelease, QuotingAndFallbacks)
{
    // The comment line and the line with no key are skipped. Double-quoted values lose their
    // backslash escapes, and single quotes are stripped.
    const OsRelease full =
        OsRelease::Parse(QStringLiteral("# comment\nPRETTY_NAME=\"Fedora Linux 40 (Workstation \\\"Edition\\\")\"\n"
                                        "NAME='Fedora Linux'\nVERSION_ID=40\nID=fedora\n=novalue\n"));
    EXPECT_EQ(full.DisplayName(), QStringLiteral("Fedora Linux 40 (Workstation \"Edition\")"));
    EXPECT_EQ(full.Value(QStringLiteral("NAME")), QStringLiteral("Fedora Linux"));
    // VERSION_ID is preferred as the version text.
    EXPECT_EQ(full.VersionText(), QStringLiteral("40"));

    const OsRelease nameOnly =
        OsRelease::Parse(QStringLiteral("NAME=\"Arch Linux\"\nPRETTY_NAME=\"\"\nBUILD_ID=rolling\n"));
    // An empty PRETTY_NAME counts as missing, so NAME is shown. Without VERSION_ID the version
    // falls back to BUILD_ID.
    EXPECT_EQ(nameOnly.DisplayName(), QStringLiteral("Arch Linux"));
    EXPECT_EQ(nameOnly.VersionText(), QStringLiteral("rolling"));
    // With neither name key present, ID is the last fallback; empty text gives an empty name.
    EXPECT_EQ(OsRelease::Parse(QStringLiteral("ID=alpine\n")).DisplayName(), QStringLiteral("alpine"));
    EXPECT_TRUE(OsRelease::Parse(QString()).DisplayName().isEmpty());
}

TEST(PciIdDatabase, NamesWithinTheirVendor)
{
    // The fixture folder comes from a compile-time definition, so the test reads a fixed pci.ids
    // extract rather than whatever the machine has installed.
    QFile file(QStringLiteral(KESTROVA_SYSINFO_FIXTURES "/pci.ids"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PciIdDatabase pci(file.readAll());

    EXPECT_EQ(pci.VendorName(0x10de), QStringLiteral("NVIDIA Corporation"));
    // The same device number means different things under different vendors.
    EXPECT_EQ(pci.DeviceName(0x10de, 0x1c03), QStringLiteral("GP106 [GeForce GTX 1060 6GB]"));
    EXPECT_EQ(pci.DeviceName(0x8086, 0x1c03),
              QStringLiteral("6 Series/C200 Series Chipset Family 6 port Mobile SATA AHCI Controller"));
    // Subsystem lines are not devices; unknown ids give nothing.
    EXPECT_TRUE(pci.DeviceName(0x10de, 0x1043).isEmpty());
    EXPECT_TRUE(pci.DeviceName(0x10de, 0x144d).isEmpty());
    EXPECT_TRUE(pci.DeviceName(0xabcd, 0x0001).isEmpty());
    EXPECT_TRUE(pci.VendorName(0xabcd).isEmpty());

    // ProductName joins the vendor name with the device's name; for 0x10de:0x1c03 only the
    // bracketed part of the device name is used. A device unknown under a known vendor gives an
    // empty string, not the vendor name alone.
    const struct {
        quint16 vendor, device;
        const char* name;
    } products[] = {
        {0x10de, 0x1c03, "NVIDIA Corporation GeForce GTX 1060 6GB"},
        {0x8086, 0x9a49, "Intel Corporation Iris Xe Graphics"},
        {0x1022, 0x43eb, "AMD 500 Series Chipset SATA Controller"},
        {0x1af4, 0x1042, "Red Hat, Inc. Virtio 1.0 block device"},
        {0x1af4, 0x9999, ""},
    };
    for (const auto& p : products)
        EXPECT_EQ(pci.ProductName(p.vendor, p.device), QString::fromUtf8(p.name)) << p.name;

    // An empty database answers nothing, and a device line cut short at "1c0" is not read as
    // device 1c03.
    EXPECT_TRUE(PciIdDatabase().ProductName(0x10de, 0x1c03).isEmpty());
    EXPECT_TRUE(PciIdDatabase(QByteArray("10de  NVIDIA\n\t1c0")).DeviceName(0x10de, 0x1c03).isEmpty());
}

TEST(MountTable, EntriesAndWhichAreLocalDrives)
{
    // Six lines, one with too few fields, so five entries come out in order. The sequence \040 is
    // the octal escape for a space in a mount point.
    const auto entries = MountTable::Parse(QStringLiteral("/dev/sdb1 /mnt/Dane\\040zapasowe ext4 rw 0 0\n"
                                                          "short line\n"
                                                          "nas:/export /mnt/nas nfs4 rw 0 0\n"
                                                          "tmpfs /tmp tmpfs rw 0 0\n"
                                                          "/dev/fuse /mnt/x fuse.sshfs rw 0 0\n"
                                                          "/dev/odd /mnt/a\\ b ext4 rw 0 0\n"));
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/mnt/Dane zapasowe"));
    // Only the first entry, a /dev/ source with ext4, counts as on a block device. The nfs4, tmpfs
    // and fuse.sshfs mounts do not, even though the last has a /dev/ source.
    EXPECT_TRUE(MountTable::OnBlockDevice(entries[0]));
    EXPECT_FALSE(MountTable::OnBlockDevice(entries[1]));
    EXPECT_FALSE(MountTable::OnBlockDevice(entries[2]));
    EXPECT_FALSE(MountTable::OnBlockDevice(entries[3]));
    // A backslash without three octal digits stays as it is.
    EXPECT_EQ(entries[4].mountPoint, QStringLiteral("/mnt/a\\"));

    // Loop, RAM, compressed-RAM and network block device names count as virtual. Plain disk, NVMe,
    // virtio, md and MMC names do not.
    for (const char* name : {"loop0", "ram1", "zram0", "nbd3"})
        EXPECT_TRUE(MountTable::IsVirtualDeviceName(QString::fromLatin1(name))) << name;
    for (const char* name : {"sda", "nvme0n1", "vda", "md0", "mmcblk0"})
        EXPECT_FALSE(MountTable::IsVirtualDeviceName(QString::fromLatin1(name))) << name;
}

TEST(BootTime, ReadAndShownInTheUsersFormat)
{
    // Only the btime line matters; the other lines of the stat text are ignored.
    EXPECT_EQ(BootTime::Parse(QStringLiteral("cpu 1 2 3\nbtime 1718000000\nprocesses 4\n")), 1718000000);
    EXPECT_FALSE(BootTime::Parse(QStringLiteral("cpu 1 2 3\n")).has_value());
    EXPECT_FALSE(BootTime::Parse(QStringLiteral("btime soon\n")).has_value());
    // A missing line, a non-numeric value and zero all give no boot time.
    EXPECT_FALSE(BootTime::Parse(QStringLiteral("btime 0\n")).has_value());

    const QLocale polish(QLocale::Polish, QLocale::Poland);
    // Format renders the seconds in the given zone and in the locale's short form. The same
    // instant reads 06:13:20 in UTC and 08:13:20 in Warsaw in June, two hours ahead.
    EXPECT_EQ(BootTime::Format(1718000000, polish, QTimeZone::utc()), QStringLiteral("10.06.2024 06:13:20"));
    EXPECT_EQ(BootTime::Format(1718000000, polish, QTimeZone(QByteArray("Europe/Warsaw"))),
              QStringLiteral("10.06.2024 08:13:20"));
    const QString english =
        BootTime::Format(1718000000, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    // The US short form has a two-digit year and no leading zeros. Only the start is compared, and
    // no zone name may be appended.
    EXPECT_TRUE(english.startsWith(QStringLiteral("6/10/24 6:13:20"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("UTC"))) << english.toStdString();
}

TEST(AddressSpace, SizeFromTheTopMappingAndUseFromStatus)
{
    const QString maps = QStringLiteral("55d4c0a00000-55d4c0a2a000 r--p 00000000 103:02 1 /opt/Benchmark\n"
                                        "7ffd3a5e2000-7ffd3a603000 rw-p 00000000 00:00 0  [stack]\n"
                                        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]\n");
    // The expected size is the power of two just above the highest ordinary mapping:
    // 0x7ffd3a603000 lies under 2^47. The [vsyscall] page at the top of the 64-bit range does not
    // raise it.
    EXPECT_EQ(AddressSpace::TotalBytes(maps), quint64{1} << 47);
    // A 32-bit process on a 64-bit kernel sees 4 GB.
    EXPECT_EQ(AddressSpace::TotalBytes(QStringLiteral("08048000-08049000 r-xp 0 0 0\nff9e0000-ffa01000 rw-p 0 0 0\n")),
              quint64{1} << 32);
    // Text with no mapping line that can be read gives no size.
    EXPECT_FALSE(AddressSpace::TotalBytes(QStringLiteral("nonsense\n")).has_value());
    // UsedBytes takes VmSize in kB times 1024, so 1048576 kB is 2^30 bytes. A kernel thread's
    // status has no VmSize and gives no value.
    EXPECT_EQ(AddressSpace::UsedBytes(QStringLiteral("Name:\tx\nVmSize:\t 1048576 kB\n")), quint64{1} << 30);
    EXPECT_FALSE(AddressSpace::UsedBytes(QStringLiteral("Name:\tkthreadd\n")).has_value());
}

TEST(CpuClock, FullCounterDifference)
{
    // Arguments are the counter before, the counter after and the elapsed nanoseconds: 1.4e9 ticks
    // in 0.5e9 ns is 2.8 ticks per ns, or 2800 MHz.
    EXPECT_DOUBLE_EQ(CpuClock::MhzFromTicks(1000, 1000 + 1'400'000'000, 500'000'000), 2800.0);
    // A 9 GHz counter moves 4.5e9 ticks in half a second: more than 32 bits hold.
    EXPECT_DOUBLE_EQ(CpuClock::MhzFromTicks(0xFFFF'0000ull, 0xFFFF'0000ull + 4'500'000'000ull, 500'000'000), 9000.0);
    // A sleep that overran to 525 ms does not make the processor faster.
    EXPECT_DOUBLE_EQ(CpuClock::MhzFromTicks(0, 1'365'000'000, 525'000'000), 2600.0);
    // A zero interval yields 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(CpuClock::MhzFromTicks(5, 9, 0), 0.0);
}
