#pragma once

#include <cstdint>
#include <span>

// One edge of the edge table used while building a shadow volume. An edge is
// met first by one face (old edge = its two point representatives in that
// face's order, new edge 0 = the face's own output vertices) and later, in the
// other direction, by the neighbouring face (new edge 1). All −1 when unused.
struct EdgeMapEntry {
    std::int32_t oldEdge[2] = {-1, -1};
    std::int32_t newEdge0[2] = {-1, -1};
    std::int32_t newEdge1[2] = {-1, -1};

    bool IsEmpty() const { return oldEdge[0] == -1 && oldEdge[1] == -1; }
    bool HasOldEdge() const { return oldEdge[0] != -1 && oldEdge[1] != -1; }
    bool HasNewEdge1() const { return newEdge1[0] != -1 && newEdge1[1] != -1; }
};

// Index of the first entry that is empty or holds the edge (b, a), i.e. the
// edge a-b met in the opposite direction; −1 when no entry qualifies. A plain
// linear scan on purpose: its cost is part of the benchmark's workload.
int FindEdgeEntry(std::int32_t a, std::int32_t b, std::span<const EdgeMapEntry> table);
