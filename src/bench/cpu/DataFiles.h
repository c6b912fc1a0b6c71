#pragma once

#include "common/DataFolder.h"

#include <QString>
#include <QStringList>

// The test data files in the data folder (DataFolder: inside the program
// folder, or the user's cache folder when that one is read-only). Every path
// is built anew at each use.
class DataFiles
{
public:
    // Files in the running program's data folder, chosen again for every path.
    DataFiles() = default;
    // Files in the data folder of the program in programFolder (with or
    // without a trailing '/'), for tests and benchmarks.
    explicit DataFiles(const QString& programFolder);

    // Where the files are, and the way they are written and removed.
    const ::DataFolder& Folder() const { return folder_; }

    // The data folder, "<base>data/", with a trailing '/'.
    QString DataFolder() const;
    QString Path(const QString& relative) const;
    // A path's name below the data folder, as messages show it: "gfx/logo3.png".
    QString Name(const QString& path) const;
    // The size of a regular file below the data folder, reached without
    // following a link; -1, and why in error, when there is none.
    qint64 SizeOf(const QString& path, QString* error = nullptr) const;

    QString Logo(int n) const { return Numbered(QStringLiteral("logo"), n, QStringLiteral(".png")); }
    QString GfxArchive(int n) const { return Numbered(QStringLiteral("gfx"), n, QStringLiteral(".7z")); }
    QString TxtArchive(int n) const { return Numbered(QStringLiteral("txt"), n, QStringLiteral(".7z")); }
    QString Primes(int n) const { return Numbered(QStringLiteral("a"), n, QStringLiteral(".txt")); }
    QString RandomNumbers(int n) const { return Numbered(QStringLiteral("b"), n, QStringLiteral(".txt")); }
    QString GfxFolder() const { return Path(QStringLiteral("gfx/")); }
    QString TxtFolder() const { return Path(QStringLiteral("txt/")); }
    QString HddFolder() const { return Path(QStringLiteral("hdd/")); }
    QString GfxLogo(int n) const { return Numbered(QStringLiteral("gfx/logo"), n, QStringLiteral(".png")); }
    QString TxtPrimes(int n) const { return Numbered(QStringLiteral("txt/a"), n, QStringLiteral(".txt")); }
    QString TxtRandomNumbers(int n) const { return Numbered(QStringLiteral("txt/b"), n, QStringLiteral(".txt")); }
    QString HddData(int n) const { return Numbered(QStringLiteral("hdd/testdata"), n, QStringLiteral(".dat")); }

    // The 66 files of a run in the order they are deleted.
    QStringList TemporaryFiles() const;
    // Deletes them, and the unfinished temporaries of an interrupted write
    // beside them. A file that is missing, read-only, reached through a link
    // or cannot be deleted is left in place and the rest go on; nothing is
    // reported. Folders stay. hdd/'s files stay while an hdd measures there.
    void RemoveTemporaryData() const;

private:
    QString Numbered(const QString& stem, int n, const QString& suffix) const;

    ::DataFolder folder_;
};
