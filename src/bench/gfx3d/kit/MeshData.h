#pragma once

#include "bench/gfx3d/kit/Math3d.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kit
{

// A material as a mesh file gives it; colours are r, g, b, a.
struct MaterialData {
    Vector4 diffuse{0.5f, 0.5f, 0.5f, 1.0f};
    Vector4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    QString textureFile; // as written in the file; empty for none
};

// One bone of a skinned mesh: the frame it follows, the matrix from mesh
// space into the bone's space, and the vertices it moves.
struct BoneData {
    QString name;
    Matrix offset;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
};

// A triangle mesh on the processor, in the file's own conventions (left-handed,
// clockwise front faces, v = 0 at the top of a texture).
struct MeshData {
    QString name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;          // empty when the file has none
    std::vector<Vector2> texCoords;        // empty when the file has none
    std::vector<std::uint32_t> indices;    // three per face
    std::vector<std::uint32_t> attributes; // material index per face
    std::vector<MaterialData> materials;
    std::vector<BoneData> bones;

    std::size_t FaceCount() const { return indices.size() / 3; }
    bool HasNormals() const { return normals.size() == positions.size() && !positions.empty(); }
    bool HasSkin() const { return !bones.empty(); }
    // Vertex normals as the normalised sum of the normals of the faces using
    // each vertex (weighted by face area); replaces any normals held.
    void ComputeNormals();
};

} // namespace kit
