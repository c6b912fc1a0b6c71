#pragma once

#include <QString>

class DataFolder;

// Extracts 7z archives with libarchive: every regular entry under its file
// name alone into one folder, replacing existing files.
class SevenZipExtractor
{
public:
    // Creates the folder when it is missing. Entries with absolute paths,
    // ".." components, links or special types are refused. Nothing is
    // written unless the whole archive reads back cleanly (CRCs included):
    // a missing, empty, truncated or corrupt archive extracts nothing.
    // Returns the number of files written.
    // Files are written through within (no link followed below its program
    // folder); without it, below the folder's parent.
    static int Extract(const QString& archive, const QString& folder);
    static int Extract(const QString& archive, const QString& folder, const DataFolder& within);

    // The file name an entry is written under, or an empty string when the
    // entry's stored path is refused.
    static QString TargetName(const QString& storedPath);
};
