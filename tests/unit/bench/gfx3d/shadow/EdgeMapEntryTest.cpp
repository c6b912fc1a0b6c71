/*
 * FindEdgeEntry(a, b, table) scans the table from the front and returns the index of the first
 * entry that is empty, meaning both old ids are −1, or that holds the edge b-a; with neither it
 * returns −1. The cases pin the scan order, that an edge in the same direction never matches, and
 * what counts as empty.
 */
#include "bench/gfx3d/shadow/EdgeMapEntry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Builds a used entry for old edge a-b; the new ids 100 + a and 100 + b just fill the remaining
// fields.
EdgeMapEntry Used(std::int32_t a, std::int32_t b)
{
    EdgeMapEntry entry;
    entry.oldEdge[0] = a;
    entry.oldEdge[1] = b;
    entry.newEdge0[0] = 100 + a;
    entry.newEdge0[1] = 100 + b;
    return entry;
}

TEST(FindEdgeEntry, FirstEmptyOrReversedEdge)
{
    EdgeMapEntry halfEmpty;
    halfEmpty.oldEdge[1] = 2; // only both ids −1 make an entry empty

    struct Case {
        const char* name;
        std::vector<EdgeMapEntry> table;
        std::int32_t a;
        std::int32_t b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"empty table", {}, 1, 2, -1},
        {"all empty: the first", {EdgeMapEntry{}, EdgeMapEntry{}}, 1, 2, 0},
        {"reversed edge found", {Used(5, 6), Used(2, 1), EdgeMapEntry{}}, 1, 2, 1},
        {"same direction is no match", {Used(1, 2), Used(3, 4), EdgeMapEntry{}}, 1, 2, 2},
        {"empty entry before a match wins", {Used(7, 8), EdgeMapEntry{}, Used(2, 1)}, 1, 2, 1},
        {"first of two matches", {Used(9, 9), Used(2, 1), Used(2, 1)}, 1, 2, 1},
        {"full table without match", {Used(1, 2), Used(2, 3), Used(3, 1)}, 1, 2, -1},
        {"half-empty entry is used", {halfEmpty, Used(2, 1)}, 1, 2, 1},
        {"loop edge matches itself", {Used(4, 4)}, 4, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindEdgeEntry(c.a, c.b, c.table), c.expected) << c.name;
    }
}

} // namespace
