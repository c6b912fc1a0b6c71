#include "FuzzInput.h"
#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"

#include <cmath>
#include <cstring>

// A random mesh: a byte for the vertex count, a byte choosing normals and
// texture coordinates, then float positions, then one byte per index (indices
// may point past the vertices). Small, because the edge scan is quadratic.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const std::size_t vertices = data[0];
    const std::uint8_t flags = data[1];
    std::size_t at = 2;
    const auto next = [&]() {
        float value = 0.0f;
        if (at + sizeof value <= size)
            std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return value;
    };
    TriangleMesh mesh;
    for (std::size_t i = 0; i < vertices; ++i)
        mesh.positions.push_back({next(), next(), next()});
    if (flags & 1)
        mesh.normals.assign(vertices + (flags & 4 ? 1 : 0), glm::vec3(0.0f, 1.0f, 0.0f));
    if (flags & 2)
        mesh.texCoords.assign(vertices, glm::vec2(0.5f));
    for (; at < size; ++at)
        mesh.indices.push_back(data[at]);
    mesh.indices.resize(mesh.FaceCount() * 3);

    bool indicesValid = mesh.FaceCount() > 0;
    for (const std::uint32_t index : mesh.indices)
        indicesValid = indicesValid && index < mesh.positions.size();
    const ShadowVolumeResult result = BuildShadowVolumeMesh(mesh);
    fuzz::Require(result.mesh.has_value() == (result.status == ShadowBuildStatus::Ok), "a mesh exactly on success");
    if (!indicesValid)
        fuzz::Require(result.status == ShadowBuildStatus::InvalidArgument, "bad indices are refused");
    if (result.mesh) {
        const ShadowVolumeMesh& volume = *result.mesh;
        fuzz::Require(volume.IndexCount() % 3 == 0, "whole triangles");
        for (std::size_t i = 0; i < volume.IndexCount(); ++i)
            fuzz::Require(volume.Index(i) < volume.VertexCount(), "indices stay inside the vertices");
    }
    return 0;
}
