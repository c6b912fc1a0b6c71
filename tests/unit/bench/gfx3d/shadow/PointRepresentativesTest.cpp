#include "bench/gfx3d/shadow/PointRepresentatives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

constexpr float kEpsilon = 0.0001f;

TEST(PointRepresentatives, LowestVertexWithinEpsilon)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec3> positions = {
        {0, 0, 0},         // 0
        {1, 0, 0},         // 1
        {0, 0, 0},         // 2: same place as 0
        {1, 0.00005f, 0},  // 3: within epsilon of 1
        {1, 0.0002f, 0},   // 4: too far from 1 and from 3
        {0.00009f, 0, 0},  // 5: within epsilon of 0 across a cell boundary
        {2, 0, 0},         // 6
        {2.00008f, 0, 0},  // 7: near 6
        {2.00016f, 0, 0},  // 8: near 7 only; the match is direct, not chained
        {nan, 0, 0},       // 9: matches nothing
        {nan, 0, 0},       // 10: not even another NaN
        {-0.00007f, 0, 0}, // 11: near 0 on the other side of the origin
        {1e30f, 1e30f, 0}, // 12: huge coordinates still compared by distance
        {1e30f, 1e30f, 0}, // 13
    };
    const std::vector<std::int32_t> expected = {0, 1, 0, 1, 4, 0, 6, 6, 7, 9, 10, 0, 12, 12};
    EXPECT_EQ(ComputePointRepresentatives(positions, kEpsilon), expected);
}

// Dense clusters straddling cell boundaries, against the pairwise definition.
TEST(PointRepresentatives, MatchesPairwiseSearch)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> centre(0, 3);
    std::uniform_real_distribution<float> jitter(-0.00015f, 0.00015f);
    std::vector<glm::vec3> positions(600);
    for (glm::vec3& p : positions) {
        p = glm::vec3(0.0003f * centre(generator) + jitter(generator), 0.0001f * centre(generator) + jitter(generator),
                      jitter(generator));
    }
    std::vector<std::int32_t> expected(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            const double dx = double(positions[i].x) - positions[j].x;
            const double dy = double(positions[i].y) - positions[j].y;
            const double dz = double(positions[i].z) - positions[j].z;
            if (dx * dx + dy * dy + dz * dz <= double(kEpsilon) * double(kEpsilon)) {
                expected[i] = static_cast<std::int32_t>(j);
                break;
            }
        }
    }
    const std::vector<std::int32_t> reps = ComputePointRepresentatives(positions, kEpsilon);
    EXPECT_EQ(reps, expected);
    int joined = 0;
    for (std::size_t i = 0; i < reps.size(); ++i) {
        joined += reps[i] != static_cast<std::int32_t>(i);
    }
    EXPECT_GT(joined, 300) << "the fixture must actually join vertices";
}

} // namespace
