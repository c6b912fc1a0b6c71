/*
 * Maps the benchmark's fixed file names to paths under the data folder that DataFolder chooses,
 * measures files through that folder's own open call, and removes a run's leftovers. Every path is
 * the root plus a relative name, which lets Name strip the root back off for messages.
 * RemoveTemporaryData deletes the catalogue's files, then any hidden temporaries beside them, and
 * skips hdd/ while a measurement holds that folder's lock.
 */
#include "bench/cpu/DataFiles.h"

#include "platform/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

DataFiles::DataFiles(const QString& programFolder) : folder_(DataFolder::ForProgram(programFolder)) {}

QString DataFiles::DataFolder() const
{
    return folder_.Root();
}

QString DataFiles::Path(const QString& relative) const
{
    return DataFolder() + relative;
}

QString DataFiles::Name(const QString& path) const
{
    const QString root = DataFolder();
    // A path outside the root comes back unchanged. For example, "<root>gfx/logo3.png" becomes
    // "gfx/logo3.png".
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

qint64 DataFiles::SizeOf(const QString& path, QString* error) const
{
    const int fd = folder_.Open(path, O_RDONLY, error);
    if (fd < 0)
        return -1;
    QFile file;
    // If QFile cannot take over the descriptor, it is closed here by hand. On success,
    // AutoCloseHandle makes file close it when it goes out of scope.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return -1;
    }
    return file.size();
}

QString DataFiles::Numbered(const QString& stem, int n, const QString& suffix) const
{
    // For example, stem "gfx/logo", n 3 and suffix ".png" give "<root>gfx/logo3.png".
    return Path(stem + QString::number(n) + suffix);
}

QStringList DataFiles::TemporaryFiles() const
{
    QStringList files;
    // There are eight names for each n from 0 to 7, so 64, plus testdata1 and testdata2 in hdd/,
    // for 66 in total.
    for (int n = 0; n < 8; ++n)
        files << Primes(n) << RandomNumbers(n) << Logo(n) << GfxArchive(n) << TxtArchive(n) << TxtPrimes(n)
              << TxtRandomNumbers(n) << GfxLogo(n);
    for (int n = 1; n <= 2; ++n)
        files << HddData(n);
    return files;
}

void DataFiles::RemoveTemporaryData() const
{
    QStringList files = TemporaryFiles();
    // An hdd that holds its folder is measuring: those files are its own.
    // Held here while deleting, so that none can begin meanwhile.
    const FolderLock hdd(HddFolder());
    if (hdd.Get() == FolderLock::State::Busy)
        files.removeIf([this](const QString& file) { return file.startsWith(HddFolder()); });
    for (const QString& file : files)
        folder_.Remove(file);
    // A writer killed before its rename leaves ".<name>.<suffix>" beside the
    // file it was replacing; only such names of the catalogue's files go.
    QSet<QString> folders;
    // The set keeps each distinct folder once, with a trailing '/', so each folder is listed only
    // once.
    for (const QString& file : files)
        folders.insert(QFileInfo(file).path() + u'/');
    for (const QString& folder : folders) {
        const QStringList hidden =
            QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : hidden) {
            const QString path = folder + name;
            // The name must belong to a catalogue file in the same folder and have at least one
            // character after the second dot. For logo3.png, ".logo3.png.x" (12 characters, more
            // than 9 + 2) matches, but ".logo3.png." (11 characters) does not.
            for (const QString& file : files)
                if (QFileInfo(file).path() + u'/' == folder &&
                    name.startsWith(u'.' + QFileInfo(file).fileName() + u'.') &&
                    name.size() > QFileInfo(file).fileName().size() + 2) {
                    // Stops after the first matching file, so a hidden name is removed at most
                    // once.
                    folder_.Remove(path);
                    break;
                }
        }
    }
}
