/*
 * Parses the texts of /proc/self/maps and /proc/self/status, which the caller reads and passes in,
 * so the parsing works on any given text. TotalBytes takes the highest end address of all mapping
 * lines; UsedBytes reads the VmSize line.
 */
#include "sysinfo/AddressSpace.h"

#include <QStringList>

#include <bit>

std::optional<quint64> AddressSpace::TotalBytes(const QString& mapsText)
{
    quint64 top = 0;
    const QStringList lines = mapsText.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // The legacy vsyscall page lives in the kernel's half; it says nothing about the user's.
        if (line.endsWith(QStringLiteral("[vsyscall]")))
            continue;
        // A maps line starts "start-end perms …", so the end address lies between the first dash
        // and the first space.
        const qsizetype dash = line.indexOf(u'-');
        const qsizetype space = line.indexOf(u' ');
        if (dash <= 0 || space <= dash)
            continue;
        bool ok = false;
        const quint64 end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16);
        if (ok && end > top)
            top = end;
    }
    // Nothing above half the range belongs to a user program.
    if (top == 0 || top > (quint64{1} << 63))
        return std::nullopt;
    // The check above keeps bit_ceil in range; e.g. a top of 0x7ffffffff000 rounds up to
    // 0x800000000000, 128 TiB.
    return std::bit_ceil(top);
}

std::optional<quint64> AddressSpace::UsedBytes(const QString& statusText)
{
    const QStringList lines = statusText.split(u'\n');
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("VmSize:")))
            continue;
        // "VmSize:   123456 kB" loses its key and unit here and becomes 126418944 bytes.
        QString number = line.mid(7).trimmed();
        if (number.endsWith(QStringLiteral(" kB")))
            number.chop(3);
        bool ok = false;
        const quint64 kb = number.trimmed().toULongLong(&ok);
        if (ok)
            return kb * 1024;
    }
    return std::nullopt;
}
