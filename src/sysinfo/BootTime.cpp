#include "sysinfo/BootTime.h"

#include <QDateTime>
#include <QStringList>

namespace
{

// Qt's long time formats end in a zone name ("HH:mm:ss t"); the report shows
// the time the way the desktop clock does, without it.
QString WithoutZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out.append(c);
    }
    return out.trimmed();
}

} // namespace

std::optional<qint64> BootTime::Parse(const QString& statText)
{
    const QStringList lines = statText.split(u'\n');
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("btime ")))
            continue;
        bool ok = false;
        const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
        if (ok && value > 0)
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString BootTime::Format(qint64 secondsSinceEpoch, const QLocale& locale, const QTimeZone& zone)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, zone);
    if (!when.isValid())
        return {};
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), WithoutZone(locale.timeFormat(QLocale::LongFormat)));
}
