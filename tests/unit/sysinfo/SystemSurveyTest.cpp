/*
 * Checks SystemSurvey against three captured machines and against the running one. Machines()
 * builds, for each fixture directory, the Facts a FixtureSource answers with, plus the summary and
 * report rows expected back. Each test builds a FixtureSource, wraps it in a SystemSurvey, and
 * compares GetComputerInfo or ZbadajSystem output field by field. FixedOptions pins the program
 * version, a Polish locale and UTC so formatted numbers and times do not depend on the test host.
 * A missing fixture directory checks the neutral fallbacks.
 */
#include "FixtureSource.h"

#include "sysinfo/SystemSurvey.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

// One captured machine: its fixture directory name, the facts not read from files, and the
// expected summary and rows.
struct Machine {
    const char* name;
    FixtureSource::Facts facts;
    ComputerSummary summary;
    ReportRows rows;
};

// Captions contain Polish letters, so both texts are decoded as UTF-8, not Latin-1.
ReportRow R(const char* caption, const char* value)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(value)};
}

const QString kVirtio = QStringLiteral("Red Hat, Inc. Virtio 1.0 block device");

// Builds the list afresh on each call; the order laptop, desktop, VM matters because
// DiskModelsByNumberAndProcessorId takes index 1 as the desktop.
std::vector<Machine> Machines()
{
    std::vector<Machine> machines;

    Machine laptop{"laptop-nvme", {}, {}, {}};
    laptop.facts.userName = QStringLiteral("anna");
    // EAX first, EDX second. The expected processor identifier row matches the standard CPUID
    // layout of this EAX: family 6, model 0x8C = 140, stepping 1.
    laptop.facts.signature = {{0x000806C1u, 0xBFEBFBFFu}};
    laptop.facts.mhz = 2803.2;
    // The summary expects the PCI graphics name, so this text showing up would mean the renderer
    // was asked when it should not be.
    laptop.facts.glRenderer = QStringLiteral("not asked: the PCI name is known");
    // Sizes are in bytes, and the rows show them as whole MB of 1048576 bytes, cut down rather
    // than rounded: 200000000000 / 1048576 = 190734.86, shown as 190734. The snap mount gets no
    // row.
    laptop.facts.space = {{QStringLiteral("/"), {500107862016u, 200000000000u}},
                          {QStringLiteral("/boot/efi"), {535805952u, 500000000u}},
                          {QStringLiteral("/snap/core22/1380"), {77594624u, 0u}}};
    // Positional, in ComputerSummary's field order: CPU, RAM, GPU, the two disk texts, then OS;
    // the RAM text keeps its trailing space.
    laptop.summary = {QStringLiteral("11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz"),
                      QStringLiteral("15688 MB "),
                      QStringLiteral("Intel Corporation Iris Xe Graphics"),
                      QStringLiteral("Samsung SSD 980 PRO 1TB"),
                      QString(),
                      QStringLiteral("Ubuntu 22.04.4 LTS")};
    // One disk gives one installed-disk row. Used memory is (15688 - 12160) / 15688 = 22.49%,
    // shown as 22%.
    laptop.rows = {
        R("Wersja programu", "1.2.0.0"),
        R("Nazwa komputera", "ultrabook"),
        R("Identyfikator", "ac189eeae5a1544a2adbd22d410de10b"),
        R("Nazwa użytkownika", "anna"),
        R("Model płyty głównej", "LENOVO 20XWCTO1WW"),
        R("Zainstalowany dysk (0)", "Samsung SSD 980 PRO 1TB"),
        R("Czas uruchomienia komputera", "10.06.2024 06:13:20"),
        R("Nazwa systemu", "Ubuntu 22.04.4 LTS"),
        R("Architektura systemu", "64-bit"),
        R("Build", "6.5.0-35-generic"),
        R("Wersja systemu", "22.04"),
        R("Service pack", ""),
        R("Wersja service pack", ""),
        R("Liczba procesorów", "8"),
        R("Szybkość procesora", "2804 MHz"),
        R("Architektura procesora", "x86_64"),
        R("Identyfikator procesora", "Intel64 Family 6 Model 140 Stepping 1, GenuineIntel"),
        R("Używana pamięć", "22%"),
        R("Całkowita pamięć", "15688 MB "),
        R("Dostępna pamięć", "12160 MB "),
        R("Całkowita pamięć pliku stron", "2048 MB"),
        R("Dostępna pamięć pliku stron", "2048 MB"),
        R("Całkowita pamięć wirtualna", "134217728 MB"),
        R("Dostępna pamięć wirtualna", "134216704 MB"),
        R("Pojemność dysku /", "476940 MB"),
        R("Wolne miejsce na dysku /", "190734 MB"),
        R("Pojemność dysku /boot/efi", "510 MB"),
        R("Wolne miejsce na dysku /boot/efi", "476 MB"),
    };
    machines.push_back(laptop);

    Machine desktop{"desktop-sata", {}, {}, {}};
    desktop.facts.userName = QStringLiteral("jan");
    // Here the expected row matches family 0xF + 0xA = 25, model 0x21 = 33, stepping 0 from this
    // EAX.
    desktop.facts.signature = {{0x00A20F10u, 0x178BFBFFu}};
    // The speeds 2803.2, 3700.9 and 2593.9 of the three machines appear as 2804, 3701 and 2594 MHz
    // in the rows.
    desktop.facts.mhz = 3700.9;
    // Only five of these ten mount points get rows. The overlay mount, the removable media,
    // /mnt/nas and /tmp are left out by the survey, so this map alone does not decide which mounts
    // are reported.
    desktop.facts.space = {{QStringLiteral("/"), {1000204886016u, 800000000000u}},
                           {QStringLiteral("/boot/efi"), {535805952u, 500000000u}},
                           {QStringLiteral("/home"), {2000398934016u, 1500000000000u}},
                           {QStringLiteral("/var/lib/docker/overlay2"), {2000398934016u, 1500000000000u}},
                           {QStringLiteral("/mnt/Dane zapasowe"), {4000787030016u, 3999999999999u}},
                           {QStringLiteral("/srv/raid"), {4000787030016u, 3999999999999u}},
                           {QStringLiteral("/media/jan/PENDRIVE"), {32000000000u, 1000000u}},
                           {QStringLiteral("/media/jan/CDROM"), {4000000000u, 0u}},
                           {QStringLiteral("/mnt/nas"), {4000000000000u, 1u}},
                           {QStringLiteral("/tmp"), {4000000000u, 1u}}};
    // Four disks split two per text: the first text ends with a comma and space when more disks
    // follow, and the second holds the third and fourth.
    desktop.summary = {QStringLiteral("AMD Ryzen 5 5600X 6-Core Processor"),
                       QStringLiteral("32000 MB "),
                       QStringLiteral("NVIDIA Corporation GeForce GTX 1060 6GB"),
                       QStringLiteral("Samsung SSD 980 PRO 2TB, Samsung SSD 860 EVO 500GB, "),
                       QStringLiteral("ST2000DM008-2FR102, WDC WD10EZEX-08W"),
                       QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    // The 37 rows are the 24 every machine has, plus three more disk rows and two rows for each of
    // the five reported mounts.
    desktop.rows = {
        R("Wersja programu", "1.2.0.0"),
        R("Nazwa komputera", "pracownia"),
        R("Identyfikator", "fcd116920b29f56039cf22ea70a35582"),
        R("Nazwa użytkownika", "jan"),
        R("Model płyty głównej", "ASUSTeK COMPUTER INC. ROG STRIX B550-F GAMING"),
        R("Zainstalowany dysk (0)", "Samsung SSD 980 PRO 2TB"),
        R("Zainstalowany dysk (1)", "Samsung SSD 860 EVO 500GB"),
        R("Zainstalowany dysk (2)", "ST2000DM008-2FR102"),
        R("Zainstalowany dysk (3)", "WDC WD10EZEX-08W"),
        R("Czas uruchomienia komputera", "10.06.2024 03:26:40"),
        R("Nazwa systemu", "Debian GNU/Linux 12 (bookworm)"),
        R("Architektura systemu", "64-bit"),
        R("Build", "6.1.0-21-amd64"),
        R("Wersja systemu", "12"),
        R("Service pack", ""),
        R("Wersja service pack", ""),
        R("Liczba procesorów", "4"),
        R("Szybkość procesora", "3701 MHz"),
        R("Architektura procesora", "x86_64"),
        R("Identyfikator procesora", "AMD64 Family 25 Model 33 Stepping 0, AuthenticAMD"),
        R("Używana pamięć", "25%"),
        R("Całkowita pamięć", "32000 MB "),
        R("Dostępna pamięć", "24000 MB "),
        R("Całkowita pamięć pliku stron", "8192 MB"),
        R("Dostępna pamięć pliku stron", "7813 MB"),
        R("Całkowita pamięć wirtualna", "134217728 MB"),
        R("Dostępna pamięć wirtualna", "134216704 MB"),
        R("Pojemność dysku /", "953869 MB"),
        R("Wolne miejsce na dysku /", "762939 MB"),
        R("Pojemność dysku /boot/efi", "510 MB"),
        R("Wolne miejsce na dysku /boot/efi", "476 MB"),
        R("Pojemność dysku /home", "1907729 MB"),
        R("Wolne miejsce na dysku /home", "1430511 MB"),
        R("Pojemność dysku /mnt/Dane zapasowe", "3815447 MB"),
        R("Wolne miejsce na dysku /mnt/Dane zapasowe", "3814697 MB"),
        R("Pojemność dysku /srv/raid", "3815447 MB"),
        R("Wolne miejsce na dysku /srv/raid", "3814697 MB"),
    };
    machines.push_back(desktop);

    Machine vm{"vm-virtio", {}, {}, {}};
    // No user name and no signature: the user row stays empty, yet the processor identifier row
    // still has a value.
    vm.facts.mhz = 2593.9;
    // The double space before 256 is collapsed to one in the expected GPU name.
    vm.facts.glRenderer = QStringLiteral("llvmpipe (LLVM 15.0.6,  256 bits)");
    // The zero-sized /mnt/empty gets no row.
    vm.facts.space = {{QStringLiteral("/"), {20000000000u, 10000000000u}},
                      {QStringLiteral("/var/lib/data"), {100000000000u, 99000000000u}},
                      {QStringLiteral("/mnt/empty"), {0u, 0u}}};
    // Three disks: two in the first text with a trailing comma and space, and the third alone in
    // the second.
    vm.summary = {QStringLiteral("Intel Xeon Processor (Cascadelake)"),
                  QStringLiteral("3933 MB "),
                  QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"),
                  kVirtio + QStringLiteral(", ") + kVirtio + QStringLiteral(", "),
                  kVirtio,
                  QStringLiteral("Debian GNU/Linux")};
    // Board model and boot time are empty for this machine. Memory used is (3933 - 3438) / 3933 =
    // 12.6%, shown as 12%.
    vm.rows = {
        R("Wersja programu", "1.2.0.0"),
        R("Nazwa komputera", "build-vm"),
        R("Identyfikator", "e1f53a12a093c10943254f6b8cdef7b6"),
        R("Nazwa użytkownika", ""),
        R("Model płyty głównej", ""),
        {QStringLiteral("Zainstalowany dysk (0)"), kVirtio},
        {QStringLiteral("Zainstalowany dysk (1)"), kVirtio},
        {QStringLiteral("Zainstalowany dysk (2)"), kVirtio},
        R("Czas uruchomienia komputera", ""),
        R("Nazwa systemu", "Debian GNU/Linux"),
        R("Architektura systemu", "64-bit"),
        R("Build", "6.1.0-18-cloud-amd64"),
        R("Wersja systemu", "12"),
        R("Service pack", ""),
        R("Wersja service pack", ""),
        R("Liczba procesorów", "2"),
        R("Szybkość procesora", "2594 MHz"),
        R("Architektura procesora", "x86_64"),
        R("Identyfikator procesora", "Intel64 Family 6 Model 85 Stepping 7, GenuineIntel"),
        R("Używana pamięć", "12%"),
        R("Całkowita pamięć", "3933 MB "),
        R("Dostępna pamięć", "3438 MB "),
        R("Całkowita pamięć pliku stron", "0 MB"),
        R("Dostępna pamięć pliku stron", "0 MB"),
        R("Całkowita pamięć wirtualna", "134217728 MB"),
        R("Dostępna pamięć wirtualna", "134216704 MB"),
        R("Pojemność dysku /", "19073 MB"),
        R("Wolne miejsce na dysku /", "9536 MB"),
        R("Pojemność dysku /var/lib/data", "95367 MB"),
        R("Wolne miejsce na dysku /var/lib/data", "94413 MB"),
    };
    machines.push_back(vm);
    return machines;
}

// Compares field by field so a failure names the field and the machine.
void ExpectSameSummary(const ComputerSummary& actual, const ComputerSummary& expected, const char* machine)
{
    EXPECT_EQ(actual.CpuName, expected.CpuName) << machine;
    EXPECT_EQ(actual.RamInfo, expected.RamInfo) << machine;
    EXPECT_EQ(actual.GpuName, expected.GpuName) << machine;
    EXPECT_EQ(actual.DiskInfo1, expected.DiskInfo1) << machine;
    EXPECT_EQ(actual.DiskInfo2, expected.DiskInfo2) << machine;
    EXPECT_EQ(actual.OsName, expected.OsName) << machine;
}

// Fixed version, Polish locale and UTC, so the expected rows hold on any test host.
SystemSurvey::ReportOptions FixedOptions()
{
    return {QStringLiteral("1.2.0.0"), QLocale(QLocale::Polish, QLocale::Poland), QTimeZone::utc()};
}

} // namespace

TEST(SystemSurvey, SummaryOfEachMachine)
{
    for (const Machine& m : Machines()) {
        const FixtureSource source(QString::fromLatin1(m.name), m.facts);
        ExpectSameSummary(SystemSurvey(source).GetComputerInfo(), m.summary, m.name);
    }
}

TEST(SystemSurvey, ReportRowsOfEachMachine)
{
    for (const Machine& m : Machines()) {
        const FixtureSource source(QString::fromLatin1(m.name), m.facts);
        const ReportRows rows = SystemSurvey(source).ZbadajSystem(FixedOptions());
        // ASSERT rather than EXPECT: on a count mismatch the loop below would index past the
        // shorter list.
        ASSERT_EQ(rows.size(), m.rows.size()) << m.name;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].caption, m.rows[i].caption) << m.name << " row " << i;
            EXPECT_EQ(rows[i].value, m.rows[i].value) << m.name << " " << rows[i].caption.toStdString();
        }
    }
}

TEST(SystemSurvey, DiskModelsByNumberAndProcessorId)
{
    const Machine desktop = Machines()[1];
    const FixtureSource source(QString::fromLatin1(desktop.name), desktop.facts);
    const SystemSurvey survey(source);
    EXPECT_EQ(survey.GetDiskModel(0), QStringLiteral("Samsung SSD 980 PRO 2TB"));
    EXPECT_EQ(survey.GetDiskModel(3), QStringLiteral("WDC WD10EZEX-08W"));
    // Indices past the last disk or below zero give an empty model.
    EXPECT_TRUE(survey.GetDiskModel(4).isEmpty());
    EXPECT_TRUE(survey.GetDiskModel(-1).isEmpty());
    // EDX first, then EAX, zero-padded upper-case hex.
    EXPECT_EQ(survey.ProcessorId(), QStringLiteral("178BFBFF00A20F10"));
}

TEST(SystemSurvey, NothingReadableGivesNeutralValues)
{
    // The directory does not exist, so every file read fails; no facts are given either.
    const FixtureSource source(QStringLiteral("no-such-machine"), {});
    const SystemSurvey survey(source);
    const ComputerSummary summary = survey.GetComputerInfo();
    EXPECT_EQ(summary.RamInfo, QStringLiteral("0 MB "));
    EXPECT_TRUE(summary.CpuName.isEmpty());
    EXPECT_TRUE(summary.GpuName.isEmpty());
    EXPECT_TRUE(summary.DiskInfo1.isEmpty());
    EXPECT_TRUE(summary.OsName.isEmpty());

    const ReportRows rows = survey.ZbadajSystem(FixedOptions());
    // 24 is the fixed row set: one installed-disk row even with no disks, and no per-mount rows.
    // That is why memory use lands at index 17 and the page-file total at 20.
    ASSERT_EQ(rows.size(), 24);
    EXPECT_EQ(rows[5], R("Zainstalowany dysk (0)", ""));
    EXPECT_EQ(rows[17], R("Używana pamięć", "0%"));
    EXPECT_EQ(rows[18], R("Całkowita pamięć", "0 MB "));
    EXPECT_EQ(rows[20], R("Całkowita pamięć pliku stron", "0 MB"));
}

namespace
{

// The running system without the half-second clock measurement.
class QuickLiveSource : public SurveySource
{
public:
    // Only the clock measurement is replaced; everything else is left to SurveySource.
    double MeasureCpuMhz() const override { return 1000.0; }
};

} // namespace

TEST(SystemSurvey, ReadsTheRunningSystem)
{
    const QuickLiveSource source;
    const SystemSurvey survey(source);
    const ComputerSummary summary = survey.GetComputerInfo();
    EXPECT_TRUE(summary.RamInfo.endsWith(QStringLiteral(" MB ")));
    EXPECT_NE(summary.RamInfo, QStringLiteral("0 MB "));
    EXPECT_FALSE(summary.OsName.isEmpty());

    const ReportRows rows = survey.ZbadajSystem(FixedOptions());
    // Real hardware may add disk and mount rows, so only a lower bound on the count is checked.
    ASSERT_GE(rows.size(), 24);
    EXPECT_EQ(rows[0], R("Wersja programu", "1.2.0.0"));
    // A row that is missing is nullopt, never a value that passes a check.
    const auto value = [&](const char* caption) -> std::optional<QString> {
        for (const ReportRow& row : rows)
            if (row.caption == QString::fromUtf8(caption))
                return row.value;
        return std::nullopt;
    };
    // A caption counts as filled only if it is present and not blank after trimming.
    const auto filled = [&](const char* caption) {
        const std::optional<QString> found = value(caption);
        return found.has_value() && !found->trimmed().isEmpty();
    };
    for (const char* caption : {"Nazwa komputera", "Build", "Liczba procesorów", "Czas uruchomienia komputera"})
        EXPECT_TRUE(filled(caption)) << caption;
    // The fixed 1000.0 from QuickLiveSource must appear as a whole number.
    EXPECT_EQ(value("Szybkość procesora"), QStringLiteral("1000 MHz"));
    for (const char* caption : {"Całkowita pamięć", "Całkowita pamięć wirtualna"}) {
        ASSERT_TRUE(filled(caption)) << caption;
        // The memory total carries a trailing space, so values are trimmed before being compared
        // with a bare zero.
        EXPECT_NE(value(caption)->trimmed(), QStringLiteral("0 MB")) << caption;
    }
}
