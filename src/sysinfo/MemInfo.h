#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The kilobyte figures of /proc/meminfo.
class MemInfo
{
public:
    static MemInfo Parse(const QString& text);

    // The figure in kB, or nothing when the line is missing or unreadable.
    std::optional<quint64> Kilobytes(const QString& key) const;
    // Memory that can be handed to programs without swapping; estimated from
    // free memory and caches on kernels without MemAvailable.
    std::optional<quint64> AvailableKilobytes() const;

private:
    QHash<QString, quint64> values_;
};
