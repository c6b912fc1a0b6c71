#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Vertex of a shadow volume: position and the normal of the face it belongs to
// (the vertex shader pushes back-facing vertices away from the light).
struct ShadowVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
};
static_assert(sizeof(ShadowVertex) == 24 && std::is_standard_layout_v<ShadowVertex>,
              "ShadowVertex goes to the vertex buffer as it is");

// A built shadow volume, ready for upload: a triangle list whose indices are
// 16-bit when the vertex count allows it (indices16) and 32-bit otherwise
// (indices32); the other vector stays empty.
struct ShadowVolumeMesh {
    std::vector<ShadowVertex> vertices;
    std::vector<std::uint16_t> indices16;
    std::vector<std::uint32_t> indices32;
    bool uses32BitIndices = false;

    std::size_t VertexCount() const { return vertices.size(); }
    std::size_t IndexCount() const { return uses32BitIndices ? indices32.size() : indices16.size(); }
    std::size_t FaceCount() const { return IndexCount() / 3; }
    std::uint32_t Index(std::size_t i) const { return uses32BitIndices ? indices32[i] : indices16[i]; }
    // Raw index data and the size of one index in bytes, for the index buffer.
    const void* IndexData() const
    {
        return uses32BitIndices ? static_cast<const void*>(indices32.data())
                                : static_cast<const void*>(indices16.data());
    }
    std::size_t IndexSize() const { return uses32BitIndices ? 4 : 2; }
};
