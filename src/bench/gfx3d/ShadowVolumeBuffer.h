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

    bool IsValid() const { return m_vao != 0; }
    bool Uses32BitIndices() const { return m_indexType32; }
    std::size_t VertexCount() const { return m_vertexCount; }
    std::size_t FaceCount() const { return m_indexCount / 3; }

private:
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    unsigned m_vao = 0;
    unsigned m_vertices = 0;
    unsigned m_indices = 0;
    std::size_t m_vertexCount = 0;
    std::size_t m_indexCount = 0;
    bool m_indexType32 = false;
};
