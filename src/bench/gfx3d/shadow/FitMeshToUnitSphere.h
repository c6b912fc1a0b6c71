#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <optional>
#include <span>

// 4 × 4 matrix in row-vector convention (v' = v × M), stored row by row, the
// translation in the fourth row (elements 12, 13, 14).
using RowMajorMatrix = std::array<float, 16>;

struct BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

// The sphere centred on the mean of the positions, its radius the largest
// distance from there. Not the smallest enclosing sphere, but stable, one pass
// each way, and for a character mesh close enough. None when there are no
// positions or the result is not finite.
std::optional<BoundingSphere> ComputeBoundingSphere(std::span<const glm::vec3> positions);

// The world scaling that fits the positions into the unit sphere at the origin:
// translation by −centre, then uniform scaling by 1 / radius. The identity when
// no usable sphere exists (no positions, radius 0, anything not finite).
RowMajorMatrix FitMeshToUnitSphere(std::span<const glm::vec3> positions);
