#pragma once

#include "common/DataFolder.h"

#include <QString>
#include <QStringList>

#include <optional>

// A 7z archive object of one worker: an archive name, a list of files to
// pack and a folder to extract into. Packing writes the archive anew with
// LZMA (SevenZipWriter); extraction uses libarchive (SevenZipExtractor).
class SevenZipArchive
{
public:
    void SetFileName(const QString& archive) { fileName_ = archive; }
    void ClearFiles() { files_.clear(); }
    void AddFile(const QString& path) { files_.append(path); }
    const QStringList& Files() const { return files_; }
    void SetBaseFolder(const QString& folder) { baseFolder_ = folder; }
    // The archive and the extracted files are written without following a
    // link below this folder's program folder. Without one, only links
    // below the archive's (or the base folder's) own folder are refused.
    void SetDataFolder(const DataFolder& folder) { dataFolder_ = folder; }

    // Writes the archive anew from the listed files that exist; with none,
    // an empty (0-byte) file. The old archive is replaced only by a complete
    // new one. Returns false when the archive cannot be written, and why in
    // error when given.
    bool Pack(QString* error = nullptr) const;
    // Extracts every entry into the base folder, without stored folders,
    // overwriting, creating the folder. Returns the number of files written;
    // error receives why one was not, or why none was.
    int Extract(QString* error = nullptr) const;

private:
    QString fileName_;
    QStringList files_;
    QString baseFolder_;
    std::optional<DataFolder> dataFolder_;
};
