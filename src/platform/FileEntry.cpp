#include "platform/FileEntry.h"

#include <sys/stat.h>

FileEntry FileEntry::Of(const struct stat& info)
{
    FileEntry entry;
    if (S_ISDIR(info.st_mode))
        entry.kind = Kind::Folder;
    else if (S_ISREG(info.st_mode))
        entry.kind = Kind::Regular;
    else if (S_ISLNK(info.st_mode))
        entry.kind = Kind::Link;
    entry.writable = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    entry.links = static_cast<std::uint64_t>(info.st_nlink);
    entry.allocatedBytes = static_cast<std::uint64_t>(info.st_blocks) * 512u; // st_blocks counts 512-byte units
    return entry;
}
