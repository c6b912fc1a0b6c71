#pragma once

#include "platform/FileEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// An open file descriptor, owned: transfers that go on after a signal
// interrupts them, and the errno of the last one that failed.
class FileHandle
{
public:
    FileHandle() = default;
    // Takes fd over (-1: none).
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Closes the file held, then holds fd.
    void Reset(int fd = -1);
    // Gives the descriptor up to the caller, who closes it.
    int Release();
    // errno of the last failed call.
    int Error() const { return error_; }

    // What the open file is; nullopt when it cannot be looked at.
    std::optional<FileEntry> Look();
    // Clears O_NONBLOCK.
    bool SetBlocking();
    bool Truncate();

    // The whole block, or false (a write that stops short without an error
    // counts as ENOSPC: the disk is full).
    bool Write(const std::byte* data, std::size_t bytes);
    // Up to bytes from the current position; 0 at the end of the file, -1 on error.
    long long Read(std::byte* data, std::size_t bytes);
    // Exactly bytes at offset, or false (EIO when the file ends early).
    bool ReadAt(std::byte* data, std::size_t bytes, std::uint64_t offset);
    // fdatasync.
    bool Sync();
    // Puts written data on the disk and drops the file's cached pages.
    void DropCache();

private:
    int fd_ = -1;
    int error_ = 0;
};
