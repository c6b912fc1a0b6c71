#pragma once

#include "bench/gfx3d/shadow/ShadowVolumeMesh.h"

#include <cstddef>

class QOpenGLFunctions_3_3_Core;

// A built shadow volume on the GPU: 24-byte vertices (position at location 0,
// face normal at location 1) and an index buffer of the width the mesh chose,
// 16-bit when the vertices allow it.
class ShadowVolumeBuffer
{
public:
    ShadowVolumeBuffer() = default;
    ~ShadowVolumeBuffer();
    ShadowVolumeBuffer(const ShadowVolumeBuffer&) = delete;
    ShadowVolumeBuffer& operator=(const ShadowVolumeBuffer&) = delete;

    bool Upload(QOpenGLFunctions_3_3_Core& gl, const ShadowVolumeMesh& mesh);
    void Release();
    // Every face in one call.
    void Draw() const;

    bool IsValid() const { return vao_ != 0; }
    bool Uses32BitIndices() const { return indexType32_; }
    std::size_t VertexCount() const { return vertexCount_; }
    std::size_t FaceCount() const { return indexCount_ / 3; }

private:
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    unsigned vao_ = 0;
    unsigned vertices_ = 0;
    unsigned indices_ = 0;
    std::size_t vertexCount_ = 0;
    std::size_t indexCount_ = 0;
    bool indexType32_ = false;
};
