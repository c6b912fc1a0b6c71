#include "bench/gfx3d/kit/MeshData.h"

#include <glm/geometric.hpp>

namespace kit
{

void MeshData::ComputeNormals()
{
    normals.assign(positions.size(), Vector3(0.0f));
    for (std::size_t f = 0; f + 2 < indices.size(); f += 3) {
        const std::uint32_t a = indices[f], b = indices[f + 1], c = indices[f + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // Clockwise front faces in a left-handed frame: (b - a) × (c - a) points outwards.
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals)
        n = Vec3Normalize(n);
}

} // namespace kit
