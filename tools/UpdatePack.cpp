// Makes the update archive of an installed program folder: every file below
// the folder under its path relative to it, with the program's own 7z writer.
#include "archive/SevenZipWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Large enough for the biggest program file, small enough to pack on a
// modest machine (the encoder needs about ten times this).
constexpr quint32 kDictionarySize = 16u << 20;

// What belongs to the user of an installed folder, never to a release:
// installed over the user's folder it would replace the user's own.
bool UsersOwn(const QString& relative)
{
    return relative == QLatin1String("kestrova.ini") || relative == QLatin1String("kestrova.7z") ||
           relative == QLatin1String("data") || relative.startsWith(QLatin1String("data/"));
}

int Fail(const QString& text)
{
    std::fprintf(stderr, "kestrova-pack: %s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("Usage: kestrova-pack PROGRAM_FOLDER ARCHIVE\n"
                   "Packs every file below PROGRAM_FOLDER into the 7z archive ARCHIVE and prints\n"
                   "its size and SHA-256. The user's own kestrova.ini, kestrova.7z and data/ are\n"
                   "left out.\n",
                   stderr);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const QString archive = QFileInfo(args.at(2)).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return Fail(QStringLiteral("%1 is not a folder").arg(folder));

    std::vector<SevenZipWriter::Entry> entries;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = base.relativeFilePath(info.filePath());
        if (info.absoluteFilePath() == archive)
            continue;
        if (UsersOwn(relative)) {
            std::fprintf(stderr, "kestrova-pack: left out %s\n", relative.toLocal8Bit().constData());
            continue;
        }
        // The tool refuses links, so a program folder with one cannot ship.
        if (info.isSymLink())
            return Fail(QStringLiteral("%1 is a link").arg(info.filePath()));
        if (info.isFile())
            entries.push_back({relative, info.filePath()});
        else if (!info.isDir())
            return Fail(QStringLiteral("%1 is not a file").arg(info.filePath()));
    }
    if (entries.empty())
        return Fail(QStringLiteral("%1 holds no files").arg(folder));
    std::sort(entries.begin(), entries.end(), [](const SevenZipWriter::Entry& a, const SevenZipWriter::Entry& b) {
        return a.storedName < b.storedName;
    });

    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly) || !SevenZipWriter::Write(out, entries, kDictionarySize) || !out.commit())
        return Fail(QStringLiteral("cannot write %1").arg(archive));

    QFile written(archive);
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!written.open(QIODevice::ReadOnly) || !sha.addData(&written))
        return Fail(QStringLiteral("cannot read %1 back").arg(archive));
    std::printf("%s\nfiles: %zu\nsize: %lld bytes\nsha256: %s\n", archive.toLocal8Bit().constData(), entries.size(),
                static_cast<long long>(written.size()), sha.result().toHex().constData());
    return 0;
}
