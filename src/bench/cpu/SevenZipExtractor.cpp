#include "bench/cpu/SevenZipExtractor.h"

#include "common/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace
{

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

QString StoredPath(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QFile::decodeName(raw);
    return {};
}

} // namespace

QString SevenZipExtractor::TargetName(const QString& storedPath)
{
    QString path = storedPath;
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return {};
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    // Stored folders are ignored: only the file name counts.
    const QString name = parts.last();
    if (name == QStringLiteral("."))
        return {};
    return name;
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
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader)
        return 0;
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        return 0;

    // Each file goes to a temporary file beside its target and replaces the
    // target only at the end, so a damaged archive leaves no half-written
    // file and a link planted at a target's name is replaced, never followed.
    std::vector<std::unique_ptr<DataFolder::NewFile>> outputs;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN)
            return 0;
        const QString name = TargetName(StoredPath(entry));
        const bool regular = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
                             archive_entry_symlink(entry) == nullptr;
        if (name.isEmpty() || !regular) {
            if (archive_read_data_skip(reader.get()) != ARCHIVE_OK)
                return 0;
            continue;
        }
        if (outputs.empty() && !within.MakeFolders(base))
            return 0;
        auto output = std::make_unique<DataFolder::NewFile>();
        if (!output->Begin(within, base + name))
            return 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer.data(), buffer.size());
            // A CRC mismatch comes back as a warning: it counts as damage.
            if (got < 0)
                return 0;
            if (got == 0)
                break;
            if (output->File().write(buffer.data(), got) != got)
                return 0;
        }
        outputs.push_back(std::move(output));
    }
    int written = 0;
    for (auto& output : outputs)
        if (output->Commit())
            ++written;
    return written;
}
