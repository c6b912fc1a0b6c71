/*
 * Collects the computer's description from a SurveySource, which wraps every file read, link
 * resolution and system query, so a captured machine can replace the live one. The anonymous
 * helpers turn raw texts into display strings. SystemSurvey builds two things from them: the short
 * summary in GetComputerInfo and the ordered report rows in ZbadajSystem. Disk, GPU and machine-id
 * lookups share the lazily loaded PCI id database held in pci_. Every other value is read again on
 * each call.
 */
#include "sysinfo/SystemSurvey.h"

#include "common/Md5Hex.h"
#include "sysinfo/AddressSpace.h"
#include "sysinfo/BootTime.h"
#include "sysinfo/CollapseSpaces.h"
#include "sysinfo/CpuInfo.h"
#include "sysinfo/DiskList.h"
#include "sysinfo/MemInfo.h"
#include "sysinfo/MountTable.h"
#include "sysinfo/OsRelease.h"
#include "sysinfo/SurveySource.h"

#include <QSet>

#include <cmath>

namespace
{

// Sizes given in bytes are divided by 2^20, so one "MB" here is a mebibyte.
constexpr quint64 kMegabyte = 1048576;

// Empty when the source returns no bytes for the path, which callers treat as "absent".
QString Text(const SurveySource& source, const char* path)
{
    return QString::fromUtf8(source.ReadFile(QString::fromLatin1(path)));
}

OsRelease ReadOsRelease(const SurveySource& source)
{
    // An empty /etc/os-release falls back to the vendor copy; if both are empty, Parse gets an
    // empty text.
    QString text = Text(source, "/etc/os-release");
    if (text.isEmpty())
        text = Text(source, "/usr/lib/os-release");
    return OsRelease::Parse(text);
}

// Rounds down, so 1572864 bytes gives "1 MB"; an unknown size gives "0 MB".
QString MegabytesTruncated(std::optional<quint64> bytes)
{
    return QString::number(bytes.value_or(0) / kMegabyte) + QStringLiteral(" MB");
}

QString BytesRoundedUp(std::optional<quint64> bytes)
{
    const quint64 value = bytes.value_or(0);
    // Rounds up on any remainder: 1048577 bytes gives 1 + 1 = "2 MB", while exactly 1048576 gives
    // "1 MB".
    return QString::number(value / kMegabyte + (value % kMegabyte != 0 ? 1 : 0)) + QStringLiteral(" MB");
}

bool Is64BitMachine(const QString& machine)
{
    // Covers names such as x86_64 and aarch64; s390x carries no "64" and needs its own test.
    return machine.contains(QStringLiteral("64")) || machine == u"s390x";
}

QString ProcessorIdentifier(const CpuInfo& cpu, const QString& machine)
{
    // Accepts x86_64, amd64 and four-letter names like "i686" (starts with i, ends with 86);
    // anything else, or a cpuinfo without a family, yields an empty identifier.
    const bool x86 = machine == u"x86_64" || machine == u"amd64" ||
                     (machine.size() == 4 && machine.startsWith(u'i') && machine.endsWith(QStringLiteral("86")));
    if (!x86 || cpu.family.isEmpty())
        return {};
    QString architecture = QStringLiteral("x86");
    if (Is64BitMachine(machine))
        architecture = cpu.vendorId == u"GenuineIntel" ? QStringLiteral("Intel64") : QStringLiteral("AMD64");
    return QStringLiteral("%1 Family %2 Model %3 Stepping %4, %5")
        .arg(architecture, cpu.family, cpu.model, cpu.stepping, cpu.vendorId);
}

QString BoardModel(const SurveySource& source)
{
    QStringList parts;
    for (const char* file : {"/sys/class/dmi/id/board_vendor", "/sys/class/dmi/id/board_name"}) {
        const QString part = source.ReadLine(QString::fromLatin1(file));
        if (!part.isEmpty())
            parts.append(part);
    }
    // Empty DMI files are skipped, so a missing vendor leaves just the board name with no leading
    // space.
    return CollapseSpaces(parts.join(u' '));
}

// The device behind a mount source, by its kernel name ("sda2"), following
// /dev/disk/by-* and /dev/mapper links.
QString DeviceName(const SurveySource& source, const QString& devicePath)
{
    const QString resolved = source.ResolvedPath(devicePath);
    // A source that cannot be resolved keeps its own last segment, e.g. "/dev/sda2" stays "sda2".
    const QString path = resolved.isEmpty() ? devicePath : resolved;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool IsRemovableDevice(const SurveySource& source, const QString& name)
{
    const QString node = source.ResolvedPath(QStringLiteral("/sys/class/block/") + name);
    if (node.isEmpty())
        return false;
    // A partition's medium is its parent disk's.
    const QString disk = source.Exists(node + QStringLiteral("/partition")) ? node.left(node.lastIndexOf(u'/')) : node;
    // E.g. /sys/class/block/sda2 resolves to .../sda/sda2, which has a partition file, so
    // .../sda/removable is read; only the exact text "1" counts as removable.
    return source.ReadLine(disk + QStringLiteral("/removable")) == u"1";
}

void AppendDriveRows(const SurveySource& source, ReportRows& rows)
{
    // Holds only devices that already produced rows, so a later mount of a skipped device is
    // checked afresh.
    QSet<QString> seen;
    for (const MountTable::Entry& entry : MountTable::Parse(Text(source, "/proc/mounts"))) {
        if (!MountTable::OnBlockDevice(entry))
            continue;
        const QString device = DeviceName(source, entry.source);
        // Virtual names, devices already listed and removable media produce no rows.
        if (MountTable::IsVirtualDeviceName(device) || seen.contains(device) || IsRemovableDevice(source, device))
            continue;
        quint64 total = 0, available = 0;
        // A statfs failure or a file system under 1 MB (e.g. 500000 bytes gives 0) is skipped.
        if (!source.FileSystemSpace(entry.mountPoint, total, available) || total / kMegabyte == 0)
            continue;
        // A device mounted twice (bind mounts) is one drive.
        seen.insert(device);
        // Two rows per drive, capacity then free space, both labelled with the mount point and
        // truncated to whole MB.
        rows.append({QStringLiteral("Pojemność dysku ") + entry.mountPoint, MegabytesTruncated(total)});
        rows.append({QStringLiteral("Wolne miejsce na dysku ") + entry.mountPoint, MegabytesTruncated(available)});
    }
}

} // namespace

namespace
{

const SurveySource& LiveSource()
{
    // Holds nothing but the root folder; one serves every survey.
    static const SurveySource live;
    // A function-local static is created on first call, so the default constructor's reference
    // stays valid for the rest of the program.
    return live;
}

} // namespace

SystemSurvey::SystemSurvey() : source_(LiveSource()) {}

SystemSurvey::SystemSurvey(const SurveySource& source) : source_(source) {}

// Loaded on first use and kept in the mutable pci_. An empty text is still stored, so missing
// files are not read again on later calls.
const PciIdDatabase& SystemSurvey::Pci() const
{
    if (!pci_) {
        QByteArray text = source_.ReadFile(QStringLiteral("/usr/share/misc/pci.ids"));
        if (text.isEmpty())
            text = source_.ReadFile(QStringLiteral("/usr/share/hwdata/pci.ids"));
        pci_.emplace(std::move(text));
    }
    return *pci_;
}

QString SystemSurvey::OsName() const
{
    return CollapseSpaces(ReadOsRelease(source_).DisplayName());
}

QStringList SystemSurvey::DiskModels() const
{
    QStringList models;
    // The whole-disk list is read afresh; Pci() loads its database only for the first model looked
    // up.
    for (const QString& disk : DiskList::WholeDisks(source_))
        models.append(DiskList::Model(source_, disk, Pci()));
    return models;
}

QString SystemSurvey::GetDiskModel(int n) const
{
    // The disk list is read on every call, so n indexes the current order of the disks.
    const QStringList disks = DiskList::WholeDisks(source_);
    if (n < 0 || n >= disks.size())
        return {};
    return DiskList::Model(source_, disks[n], Pci());
}

QString SystemSurvey::DiskModelHolding(const QString& path) const
{
    const QString number = source_.DeviceNumberOf(path);
    // DeviceNumberOf gives a "major:minor" text, e.g. "8:2", whose /sys/dev/block link leads to
    // the block device node.
    QString device = number.isEmpty() ? QString() : source_.ResolvedPath(QStringLiteral("/sys/dev/block/") + number);
    // Device mapper and md stack on other devices: the first one below, a
    // few levels deep at most.
    for (int level = 0; level < 8 && !device.isEmpty(); ++level) {
        const QStringList below = source_.ListDir(device + QStringLiteral("/slaves"));
        if (below.isEmpty())
            break;
        // Follows the first entry of slaves, e.g. dm-0 to sda2; the 8-level cap stops a looping
        // chain.
        device = source_.ResolvedPath(device + QStringLiteral("/slaves/") + below.first());
    }
    // A partition node's parent folder is its whole disk, so sda2 becomes sda.
    if (!device.isEmpty() && source_.Exists(device + QStringLiteral("/partition")))
        device = device.left(device.lastIndexOf(u'/'));
    const QString name = device.mid(device.lastIndexOf(u'/') + 1);
    // A removable disk is no installed one, yet the program may well run from
    // it (a USB stick), and then it is the disk measured.
    const bool disk =
        !name.isEmpty() && (DiskList::WholeDisks(source_).contains(name) ||
                            source_.ReadLine(QStringLiteral("/sys/block/%1/removable").arg(name)) == u"1");
    // No name, or a device that is neither a listed disk nor removable, falls back to disk 0,
    // which may itself be empty.
    if (!disk)
        return GetDiskModel(0);
    return DiskList::Model(source_, name, Pci());
}

QString SystemSurvey::ProcessorId() const
{
    std::uint32_t eax = 0, edx = 0;
    if (!source_.ProcessorSignature(eax, edx))
        return {};
    // EDX is written first, each as 8 zero-padded hex digits: edx 0x1F, eax 0xA give
    // "0000001F0000000A".
    return QStringLiteral("%1%2").arg(edx, 8, 16, QChar(u'0')).arg(eax, 8, 16, QChar(u'0')).toUpper();
}

QString SystemSurvey::GetMachineId() const
{
    // The three texts are joined with no separator, so an empty part adds nothing and the hash
    // changes with any of them.
    return Md5Hex(ProcessorId() + GetDiskModel(0) + source_.ReadLine(QStringLiteral("/sys/class/dmi/id/board_serial")));
}

QString SystemSurvey::GpuName() const
{
    const QString root = QStringLiteral("/sys/bus/pci/devices/");
    for (const QString& function : source_.ListDir(root)) {
        // PCI class 03: display controllers (VGA, XGA, 3D, other).
        if (!source_.ReadLine(root + function + QStringLiteral("/class")).startsWith(QStringLiteral("0x03")))
            continue;
        bool vendorOk = false, deviceOk = false;
        // Both IDs must parse as hex; one that fails to parse skips the database lookup.
        const uint vendor = source_.ReadLine(root + function + QStringLiteral("/vendor")).toUInt(&vendorOk, 16);
        const uint device = source_.ReadLine(root + function + QStringLiteral("/device")).toUInt(&deviceOk, 16);
        if (vendorOk && deviceOk) {
            const QString name = Pci().ProductName(static_cast<quint16>(vendor), static_cast<quint16>(device));
            if (!name.isEmpty())
                return name;
        }
        // Only the first display controller found is tried; named or not, the search ends there.
        break;
    }
    // No display controller the database knows (virtual machines, new cards): ask OpenGL.
    return CollapseSpaces(source_.OpenGlRenderer());
}

void SystemSurvey::FillDiskInfo(const QStringList& models, ComputerSummary& summary)
{
    // Indexes past the list give an empty model, so fewer than four disks need no checks.
    const auto model = [&](int n) { return n < models.size() ? models[n] : QString(); };
    summary.DiskInfo1 = model(0);
    if (!model(1).isEmpty())
        summary.DiskInfo1 += QStringLiteral(", ") + model(1);
    // With models A, B, C this gives DiskInfo1 "A, B, " and DiskInfo2 "C"; with A and B only,
    // DiskInfo1 is "A, B" and DiskInfo2 is empty.
    if (!model(2).isEmpty())
        summary.DiskInfo1 += QStringLiteral(", ");
    summary.DiskInfo2.clear();
    if (!model(2).isEmpty()) {
        summary.DiskInfo2 = model(2);
        if (!model(3).isEmpty())
            summary.DiskInfo2 += QStringLiteral(", ") + model(3);
    }
}

QString SystemSurvey::MegabytesRoundedUp(std::optional<quint64> kilobytes, bool trailingSpace)
{
    const quint64 kb = kilobytes.value_or(0);
    // For example, 16384001 kB is 16000 with remainder 1, which gives "16001 MB".
    const QString text = QString::number(kb / 1024 + (kb % 1024 != 0 ? 1 : 0)) + QStringLiteral(" MB");
    return trailingSpace ? text + u' ' : text;
}

// OsName, CPU, GPU, disks and total RAM; the GPU step may fall back to OpenGL.
ComputerSummary SystemSurvey::GetComputerInfo() const
{
    ComputerSummary summary;
    const MemInfo memory = MemInfo::Parse(Text(source_, "/proc/meminfo"));
    summary.OsName = OsName();
    summary.CpuName = CollapseSpaces(CpuInfo::Parse(Text(source_, "/proc/cpuinfo")).modelName);
    summary.GpuName = GpuName();
    FillDiskInfo(DiskModels(), summary);
    summary.RamInfo = MegabytesRoundedUp(memory.Kilobytes(QStringLiteral("MemTotal")), true);
    return summary;
}

ReportRows SystemSurvey::ZbadajSystem(const ReportOptions& options) const
{
    const MemInfo memory = MemInfo::Parse(Text(source_, "/proc/meminfo"));
    const CpuInfo cpu = CpuInfo::Parse(Text(source_, "/proc/cpuinfo"));
    const OsRelease release = ReadOsRelease(source_);
    const QString machine = source_.MachineType();
    // All inputs are read once up front, so every row describes a single reading.
    const QStringList disks = DiskModels();

    ReportRows rows;
    rows.append({QStringLiteral("Wersja programu"), options.programVersion});
    rows.append({QStringLiteral("Nazwa komputera"), source_.ReadLine(QStringLiteral("/proc/sys/kernel/hostname"))});
    rows.append({QStringLiteral("Identyfikator"), GetMachineId()});
    rows.append({QStringLiteral("Nazwa użytkownika"), source_.UserName()});
    rows.append({QStringLiteral("Model płyty głównej"), BoardModel(source_)});
    // QStringList::value gives an empty string past the end, so disk 0's row is always present and
    // disks 1 to 3 appear only when known.
    rows.append({QStringLiteral("Zainstalowany dysk (0)"), disks.value(0)});
    for (int n = 1; n <= 3; ++n)
        if (!disks.value(n).isEmpty())
            rows.append({QStringLiteral("Zainstalowany dysk (%1)").arg(n), disks.value(n)});

    const auto boot = BootTime::Parse(Text(source_, "/proc/stat"));
    // A stat text without a usable boot time leaves the row empty.
    rows.append({QStringLiteral("Czas uruchomienia komputera"),
                 boot ? BootTime::Format(*boot, options.locale, options.zone) : QString()});
    rows.append({QStringLiteral("Nazwa systemu"), CollapseSpaces(release.DisplayName())});
    rows.append({QStringLiteral("Architektura systemu"),
                 machine.isEmpty() ? QString()
                                   : (Is64BitMachine(machine) ? QStringLiteral("64-bit") : QStringLiteral("32-bit"))});
    rows.append(
        {QStringLiteral("Build"), CollapseSpaces(source_.ReadLine(QStringLiteral("/proc/sys/kernel/osrelease")))});
    rows.append({QStringLiteral("Wersja systemu"), CollapseSpaces(release.VersionText())});
    // Linux distributions ship no service packs.
    rows.append({QStringLiteral("Service pack"), QString()});
    rows.append({QStringLiteral("Wersja service pack"), QString()});
    rows.append({QStringLiteral("Liczba procesorów"),
                 cpu.processorCount > 0 ? QString::number(cpu.processorCount) : QString()});
    // Blocking measurement; a non-positive result leaves the speed row empty, otherwise it is
    // rounded up, e.g. 2399.2 gives "2400 MHz".
    const double mhz = source_.MeasureCpuMhz();
    rows.append({QStringLiteral("Szybkość procesora"),
                 mhz > 0 ? QString::number(static_cast<qint64>(std::ceil(mhz))) + QStringLiteral(" MHz") : QString()});
    rows.append({QStringLiteral("Architektura procesora"), machine});
    rows.append({QStringLiteral("Identyfikator procesora"), ProcessorIdentifier(cpu, machine)});

    const auto total = memory.Kilobytes(QStringLiteral("MemTotal"));
    const auto available = memory.AvailableKilobytes();
    quint64 load = 0;
    // The min keeps the subtraction from wrapping when available exceeds total. E.g. total 8000,
    // available 2000 gives 6000 * 100 / 8000 = 75%; an unknown value gives 0%.
    if (total && *total > 0 && available)
        load = (*total - std::min(*available, *total)) * 100 / *total;
    rows.append({QStringLiteral("Używana pamięć"), QString::number(load) + u'%'});
    rows.append({QStringLiteral("Całkowita pamięć"), MegabytesRoundedUp(total, true)});
    rows.append({QStringLiteral("Dostępna pamięć"), MegabytesRoundedUp(available, true)});
    rows.append({QStringLiteral("Całkowita pamięć pliku stron"),
                 MegabytesRoundedUp(memory.Kilobytes(QStringLiteral("SwapTotal")), false)});
    rows.append({QStringLiteral("Dostępna pamięć pliku stron"),
                 MegabytesRoundedUp(memory.Kilobytes(QStringLiteral("SwapFree")), false)});
    const auto space = AddressSpace::TotalBytes(Text(source_, "/proc/self/maps"));
    const auto used = AddressSpace::UsedBytes(Text(source_, "/proc/self/status"));
    std::optional<quint64> free;
    if (space)
        free = *space - std::min(*space, used.value_or(0));
    rows.append({QStringLiteral("Całkowita pamięć wirtualna"), BytesRoundedUp(space)});
    rows.append({QStringLiteral("Dostępna pamięć wirtualna"), BytesRoundedUp(free)});

    // Drive rows come last, in mount-table order.
    AppendDriveRows(source_, rows);
    return rows;
}
