/*
 * Fits a mesh into the unit sphere. ComputeBoundingSphere averages the positions in double
 * precision for the centre and takes the largest distance from it as the radius.
 * FitMeshToUnitSphere turns that sphere into a row-vector matrix that translates by −centre and
 * scales by 1 / radius, and falls back to the identity wherever no usable sphere exists.
 */
#include "bench/gfx3d/shadow/FitMeshToUnitSphere.h"

#include <cmath>

std::optional<BoundingSphere> ComputeBoundingSphere(std::span<const glm::vec3> positions)
{
    if (positions.empty()) {
        return std::nullopt;
    }
    // Double sums: tens of thousands of floats lose digits otherwise.
    double sum[3] = {0.0, 0.0, 0.0};
    for (const glm::vec3& p : positions) {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const double count = static_cast<double>(positions.size());
    // Positions (0,0,0) and (4,0,0) give centre (2,0,0) and radius 2.
    const double centre[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
    double radiusSquared = 0.0;
    for (const glm::vec3& p : positions) {
        const double dx = p.x - centre[0];
        const double dy = p.y - centre[1];
        const double dz = p.z - centre[2];
        const double d = dx * dx + dy * dy + dz * dz;
        // A NaN distance must not be skipped silently.
        if (!(d <= radiusSquared)) {
            radiusSquared = d;
        }
    }
    BoundingSphere sphere;
    sphere.centre =
        glm::vec3(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]));
    sphere.radius = static_cast<float>(std::sqrt(radiusSquared));
    // Narrowing to float can still overflow, e.g. points at −3e38 and +3e38 on one axis give a
    // radius past float range.
    if (!std::isfinite(sphere.centre.x) || !std::isfinite(sphere.centre.y) || !std::isfinite(sphere.centre.z) ||
        !std::isfinite(sphere.radius)) {
        return std::nullopt;
    }
    return sphere;
}

RowMajorMatrix FitMeshToUnitSphere(std::span<const glm::vec3> positions)
{
    RowMajorMatrix matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::optional<BoundingSphere> sphere = ComputeBoundingSphere(positions);
    // A radius of 0 occurs when all positions coincide.
    if (!sphere || !(sphere->radius > 0.0f)) {
        return matrix;
    }
    const float scale = 1.0f / sphere->radius;
    // A tiny radius such as 1e-45 makes 1 / radius overflow to infinity.
    if (!std::isfinite(scale)) {
        return matrix;
    }
    // translation(−c) × scaling(s): the diagonal is s, the fourth row −c × s.
    matrix[0] = scale;
    matrix[5] = scale;
    matrix[10] = scale;
    // For centre (2,0,0) and radius 2: scale 0.5 and element 12 is −1, so (4,0,0) maps to 4 × 0.5
    // − 1 = 1.
    matrix[12] = -sphere->centre.x * scale;
    matrix[13] = -sphere->centre.y * scale;
    matrix[14] = -sphere->centre.z * scale;
    return matrix;
}
