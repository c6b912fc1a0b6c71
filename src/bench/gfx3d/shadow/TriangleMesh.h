#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// A triangle list as it comes from a mesh file: one position per vertex,
// normals and texture coordinates either absent (empty) or one per vertex,
// and three 32-bit vertex indices per face.
struct TriangleMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> texCoords;
    std::vector<std::uint32_t> indices;

    std::size_t FaceCount() const { return indices.size() / 3; }
};
