#pragma once

#include <cstdint>

struct stat;

// What a name in a folder is, as far as the data folder's and the disk test's
// checks go.
struct FileEntry {
    enum class Kind { Folder, Regular, Link, Other };
    Kind kind = Kind::Other;
    bool writable = false;            // any write permission bit
    std::uint64_t links = 0;          // the number of names of the file
    std::uint64_t allocatedBytes = 0; // the room the file takes on its file system

    static FileEntry Of(const struct stat& info);
};
