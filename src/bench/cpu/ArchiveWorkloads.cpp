/*
 * Runs one worker's archive workloads and checks what they left behind. Each workload method
 * builds one SevenZipArchive bound to the worker's data folder and calls Pack or Unpack on it for
 * every repetition; any failure throws RunError with a Polish reason. The check methods read the
 * archive's headers through SevenZipExtractor::List. For a packed archive they compare its entries
 * with the source files on disk; for an unpacked one, with the files in the destination folder.
 * They return an empty string on success, otherwise the first mismatch.
 */
#include "bench/cpu/ArchiveWorkloads.h"

#include "archive/SevenZipArchive.h"
#include "archive/SevenZipExtractor.h"
#include "bench/cpu/DataFiles.h"
#include "common/DataFolder.h"
#include "run/RunError.h"

#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace
{

QString Quoted(const QString& name)
{
    return u'"' + name + u'"';
}

// One repetition of a worker's own archive object.
void Pack(SevenZipArchive& archive, const DataFiles& files, const QString& archiveName, const QStringList& sources)
{
    // The same object serves every repetition, so its name is set again and its file list is
    // emptied before the sources are added once more.
    archive.SetFileName(archiveName);
    archive.ClearFiles();
    for (const QString& source : sources)
        archive.AddFile(source);
    QString reason;
    // The archive is named once, by its short name.
    if (!archive.Pack(&reason))
        throw RunError(QStringLiteral("Nie można utworzyć archiwum %1. %2")
                           .arg(Quoted(files.Name(archiveName)),
                                DataFolder::WhyNotCreated(QFileInfo(archiveName).absoluteFilePath(), reason)));
}

void Unpack(SevenZipArchive& archive, const DataFiles& files, const QString& archiveName, const QString& folder)
{
    archive.SetBaseFolder(folder);
    archive.SetFileName(archiveName);
    archive.ClearFiles(); // all entries
    // A non-empty reason fails the run even when Extract counted files, and is thrown unchanged;
    // the generic message covers zero files with no reason given.
    QString reason;
    // Every file of the archive, or the test has failed.
    if (archive.Extract(&reason) == 0 || !reason.isEmpty())
        throw RunError(reason.isEmpty()
                           ? QStringLiteral("Nie rozpakowano archiwum %1.").arg(Quoted(files.Name(archiveName)))
                           : reason);
}

QString CheckPacked(const DataFiles& files, const QString& archiveName, const QStringList& sources)
{
    // One reason string serves every call; it is read only right after the call that failed.
    QString reason;
    std::vector<qint64> sizes;
    for (const QString& source : sources) {
        // All source sizes are taken first, so a missing source is reported before the archive is
        // opened.
        sizes.push_back(files.SizeOf(source, &reason));
        if (sizes.back() < 0)
            return QStringLiteral("Brak pakowanego pliku %1. %2").arg(Quoted(files.Name(source)), reason);
    }
    const auto entries = SevenZipExtractor::List(archiveName, &reason);
    if (!entries)
        return reason;
    const QString name = Quoted(files.Name(archiveName));
    // A count mismatch is reported before any name, so an archive with one extra entry is not
    // blamed for a wrong file.
    if (entries->size() != sizes.size())
        return QStringLiteral("Liczba plików w archiwum %1: %2 zamiast %3.")
            .arg(name)
            .arg(entries->size())
            .arg(sizes.size());
    // The comparison is positional: entry i must carry source i's file name and size, so txtN.7z
    // must store aN.txt first; a swapped order fails at place 1.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The folder part of the source path is dropped, since entries are named by file name
        // alone.
        const QString expected = QFileInfo(sources[static_cast<qsizetype>(i)]).fileName();
        if ((*entries)[i].name != expected || (*entries)[i].size != sizes[i])
            return QStringLiteral("Archiwum %1 nie zawiera pliku %2 (%3 B) na miejscu %4.")
                .arg(name, Quoted(expected))
                .arg(sizes[i])
                .arg(i + 1);
    }
    return {};
}

QString CheckUnpacked(const DataFiles& files, const QString& archiveName, const QString& folder)
{
    QString reason;
    const auto entries = SevenZipExtractor::List(archiveName, &reason);
    if (!entries)
        return reason;
    // An empty archive would pass the loop below vacuously, so it is refused here.
    if (entries->empty())
        return QStringLiteral("Archiwum %1 nie zawiera żadnego pliku.").arg(Quoted(files.Name(archiveName)));
    for (const SevenZipExtractor::Entry& entry : *entries) {
        // Plain concatenation with no separator added: folder must already end with one.
        const QString path = folder + entry.name;
        const qint64 size = files.SizeOf(path, &reason);
        if (size < 0)
            return QStringLiteral("Brak rozpakowanego pliku %1. %2").arg(Quoted(files.Name(path)), reason);
        if (size != entry.size)
            return QStringLiteral("Rozmiar rozpakowanego pliku %1: %2 B zamiast %3 B.")
                .arg(Quoted(files.Name(path)))
                .arg(size)
                .arg(entry.size);
    }
    return {};
}

} // namespace

void ArchiveWorkloads::PackPicture(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    // One archive object per call, bound once to the worker's own folder, serves all repetitions.
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r)
        Pack(archive, files, files.GfxArchive(n), {files.Logo(n)});
}

void ArchiveWorkloads::UnpackPicture(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r)
        Unpack(archive, files, files.GfxArchive(n), files.GfxFolder());
}

void ArchiveWorkloads::PackText(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r)
        Pack(archive, files, files.TxtArchive(n), {files.Primes(n), files.RandomNumbers(n)});
}

void ArchiveWorkloads::UnpackText(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r)
        Unpack(archive, files, files.TxtArchive(n), files.TxtFolder());
}

QString ArchiveWorkloads::CheckPackedPicture(const DataFiles& files, int n)
{
    // The same source list as PackPicture, so the check compares against exactly what was packed.
    return CheckPacked(files, files.GfxArchive(n), {files.Logo(n)});
}

QString ArchiveWorkloads::CheckUnpackedPicture(const DataFiles& files, int n)
{
    return CheckUnpacked(files, files.GfxArchive(n), files.GfxFolder());
}

QString ArchiveWorkloads::CheckPackedText(const DataFiles& files, int n)
{
    return CheckPacked(files, files.TxtArchive(n), {files.Primes(n), files.RandomNumbers(n)});
}

QString ArchiveWorkloads::CheckUnpackedText(const DataFiles& files, int n)
{
    return CheckUnpacked(files, files.TxtArchive(n), files.TxtFolder());
}
