/*
 * FitMeshToUnitSphere returns a row-major 4×4 matrix that moves the centre of
 * ComputeBoundingSphere's sphere, the mean of the points, to the origin and scales by 1/radius, so
 * every point fits in the unit sphere. Where the sphere cannot be used, it returns the identity.
 */
#include "bench/gfx3d/shadow/FitMeshToUnitSphere.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

using ::testing::ElementsAreArray;
using ::testing::FloatEq;
using ::testing::Matcher;

std::vector<Matcher<float>> Near(const RowMajorMatrix& expected)
{
    std::vector<Matcher<float>> matchers;
    for (const float value : expected) {
        matchers.push_back(FloatEq(value));
    }
    return matchers;
}

const RowMajorMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(FitMeshToUnitSphere, TranslatesToTheCentreThenScales)
{
    // Six points two units from (1, 2, 3) along the axes.
    const std::vector<glm::vec3> star = {{3, 2, 3}, {-1, 2, 3}, {1, 4, 3}, {1, 0, 3}, {1, 2, 5}, {1, 2, 1}};
    // Centre (1, 2, 3), radius 2: 0.5 on the diagonal, and last row −0.5 × centre = (−0.5, −1,
    // −1.5).
    EXPECT_THAT(FitMeshToUnitSphere(star),
                ElementsAreArray(Near({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1.0f, -1.5f, 1})));

    // The centre is the mean of the points, not the middle of their box:
    // mean (1, 0, 0), farthest point 3 away.
    const std::vector<glm::vec3> lopsided = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}};
    const auto sphere = ComputeBoundingSphere(lopsided);
    ASSERT_TRUE(sphere.has_value());
    EXPECT_EQ(sphere->centre, glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(sphere->radius, 3.0f);
    EXPECT_THAT(FitMeshToUnitSphere(lopsided),
                ElementsAreArray(Near({1 / 3.0f, 0, 0, 0, 0, 1 / 3.0f, 0, 0, 0, 0, 1 / 3.0f, 0, -1 / 3.0f, 0, 0, 1})));

    // Every point lands inside the unit sphere, the farthest on it.
    const RowMajorMatrix m = FitMeshToUnitSphere(lopsided);
    // With only a diagonal scale, the point (4, 0, 0) maps to x = 4 × 1/3 − 1/3 = 1.
    const glm::vec3 farthest(4 * m[0] + m[12], 4 * m[4] + m[13], 4 * m[8] + m[14]);
    EXPECT_FLOAT_EQ(farthest.x, 1.0f);
}

TEST(FitMeshToUnitSphere, IdentityWithoutAUsableSphere)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Empty input, one point or coinciding points give radius 0; a NaN or an infinity spoils the
    // mean; the ±3e38 points spread wider than a float radius can hold; and 1e-40 gives a radius
    // of 5e-41, whose inverse, about 2e40, exceeds the float range.
    const std::vector<std::vector<glm::vec3>> cases = {
        {},
        {{2, 3, 4}},
        {{1, 1, 1}, {1, 1, 1}},
        {{0, 0, 0}, {nan, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, nan}},
        {{0, 0, 0}, {inf, 0, 0}},
        {{-3e38f, 0, 0}, {3e38f, 0, 0}, {3e38f, 0, 0}},
        {{0, 0, 0}, {1e-40f, 0, 0}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(FitMeshToUnitSphere(cases[i]), kIdentity) << "case " << i;
    }
}

} // namespace
