#pragma once

#include "platform/FileHandle.h"

#include <QString>

class DataFolder;

#include <cstddef>
#include <cstdint>

// One test file, opened for direct I/O (bypassing the page cache) when the
// file system allows it, otherwise buffered.
class DataFile
{
public:
    enum class Access { Write, Read };

    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Write creates or truncates the file. With direct, a file system that
    // refuses O_DIRECT gets a buffered open instead. Links below the data
    // folder's program folder, special files and (for writing) files with a
    // second name are refused.
    bool Open(const DataFolder& folder, const QString& path, Access access, bool direct);
    void Close();
    bool IsDirect() const { return direct_; }
    // errno of the last failed call.
    int Error() const { return file_.IsOpen() ? file_.Error() : openErrno_; }
    // Why the last Open failed, naming the file.
    const QString& OpenError() const { return openError_; }

    // The whole block, or false.
    bool Write(const std::byte* data, std::size_t bytes) { return file_.Write(data, bytes); }
    // Up to bytes from the current position; 0 at the end of the file, -1 on error.
    long long Read(std::byte* data, std::size_t bytes) { return file_.Read(data, bytes); }
    // Exactly bytes at offset, or false.
    bool ReadAt(std::byte* data, std::size_t bytes, std::uint64_t offset) { return file_.ReadAt(data, bytes, offset); }
    bool Sync() { return file_.Sync(); }
    // Puts written data on the disk and drops the file's cached pages, so that
    // buffered reads come from the disk.
    void DropCache() { file_.DropCache(); }

private:
    FileHandle file_;
    bool direct_ = false;
    int openErrno_ = 0;
    QString openError_;
};
