/*
 * Reads 7z archives through libarchive in four ways. Extract flattens each plain file to its bare
 * name in one folder, writing temporary files through DataFolder and committing them only at the
 * end. List and DeclaredSize read headers only. ExtractTree rebuilds the stored folder tree in a
 * new folder under a byte budget. All of them open through OpenReader, step with NextEntry and
 * copy with CopyData, and each entry's data is read or skipped before the next header.
 */
#include "archive/SevenZipExtractor.h"

#include "common/DataFolder.h"
#include "common/PolishSystemError.h"
#include "common/WholeWrite.h"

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

struct ReaderDeleter {
    // Gives the reader to unique_ptr, so it is freed on every return path, early failures
    // included.
    void operator()(archive* reader) const { archive_read_free(reader); }
};

std::unique_ptr<archive, ReaderDeleter> OpenReader(const QString& archivePath)
{
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader)
        return nullptr;
    archive_read_support_format_7zip(reader.get());
    // Reads in 64 KiB blocks. If the open fails, the unique_ptr frees the reader and the caller
    // only sees null, so it asks Unreadable for the reason.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

bool IsPlainFile(archive_entry* entry)
{
    // Only regular files that are neither hard nor symbolic links count. Folders, links and other
    // types are skipped by Extract and List and make ExtractTree fail.
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
           archive_entry_symlink(entry) == nullptr;
}

// The bytes an extraction may still write, and who hears of each piece.
struct Budget {
    // The default means no limit. written is a total across every entry of one extraction, not a
    // per-file count.
    qint64 remaining = std::numeric_limits<qint64>::max();
    qint64 written = 0;
    std::function<void(qint64)> report;
};

enum class Copied { All, Damage, WriteFailed, OverBudget };

// Copies the entry's data to out, flushed. A CRC mismatch comes back as
// damage; a piece beyond the budget is not written. A full disk ends in a
// failed write that says why, the buffered end of the file included.
Copied CopyData(archive* reader, QFile& out, std::vector<char>& buffer, Budget& budget)
{
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer.data(), buffer.size());
        if (got < 0)
            return Copied::Damage;
        if (got == 0)
            return WholeWrite::Flush(out) ? Copied::All : Copied::WriteFailed;
        // The check comes before writing. With 100 bytes remaining and a 150-byte piece, nothing
        // of that piece is written and the result is OverBudget.
        if (got > budget.remaining)
            return Copied::OverBudget;
        if (!WholeWrite::Write(out, buffer.data(), got))
            return Copied::WriteFailed;
        // The budget shrinks only after a piece was fully written.
        budget.remaining -= got;
        budget.written += got;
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
    // ARCHIVE_WARN still yields a usable entry. Any other code is treated as damage.
    return header == ARCHIVE_OK || header == ARCHIVE_WARN ? Next::Entry : Next::Damage;
}

void Say(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString Quoted(const QString& path)
{
    // Messages show only the archive's file name, not its folder.
    return u'"' + QFileInfo(path).fileName() + u'"';
}

// Why an archive that libarchive would not open cannot be read.
QString Unreadable(const QString& archivePath)
{
    const QFileInfo info(archivePath);
    // The checks run from the most specific reason down. Anything that exists, is a file and is
    // not empty is reported as damaged.
    if (!info.exists())
        return QStringLiteral("Brak archiwum %1.").arg(Quoted(archivePath));
    if (!info.isFile())
        return QStringLiteral("%1 nie jest plikiem archiwum.").arg(Quoted(archivePath));
    if (info.size() == 0)
        return QStringLiteral("Archiwum %1 jest puste.").arg(Quoted(archivePath));
    return QStringLiteral("Archiwum %1 jest uszkodzone.").arg(Quoted(archivePath));
}

QString Damaged(const QString& archivePath)
{
    return QStringLiteral("Archiwum %1 jest uszkodzone.").arg(Quoted(archivePath));
}

QString StoredPath(archive_entry* entry)
{
    // The UTF-8 name is preferred, then the raw name decoded as a local file name. An empty result
    // makes every caller refuse the entry.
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
    // Backslashes become separators before any check, so "a\..\b" is refused just like "a/../b".
    path.replace(u'\\', u'/');
    // Absolute paths and drive-letter paths such as "C:x" give an empty result, which callers read
    // as refused.
    if (path.isEmpty() || path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return {};
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // A single ".." part refuses the whole path. "." parts are dropped, so "./a/./b" becomes
    // "a/b", while a path made only of "." parts becomes empty.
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

int SevenZipExtractor::Extract(const QString& archivePath, const QString& folder, QString* error)
{
    // Without a data folder the caller's folder is trusted as it is, up to
    // its parent, which is made when missing.
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Only the parent is created here. The folder itself is made later by MakeFolders, under a
    // DataFolder rooted at that parent.
    const QString parent = QFileInfo(base).absolutePath();
    QDir().mkpath(parent);
    return Extract(archivePath, base, DataFolder(parent), error);
}

int SevenZipExtractor::Extract(const QString& archivePath, const QString& folder, const DataFolder& within,
                               QString* error)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader) {
        Say(error, Unreadable(archivePath));
        return 0;
    }

    // Each file goes to a temporary file beside its target and replaces the
    // target only at the end, so a damaged archive leaves no half-written
    // file and a link planted at a target's name is replaced, never followed.
    std::vector<std::unique_ptr<DataFolder::NewFile>> outputs;
    QStringList names;
    // The trailing slash lets base + name join without a check at each use.
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    std::vector<char> buffer(256 * 1024);
    Budget budget;
    QString reason;
    // reason is captured by reference, so it must be set before each call. Returning 0 lets
    // callers write return notWritten(name).
    const auto notWritten = [&](const QString& name) {
        Say(error,
            QStringLiteral("Nie można zapisać pliku \"%1\" z archiwum %2. %3").arg(name, Quoted(archivePath), reason));
        return 0;
    };
    for (;;) {
        archive_entry* entry = nullptr;
        const Next next = NextEntry(reader.get(), entry);
        if (next == Next::End)
            break;
        if (next == Next::Damage) {
            Say(error, Damaged(archivePath));
            return 0;
        }
        const QString name = TargetName(StoredPath(entry));
        // Refused names and non-plain entries have their data skipped. A failed skip means the
        // archive is damaged.
        if (name.isEmpty() || !IsPlainFile(entry)) {
            if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) {
                Say(error, Damaged(archivePath));
                return 0;
            }
            continue;
        }
        // Folders are made only when the first file is about to be written, so an archive without
        // files creates nothing under base.
        if (outputs.empty() && !within.MakeFolders(base, &reason)) {
            Say(error, QStringLiteral("Nie można rozpakować archiwum %1. %2").arg(Quoted(archivePath), reason));
            return 0;
        }
        auto output = std::make_unique<DataFolder::NewFile>();
        if (!output->Begin(within, base + name, &reason)) {
            reason = DataFolder::WhyNotCreated(base + name, reason);
            return notWritten(name);
        }
        const Copied copied = CopyData(reader.get(), output->File(), buffer, budget);
        // Damage aborts everything with 0. The uncommitted outputs are dropped with the vector, so
        // no target is replaced. This budget keeps its unlimited default.
        if (copied == Copied::Damage || copied == Copied::OverBudget) {
            Say(error, Damaged(archivePath));
            return 0;
        }
        if (copied == Copied::WriteFailed) {
            reason = PolishSystemError::Of(output->File().errorString()) + u'.';
            return notWritten(name);
        }
        outputs.push_back(std::move(output));
        names.push_back(name);
    }
    // An archive without files reports this, and the loop below then has nothing to commit, so 0
    // is returned.
    if (outputs.empty())
        Say(error, QStringLiteral("Archiwum %1 nie zawiera żadnego pliku.").arg(Quoted(archivePath)));
    // The first file that could not be written says why.
    int written = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Commits run in archive order. written == i holds only while every earlier commit
        // succeeded, so only the first failure writes error. For example, success, failure,
        // failure gives 1 and names the second file.
        if (outputs[i]->Commit(&reason))
            ++written;
        else if (written == static_cast<int>(i)) {
            reason = DataFolder::WhyNotCreated(base + names[static_cast<qsizetype>(i)], reason);
            notWritten(names[static_cast<qsizetype>(i)]);
        }
    }
    return written;
}

// Returns nullopt when the archive is unreadable or damaged. Otherwise it lists each plain file
// under the same flattened name Extract would use, with its declared size or -1.
std::optional<std::vector<SevenZipExtractor::Entry>> SevenZipExtractor::List(const QString& archivePath, QString* error)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader) {
        Say(error, Unreadable(archivePath));
        return std::nullopt;
    }
    std::vector<Entry> entries;
    for (;;) {
        archive_entry* entry = nullptr;
        const Next next = NextEntry(reader.get(), entry);
        if (next == Next::End)
            return entries;
        if (next == Next::Damage) {
            Say(error, Damaged(archivePath));
            return std::nullopt;
        }
        const QString name = TargetName(StoredPath(entry));
        if (!name.isEmpty() && IsPlainFile(entry))
            entries.push_back({name, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1});
        // Headers only: the data is not decoded.
        if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) {
            Say(error, Damaged(archivePath));
            return std::nullopt;
        }
    }
}

qint64 SevenZipExtractor::DeclaredSize(const QString& archivePath)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    // Returns -1 for an unreadable or damaged archive or a negative stored size. Entries without a
    // size add nothing.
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
            // The sum saturates at the qint64 maximum instead of overflowing.
            total =
                size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
        }
    }
}

bool SevenZipExtractor::ExtractTree(const QString& archivePath, const QString& folder)
{
    // Runs with no byte limit and no progress callback.
    return ExtractTree(archivePath, folder, std::numeric_limits<qint64>::max(), {});
}

bool SevenZipExtractor::ExtractTree(const QString& archivePath, const QString& folder, qint64 maxBytes,
                                    const std::function<void(qint64 written)>& written)
{
    std::unique_ptr<archive, ReaderDeleter> reader = OpenReader(archivePath);
    if (!reader)
        return false;
    // One budget covers every file, so maxBytes caps the total written, and the callback gets that
    // running total after each piece.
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
        // Unlike Extract, a refused path fails the whole tree instead of being skipped.
        if (relative.isEmpty())
            return false;
        // A folder entry that also carries a link target is not created as a folder. It then fails
        // IsPlainFile.
        if (archive_entry_filetype(entry) == AE_IFDIR && archive_entry_symlink(entry) == nullptr) {
            if (!QDir().mkpath(base + relative))
                return false;
            continue;
        }
        if (!IsPlainFile(entry))
            return false;
        const QString target = base + relative;
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        // The folder is new and ours: a name already present means the
        // archive holds it twice or as folder and file at once.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            CopyData(reader.get(), out, buffer, budget) != Copied::All)
            return false;
        // Any execute bit in the stored mode makes the file executable for everyone. For example,
        // 0744 ends as 0755, while group and others never get write access.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        QFileDevice::Permissions permissions =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!out.setPermissions(permissions))
            return false;
        out.close();
        // A failure while closing shows only in error(), so it is checked after close.
        if (out.error() != QFileDevice::NoError)
            return false;
        any = true;
    }
    // An archive holding only folders, or nothing at all, returns false even though folders may
    // have been made.
    return any;
}
