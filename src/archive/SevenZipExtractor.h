#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DataFolder;

// Extracts 7z archives with libarchive: either every regular entry under its
// file name alone into one folder, replacing existing files, or a whole tree
// into an empty folder.
class SevenZipExtractor
{
public:
    // Creates the folder when it is missing. Entries with absolute paths,
    // ".." components, links or special types are refused. Nothing is
    // written unless the whole archive reads back cleanly (CRCs included):
    // a missing, empty, truncated or corrupt archive extracts nothing.
    // Returns the number of files written; error, when given, receives why
    // a file was not written, or why none was (in Polish, naming the file).
    // Files are written through within (no link followed below its program
    // folder); without it, below the folder's parent.
    static int Extract(const QString& archive, const QString& folder, QString* error = nullptr);
    static int Extract(const QString& archive, const QString& folder, const DataFolder& within,
                       QString* error = nullptr);

    // The regular files of an archive, in stored order, under the names
    // Extract writes them as, with their sizes. Read from the headers only.
    struct Entry {
        QString name;
        qint64 size;
    };
    // Nothing (and why, in Polish) when the archive cannot be read.
    static std::optional<std::vector<Entry>> List(const QString& archive, QString* error = nullptr);

    // Extracts the archive with its folders into folder, which should be new
    // and empty. All or nothing: any entry with an absolute path, a ".."
    // component, a link or a special type, or any damage, refuses the whole
    // archive and returns false; what was written is left for the caller to
    // remove with the folder. Files keep their executable bits.
    static bool ExtractTree(const QString& archive, const QString& folder);
    // The same, writing at most maxBytes of file data whatever the archive
    // declares: the entry that would pass it stops the extraction (false).
    // written, when given, hears the bytes written so far after each piece.
    static bool ExtractTree(const QString& archive, const QString& folder, qint64 maxBytes,
                            const std::function<void(qint64 written)>& written);

    // The sum of the sizes the archive declares for its files, read from its
    // headers alone; -1 when it cannot be listed.
    static qint64 DeclaredSize(const QString& archive);

    // The file name an entry is written under, or an empty string when the
    // entry's stored path is refused.
    static QString TargetName(const QString& storedPath);
    // The entry's path below the destination with '/' between folders, or an
    // empty string when the stored path is refused.
    static QString RelativePath(const QString& storedPath);
};
