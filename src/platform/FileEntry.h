#pragma once

#include <cstdint>

struct stat;

// What a name in a folder is, as far as the data folder's checks go.
struct FileEntry {
    enum class Kind { Folder, Regular, Link, Other };
    Kind kind = Kind::Other;
    bool writable = false;   // any write permission bit
    std::uint64_t links = 0; // the number of names of the file

    static FileEntry Of(const struct stat& info);
};
