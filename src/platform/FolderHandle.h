#pragma once

#include "platform/FileEntry.h"

#include <QByteArray>

#include <optional>

// An open folder, owned, and what is done by name relative to it. Nothing is
// followed at the name itself when it is a link. Failures leave errno set, as
// the system calls do.
class FolderHandle
{
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // A folder by its whole path, links followed: a folder trusted as it is.
    static FolderHandle OpenPath(const QByteArray& path);
    // The path, links followed; nullopt when it cannot be looked at.
    static std::optional<FileEntry> LookPath(const QByteArray& path);
    // The path's last name itself, a link not followed.
    static std::optional<FileEntry> LookPathItself(const QByteArray& path);
    // mkdir with mode 0755.
    static bool MakePath(const QByteArray& path);

    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // The folder name in this one.
    FolderHandle OpenFolder(const QByteArray& name) const;
    // mkdirat with mode 0755.
    bool MakeFolder(const QByteArray& name) const;
    std::optional<FileEntry> Look(const QByteArray& name) const;
    // openat with flags (close-on-exec added), mode 0644 for a file made;
    // the descriptor (the caller owns it) or -1.
    int OpenFile(const QByteArray& name, int flags) const;
    bool Remove(const QByteArray& name) const;
    // Within this folder, replacing to.
    bool Rename(const QByteArray& from, const QByteArray& to) const;

private:
    explicit FolderHandle(int fd) : fd_(fd) {}

    int fd_ = -1;
};
