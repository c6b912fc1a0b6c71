#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The size of the file system that holds a path, and the room an ordinary
// user may still write there.
struct FileSystemSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0; // for an unprivileged writer

    // nullopt when the path cannot be looked at.
    static std::optional<FileSystemSpace> Of(const QString& path);
};
