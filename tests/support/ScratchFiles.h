#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <map>
#include <ostream>
#include <sys/stat.h>

// Files of a test's scratch folder.

// What a folder holds: per relative path its mode and content (a link's
// target for a link), links not followed. Two equal snapshots mean nothing
// was added, removed, replaced or changed.
using FolderSnapshot = std::map<QString, QString>;

inline FolderSnapshot SnapshotOf(const QString& root)
{
    FolderSnapshot tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QString what = QString::number(info.st_mode, 8) + u' ';
        if (S_ISLNK(info.st_mode)) {
            what += QFileInfo(path).symLinkTarget();
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                what += QString::fromLatin1(file.readAll().toHex());
        }
        tree[base.relativeFilePath(path)] = what;
    }
    return tree;
}

// Writes a file, making its folders; executable adds the execute bits.
inline bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ExeOther);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Readable failures: a QString prints as its text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
