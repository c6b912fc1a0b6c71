#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The time the computer was started, from the btime line of /proc/stat.
class BootTime
{
public:
    // Seconds since the Unix epoch; nothing when the line is missing or not a positive number.
    static std::optional<qint64> Parse(const QString& statText);
    // The locale's short date and long time (without a zone name) in that zone.
    static QString Format(qint64 secondsSinceEpoch, const QLocale& locale, const QTimeZone& zone);
};
