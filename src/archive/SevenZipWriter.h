#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// Writes a standard 7z archive: LZMA (7-Zip's own LZMA encoder, level 9, an
// 8-byte dictionary), not solid, one folder per file, each file's CRC in the
// substreams info, entries named by file name alone.
class SevenZipWriter
{
public:
    // "d" = 3: 2^3 bytes.
    static constexpr quint32 kDictionarySize = 8;

    struct Entry {
        QString storedName; // path inside the archive, '/' between folders
        QString path;       // the file on disk
    };

    // Writes an archive of the files to out, which must be empty and
    // seekable. Files that do not exist or are not regular files are left
    // out; with none left nothing is written. Returns false when reading,
    // encoding or writing fails; out then holds no usable archive.
    // Entries are named by file name alone.
    static bool Write(QIODevice& out, const QStringList& files);
    // The same with the stored names given and a dictionary of the caller's
    // choice; the Unix mode bits are stored with each file.
    static bool Write(QIODevice& out, const std::vector<Entry>& entries, quint32 dictionarySize);
};
