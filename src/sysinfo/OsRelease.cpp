/*
 * Reads os-release KEY=value text into a table and picks display fields from it. Parse skips blank
 * and # lines and splits each line at its first '='. It strips shell quoting from the value
 * through Unquote. DisplayName and VersionText each return the first non-blank value from their
 * key list through FirstOf.
 */
#include "sysinfo/OsRelease.h"

#include <QStringList>

namespace
{

// Removes the quotes of a shell-quoted value and the backslash escapes inside
// double quotes.
QString Unquote(const QString& raw)
{
    const QString value = raw.trimmed();
    // Single-quoted values are taken literally, since shell single quotes allow no escapes.
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
        return value.mid(1, value.size() - 2);
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
        QString out;
        const QString inner = value.mid(1, value.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // Inside double quotes a backslash is dropped and the character after it is kept as
            // is. A lone backslash at the end stays.
            if (inner[i] == u'\\' && i + 1 < inner.size())
                ++i;
            out.append(inner[i]);
        }
        return out;
    }
    return value;
}

} // namespace

OsRelease OsRelease::Parse(const QString& text)
{
    OsRelease release;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        // A line with no '=' or with nothing before it is skipped. A repeated key keeps its last
        // value.
        if (eq <= 0)
            continue;
        release.values_.insert(trimmed.left(eq).trimmed(), Unquote(trimmed.mid(eq + 1)));
    }
    return release;
}

QString OsRelease::FirstOf(std::initializer_list<const char*> keys) const
{
    for (const char* key : keys) {
        // A key that is present but blank counts as missing, so the next key is tried.
        const QString value = values_.value(QString::fromLatin1(key)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString OsRelease::DisplayName() const
{
    return FirstOf({"PRETTY_NAME", "NAME", "ID"});
}

QString OsRelease::VersionText() const
{
    return FirstOf({"VERSION_ID", "VERSION", "BUILD_ID"});
}
