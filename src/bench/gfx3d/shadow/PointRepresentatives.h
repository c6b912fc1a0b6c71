#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

// For every vertex, the lowest-numbered vertex whose position lies within
// epsilon of it (Euclidean distance <= epsilon; a vertex is its own candidate).
// The relation is not transitive: a chain of vertices each within epsilon of
// the next keeps each one's own lowest direct match. Vertices with a non-finite
// coordinate match nothing but themselves. A negative or non-finite epsilon
// counts as 0 (exact matches only).
//
// Vertices are bucketed in a grid of cells twice epsilon wide, so only the 27
// cells around a vertex are compared. Throws std::length_error for more
// vertices than an int32 can number, std::bad_alloc when memory runs out.
std::vector<std::int32_t> ComputePointRepresentatives(std::span<const glm::vec3> positions, float epsilon);
