#pragma once

#include <QString>

#include <optional>

// The program's own virtual address space: how large it can be and how much is
// in use, from /proc/self/maps and /proc/self/status.
class AddressSpace
{
public:
    // The size of the user address space: the highest mapped address rounded
    // up to a power of two (the stack sits at its top). Nothing when no
    // mapping could be read.
    static std::optional<quint64> TotalBytes(const QString& mapsText);
    // VmSize in bytes.
    static std::optional<quint64> UsedBytes(const QString& statusText);
};
