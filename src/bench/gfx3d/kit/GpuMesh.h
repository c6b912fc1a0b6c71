#pragma once

#include "bench/gfx3d/kit/Math3d.h"

#include <cstdint>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// Vertex data for the GPU. Attribute locations (fixed for every shader):
// 0 position, 1 normal, 2 texture coordinate, 3 blend weights (vec4).
// Arrays left empty are fed zeros to the shader (blend weights: 0, 0, 0, 1).
struct MeshGeometry {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> texCoords;
    std::vector<Vector4> blendWeights;
    std::vector<std::uint32_t> indices; // three per face
};

// A range of faces drawn with one call.
struct MeshSubset {
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
};

// One vertex array with its buffers: the vertices interleaved as
// position, normal, texture coordinate (32 bytes), blend weights after them
// when given; 32-bit indices. Dynamic meshes take new positions and normals
// each frame.
class GpuMesh
{
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    bool Upload(QOpenGLFunctions_3_3_Core& gl, const MeshGeometry& geometry, bool dynamic = false);
    // Replaces positions and normals of vertices [first, first + count).
    void UpdateVertices(std::uint32_t first, std::uint32_t count, const Vector3* positions, const Vector3* normals);
    void Release();

    // Binds the vertex array and draws the faces.
    void Draw(std::uint32_t faceStart, std::uint32_t faceCount) const;
    void Draw(const MeshSubset& subset) const { Draw(subset.faceStart, subset.faceCount); }

    bool IsValid() const { return vao_ != 0; }
    std::uint32_t VertexCount() const { return vertexCount_; }
    std::uint32_t FaceCount() const { return faceCount_; }

private:
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    unsigned vao_ = 0;
    unsigned vertices_ = 0;
    unsigned indices_ = 0;
    std::uint32_t vertexCount_ = 0;
    std::uint32_t faceCount_ = 0;
    std::size_t stride_ = 0;
    std::vector<float> scratch_; // the vertices of a dynamic mesh
};

} // namespace kit
