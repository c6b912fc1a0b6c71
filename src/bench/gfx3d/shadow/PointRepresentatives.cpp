#include "bench/gfx3d/shadow/PointRepresentatives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace
{

struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;

    bool operator==(const Cell&) const = default;
    auto operator<=>(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(c.y) + 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c.z) + 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// Far beyond any real coordinate / cell size, yet safe to step by one. Huge
// coordinates that clamp into one cell are still told apart by the distance test.
constexpr double kCellLimit = 4.0e15;

std::int64_t CellCoordinate(float value, double cellSize)
{
    const double q = std::floor(static_cast<double>(value) / cellSize);
    return static_cast<std::int64_t>(std::clamp(q, -kCellLimit, kCellLimit));
}

bool IsFinite(const glm::vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool WithinEpsilon(const glm::vec3& a, const glm::vec3& b, double epsilonSquared)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz <= epsilonSquared;
}

} // namespace

std::vector<std::int32_t> ComputePointRepresentatives(std::span<const glm::vec3> positions, float epsilon)
{
    if (positions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("too many vertices for point representatives");
    }
    const double eps = (std::isfinite(epsilon) && epsilon > 0.0f) ? static_cast<double>(epsilon) : 0.0;
    const double epsilonSquared = eps * eps;
    // Two points within epsilon sit in the same or neighbouring cells; the
    // factor 2 leaves room for rounding in the division.
    const double cellSize = eps > 0.0 ? 2.0 * eps : 1.0;

    const auto count = static_cast<std::int32_t>(positions.size());
    std::vector<std::int32_t> reps(positions.size());

    // Finite vertices sorted by (cell, index): each cell is a run of ascending indices.
    std::vector<std::pair<Cell, std::int32_t>> sorted;
    sorted.reserve(positions.size());
    for (std::int32_t i = 0; i < count; ++i) {
        reps[i] = i;
        const glm::vec3& p = positions[i];
        if (IsFinite(p)) {
            sorted.push_back(
                {{CellCoordinate(p.x, cellSize), CellCoordinate(p.y, cellSize), CellCoordinate(p.z, cellSize)}, i});
        }
    }
    std::sort(sorted.begin(), sorted.end());

    std::unordered_map<Cell, std::pair<std::size_t, std::size_t>, CellHash> runs;
    runs.reserve(sorted.size());
    for (std::size_t begin = 0; begin < sorted.size();) {
        std::size_t end = begin + 1;
        while (end < sorted.size() && sorted[end].first == sorted[begin].first) {
            ++end;
        }
        runs.emplace(sorted[begin].first, std::make_pair(begin, end));
        begin = end;
    }

    for (const auto& [cell, index] : sorted) {
        const glm::vec3& p = positions[index];
        std::int32_t best = index;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto run = runs.find({cell.x + dx, cell.y + dy, cell.z + dz});
                    if (run == runs.end()) {
                        continue;
                    }
                    // Ascending indices: the first match is this cell's lowest,
                    // and nothing at or above the best so far can improve it.
                    for (std::size_t k = run->second.first; k < run->second.second; ++k) {
                        const std::int32_t candidate = sorted[k].second;
                        if (candidate >= best) {
                            break;
                        }
                        if (WithinEpsilon(p, positions[candidate], epsilonSquared)) {
                            best = candidate;
                            break;
                        }
                    }
                }
            }
        }
        reps[index] = best;
    }
    return reps;
}
