#include "bench/gfx3d/shadow/EdgeMapEntry.h"

#include <cstddef>
#include <limits>

int FindEdgeEntry(std::int32_t a, std::int32_t b, std::span<const EdgeMapEntry> table)
{
    const std::size_t count = table.size();
    for (std::size_t i = 0; i < count; ++i) {
        const EdgeMapEntry& entry = table[i];
        if (entry.IsEmpty() || (entry.oldEdge[0] == b && entry.oldEdge[1] == a)) {
            // Tables longer than an int can address are refused by the builder.
            return i <= static_cast<std::size_t>(std::numeric_limits<int>::max()) ? static_cast<int>(i) : -1;
        }
    }
    return -1;
}
