/*
 * Reads 7z archives with libarchive in two ways. Extract flattens an archive into one folder: each
 * plain file entry streams into a DataFolder::NewFile, and nothing is committed until every entry
 * has been read, so a damaged archive commits nothing. ExtractTree rebuilds the stored folder
 * tree, writing each file directly and stopping at the first problem; a Budget shares a byte limit
 * and a progress callback across entries. DeclaredSize adds up header sizes without unpacking.
 * RelativePath and TargetName turn stored names into relative ones, rejecting absolute paths,
 * drive letters and ".." parts.
 */
#include "bench/cpu/SevenZipExtractor.h"

#include "common/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Frees the reader on every return path, including the early failures after it is opened.
struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

std::unique_ptr<archive, ReaderDeleter> OpenReader(const QString& archivePath)
{
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader)
        return nullptr;
    archive_read_support_format_7zip(reader.get());
    // Reads in 64 KiB blocks with only the 7z format enabled. On failure the deleter frees the
    // reader as null is returned.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

bool IsPlainFile(archive_entry* entry)
{
    // Counts only regular files that are neither hard links nor symlinks. Extract skips other
    // entries, while ExtractTree rejects them.
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
           archive_entry_symlink(entry) == nullptr;
}

// The bytes an extraction may still write, and who hears of each piece.
struct Budget {
    // The default is effectively unlimited, so Extract never hits the limit.
    qint64 remaining = std::numeric_limits<qint64>::max();
    qint64 written = 0;
    std::function<void(qint64)> report;
};

// Copies the entry's data to out; false on damage (a CRC mismatch comes back
// as an error), a failed write or a piece beyond the budget, which is not
// written.
bool CopyData(archive* reader, QFile& out, std::vector<char>& buffer, Budget& budget)
{
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer.data(), buffer.size());
        // A piece larger than what remains is refused before any of it is written. For example,
        // with 100 bytes remaining and 300 read, the call returns false and writes nothing of that
        // piece.
        if (got < 0 || got > budget.remaining)
            return false;
        if (got == 0)
            return true;
        if (out.write(buffer.data(), got) != got)
            return false;
        budget.remaining -= got;
        budget.written += got;
        // The callback receives the running total across all entries, not the size of this piece.
        if (budget.report)
            budget.report(budget.written);
    }
}

enum class Next { Entry, End, Damage };

Next NextEntry(archive* reader, archive_entry*& entry)
{
    const int header = archive_read_next_header(reader, &entry);
    if (header == ARCHIVE_EOF)
        return Next::End;
    // ARCHIVE_WARN still yields a usable entry; any other status counts as damage.
    return header == ARCHIVE_OK || header == ARCHIVE_WARN ? Next::Entry : Next::Damage;
}

QString StoredPath(archive_entry* entry)
{
    // The UTF-8 name is preferred, then the raw name decoded by the local file name encoding, and
    // an empty string when there is neither.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QFile::decodeName(raw);
    return {};
}

} // namespace

QString SevenZipExtractor::RelativePath(const QString& storedPath)
{
    QString path = storedPath;
    path.replace(u'\\', u'/');
    // Backslashes are turned into slashes first, so "C:\x\a.txt" is rejected by the drive letter
    // test and "\etc\x" by the leading slash.
    if (path.isEmpty() || path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return {};
    // "a//b" becomes a and b, "./a/./b" gives "a/b", "a/../b" is rejected whole, and a lone "."
    // joins to an empty string.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return {};
    parts.removeAll(QStringLiteral("."));
    return parts.join(u'/');
}

QString SevenZipExtractor::TargetName(const QString& storedPath)
{
    // Stored folders are ignored: only the file name counts.
    return RelativePath(storedPath).section(u'/', -1);
}

int SevenZipExtractor::Extract(const QString& archivePath, const QString& folder)
{
    // Without a data folder the caller's folder is trusted as it is, up to
    // its parent, which is made when missing.
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString parent = QFileInfo(base).absolutePath();
    QDir().mkpath(parent);
    return Extract(archivePath, base, DataFolder(parent));
}

int SevenZipExtractor::Extract(const QString& archivePath, const QString& folder, const DataFolder& within)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader)
        return 0;

    // Each file goes to a temporary file beside its target and replaces the
    // target only at the end, so a damaged archive leaves no half-written
    // file and a link planted at a target's name is replaced, never followed.
    std::vector<std::unique_ptr<DataFolder::NewFile>> outputs;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    // One 256 KiB buffer is reused for every entry.
    std::vector<char> buffer(256 * 1024);
    Budget budget;
    for (;;) {
        archive_entry* entry = nullptr;
        const Next next = NextEntry(reader.get(), entry);
        if (next == Next::End)
            break;
        if (next == Next::Damage)
            return 0;
        const QString name = TargetName(StoredPath(entry));
        // Entries without a usable name and anything that is not a plain file are skipped together
        // with their data.
        if (name.isEmpty() || !IsPlainFile(entry)) {
            if (archive_read_data_skip(reader.get()) != ARCHIVE_OK)
                return 0;
            continue;
        }
        // The target folder is made only when the first plain file appears, so an archive without
        // plain files creates nothing.
        if (outputs.empty() && !within.MakeFolders(base))
            return 0;
        auto output = std::make_unique<DataFolder::NewFile>();
        if (!output->Begin(within, base + name))
            return 0;
        if (!CopyData(reader.get(), output->File(), buffer, budget))
            return 0;
        outputs.push_back(std::move(output));
    }
    // Commits run only after the whole archive has been read. A Commit that fails is not counted,
    // so the result can be lower than the number of files read.
    int written = 0;
    for (auto& output : outputs)
        if (output->Commit())
            ++written;
    return written;
}

qint64 SevenZipExtractor::DeclaredSize(const QString& archivePath)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader)
        return -1;
    qint64 total = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const Next next = NextEntry(reader.get(), entry);
        if (next == Next::End)
            return total;
        if (next == Next::Damage)
            return -1;
        // Entries are listed without their data being unpacked.
        if (archive_entry_size_is_set(entry)) {
            const qint64 size = archive_entry_size(entry);
            if (size < 0)
                return -1;
            // The sum saturates instead of overflowing. For example, with total at max - 10, a
            // size of 20 gives max.
            total =
                size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
        }
    }
}

bool SevenZipExtractor::ExtractTree(const QString& archivePath, const QString& folder)
{
    // Unlimited bytes and no progress callback.
    return ExtractTree(archivePath, folder, std::numeric_limits<qint64>::max(), {});
}

bool SevenZipExtractor::ExtractTree(const QString& archivePath, const QString& folder, qint64 maxBytes,
                                    const std::function<void(qint64 written)>& written)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader)
        return false;
    // One budget covers all entries, so maxBytes limits the whole extraction, not each file.
    Budget budget{maxBytes, 0, written};
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QDir().mkpath(base))
        return false;
    std::vector<char> buffer(256 * 1024);
    bool any = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const Next next = NextEntry(reader.get(), entry);
        if (next == Next::End)
            break;
        if (next == Next::Damage)
            return false;
        const QString relative = RelativePath(StoredPath(entry));
        // Unlike Extract, a single unusable name fails the whole extraction.
        if (relative.isEmpty())
            return false;
        // Folder entries are created even when they are empty. A folder entry that is also a
        // symlink falls through to IsPlainFile and fails there.
        if (archive_entry_filetype(entry) == AE_IFDIR && archive_entry_symlink(entry) == nullptr) {
            if (!QDir().mkpath(base + relative))
                return false;
            continue;
        }
        if (!IsPlainFile(entry))
            return false;
        const QString target = base + relative;
        // Parent folders are made here, for files whose folder entry comes later or not at all.
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        // The folder is new and ours: a name already present means the
        // archive holds it twice or as folder and file at once.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !CopyData(reader.get(), out, buffer, budget))
            return false;
        // Any execute bit in the stored mode gives execute to owner, group and others, otherwise
        // the mode is 0644. For example, a stored 0754 becomes 0755.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        QFileDevice::Permissions permissions =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!out.setPermissions(permissions))
            return false;
        out.close();
        // Closing flushes what is still buffered, so a late write error shows up here.
        if (out.error() != QFileDevice::NoError)
            return false;
        any = true;
    }
    // True only when at least one file was written, so an archive holding only folders returns
    // false.
    return any;
}
