/*
 * Turns /proc/meminfo text into a table of kilobyte figures and answers lookups from it. Parse
 * keeps each "Key: number [kB]" line whose number reads as an unsigned integer. Kilobytes looks a
 * key up, and AvailableKilobytes builds its estimate on it.
 */
#include "sysinfo/MemInfo.h"

#include <QStringList>

MemInfo MemInfo::Parse(const QString& text)
{
    MemInfo info;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // A line without a colon, or one that starts with a colon, has no key and is skipped.
        if (colon <= 0)
            continue;
        QString number = line.mid(colon + 1).trimmed();
        if (number.endsWith(QStringLiteral(" kB")))
            number.chop(3);
        bool ok = false;
        const quint64 value = number.trimmed().toULongLong(&ok);
        // A repeated key keeps its last value, because insert replaces the earlier one.
        if (ok)
            info.values_.insert(line.left(colon).trimmed(), value);
    }
    return info;
}

std::optional<quint64> MemInfo::Kilobytes(const QString& key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<quint64> MemInfo::AvailableKilobytes() const
{
    if (auto available = Kilobytes(QStringLiteral("MemAvailable")))
        return available;
    const auto free = Kilobytes(QStringLiteral("MemFree"));
    if (!free)
        return std::nullopt;
    // Example: MemFree 100, Buffers 20 and no Cached line give 120.
    return *free + Kilobytes(QStringLiteral("Buffers")).value_or(0) + Kilobytes(QStringLiteral("Cached")).value_or(0);
}
