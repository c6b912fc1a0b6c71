/*
 * Lists the installed disks and names their models, reading sysfs and the udev database only
 * through SurveySource. WholeDisks drops virtual, partition and removable entries under /sys/block
 * and sorts the rest with NaturalLess, which compares digit runs by value. Model tries udev's
 * recorded model, then the sysfs model files, then the PCI ids of the controller, looked up in
 * PciIdDatabase. Each later source is tried only when the earlier ones gave empty text.
 */
#include "sysinfo/DiskList.h"

#include "sysinfo/CollapseSpaces.h"
#include "sysinfo/MountTable.h"
#include "sysinfo/PciIdDatabase.h"
#include "sysinfo/SurveySource.h"

#include <QRegularExpression>

#include <algorithm>

namespace
{

QString Tidy(const QString& text)
{
    // Trimming first removes the edge spaces entirely, and CollapseSpaces then turns each inner
    // run into one space.
    return CollapseSpaces(text.trimmed());
}

// udev escapes unsafe bytes of ID_MODEL_ENC as \xNN.
QString DecodeUdev(const QString& encoded)
{
    QByteArray out;
    const QByteArray bytes = encoded.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An escape needs four bytes, so i + 3 must still be inside the array; e.g. "WDC\x20WD10"
        // decodes to "WDC WD10".
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            // When the two characters are not hex, the backslash is copied as an ordinary byte.
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                // Skips the 'x' and the first hex digit; the loop's ++i passes the second.
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    // Decoding works on UTF-8 bytes, so escaped bytes of a multibyte character rejoin into that
    // character here.
    return QString::fromUtf8(out);
}

QString UdevModel(const SurveySource& source, const QString& name)
{
    // The dev file holds the device's "major:minor" numbers, and udev's record for the block
    // device is named with a 'b' before them.
    const QString dev = source.ReadLine(QStringLiteral("/sys/block/%1/dev").arg(name));
    if (dev.isEmpty())
        return {};
    const QStringList lines =
        QString::fromUtf8(source.ReadFile(QStringLiteral("/run/udev/data/b%1").arg(dev))).split(u'\n');
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("E:ID_MODEL_ENC=")))
            return Tidy(DecodeUdev(line.mid(15)));
    return {};
}

// The deepest PCI function on the device's path, e.g. the virtio controller of
// /sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda.
QString PciFunctionOf(const QString& devicePath)
{
    static const QRegularExpression address(QStringLiteral("^[0-9a-fA-F]{4}:[0-9a-fA-F]{2}:[0-9a-fA-F]{2}\\.[0-7]$"));
    const QStringList parts = devicePath.split(u'/');
    // Searching from the last segment back picks the function nearest the disk when PCI bridges
    // nest; the path is cut just after it.
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        if (address.match(parts[i]).hasMatch())
            return parts.mid(0, i + 1).join(u'/');
    return {};
}

quint16 ReadId(const SurveySource& source, const QString& path, bool& ok)
{
    const QString text = source.ReadLine(path);
    const uint value = text.toUInt(&ok, 16);
    // A value above 0xFFFF fails instead of being cut short by the cast.
    ok = ok && value <= 0xFFFF;
    return static_cast<quint16>(value);
}

// Compares runs of digits by value and runs of letters by length first.
int CompareRuns(const QString& a, const QString& b)
{
    // Each step takes the next run of digits or of non-digits from each string and compares the
    // two runs.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a[ei].isDigit() == digitA)
            ++ei;
        while (ej < b.size() && b[ej].isDigit() == digitB)
            ++ej;
        const QString runA = a.mid(i, ei - i), runB = b.mid(j, ej - j);
        // A digit run sorts before a letter run.
        if (digitA != digitB)
            return digitA ? -1 : 1;
        if (digitA) {
            // Digits compare by value, so "nvme2n1" and "nvme10n1" reach runs 2 and 10 and the
            // first sorts first.
            const qulonglong va = runA.toULongLong(), vb = runB.toULongLong();
            if (va != vb)
                return va < vb ? -1 : 1;
        } else if (runA.size() != runB.size() && runA.front() == runB.front()) {
            // sdz before sdaa, as the kernel hands them out.
            return runA.size() < runB.size() ? -1 : 1;
        } else if (const int c = runA.compare(runB); c != 0) {
            return c;
        }
        i = ei;
        j = ej;
    }
    // When one string runs out, the shorter remainder sorts first: "sda" comes before "sda1".
    return (a.size() - i) < (b.size() - j) ? -1 : ((a.size() - i) > (b.size() - j) ? 1 : 0);
}

} // namespace

bool DiskList::NaturalLess(const QString& a, const QString& b)
{
    const int c = CompareRuns(a, b);
    // Names that tie on runs, such as "sd01" and "sd1", fall back to plain comparison, so distinct
    // names are never equal for the sort.
    return c != 0 ? c < 0 : a < b;
}

QStringList DiskList::WholeDisks(const SurveySource& source)
{
    QStringList disks;
    for (const QString& name : source.ListDir(QStringLiteral("/sys/block"))) {
        if (MountTable::IsVirtualDeviceName(name))
            continue;
        const QString base = QStringLiteral("/sys/block/") + name;
        // Device mapper, md and the like are built from other disks, not installed ones. NVMe
        // namespaces under native multipath also hang below /devices/virtual, yet are real disks.
        const QString path = source.ResolvedPath(base);
        // The resolved link shows where the device sits in the device tree.
        if (path.contains(QStringLiteral("/devices/virtual/")) && !path.contains(QStringLiteral("/nvme-subsystem/")))
            continue;
        // Only partitions have a partition file.
        if (source.Exists(base + QStringLiteral("/partition")))
            continue;
        // Removable media reports "1" here.
        if (source.ReadLine(base + QStringLiteral("/removable")) == u"1")
            continue;
        disks.append(name);
    }
    std::sort(disks.begin(), disks.end(), NaturalLess);
    return disks;
}

QString DiskList::Model(const SurveySource& source, const QString& name, const PciIdDatabase& pci)
{
    // Each step returns the first non-empty model it finds.
    if (QString model = UdevModel(source, name); !model.isEmpty())
        return model;

    const QString block = QStringLiteral("/sys/block/") + name;
    if (QString model = Tidy(source.ReadLine(block + QStringLiteral("/device/model"))); !model.isEmpty())
        return model;
    // An NVMe namespace sits below its controller, or below its subsystem under
    // native multipath; either one keeps the model.
    const QString blockPath = source.ResolvedPath(block);
    if (!blockPath.isEmpty()) {
        // Drops the last path segment, the block device's own directory, so the model file is read
        // from the directory that holds it.
        const QString parent = blockPath.left(blockPath.lastIndexOf(u'/'));
        if (QString model = Tidy(source.ReadLine(parent + QStringLiteral("/model"))); !model.isEmpty())
            return model;
    }

    // When the path did not resolve, PciFunctionOf gets empty text and finds no function either.
    const QString function = PciFunctionOf(blockPath);
    if (function.isEmpty())
        return {};
    bool vendorOk = false, deviceOk = false;
    const quint16 vendor = ReadId(source, function + QStringLiteral("/vendor"), vendorOk);
    const quint16 product = ReadId(source, function + QStringLiteral("/device"), deviceOk);
    // The lookup needs both ids; without either there is no model.
    if (!vendorOk || !deviceOk)
        return {};
    return pci.ProductName(vendor, product);
}
