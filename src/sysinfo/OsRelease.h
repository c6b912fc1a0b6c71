#pragma once

#include <QHash>
#include <QString>

// The fields of an os-release file (KEY=value lines, values optionally quoted
// the way a shell would).
class OsRelease
{
public:
    static OsRelease Parse(const QString& text);

    QString Value(const QString& key) const { return values_.value(key); }
    // PRETTY_NAME, else NAME, else ID.
    QString DisplayName() const;
    // VERSION_ID, else VERSION, else BUILD_ID (rolling releases have only that).
    QString VersionText() const;

private:
    QString FirstOf(std::initializer_list<const char*> keys) const;

    QHash<QString, QString> values_;
};
