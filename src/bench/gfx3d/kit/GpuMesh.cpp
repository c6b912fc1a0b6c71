#include "bench/gfx3d/kit/GpuMesh.h"

#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

namespace
{

constexpr std::size_t kBaseFloats = 8; // position 3, normal 3, texture coordinate 2

} // namespace

GpuMesh::~GpuMesh()
{
    Release();
}

bool GpuMesh::Upload(QOpenGLFunctions_3_3_Core& gl, const MeshGeometry& g, bool dynamic)
{
    Release();
    const std::size_t count = g.positions.size();
    if (count == 0 || g.indices.empty())
        return false;
    const bool weights = g.blendWeights.size() == count;
    const std::size_t floats = kBaseFloats + (weights ? 4 : 0);
    std::vector<float> data(count * floats, 0.0f);
    for (std::size_t v = 0; v < count; ++v) {
        float* out = &data[v * floats];
        out[0] = g.positions[v].x;
        out[1] = g.positions[v].y;
        out[2] = g.positions[v].z;
        if (g.normals.size() == count) {
            out[3] = g.normals[v].x;
            out[4] = g.normals[v].y;
            out[5] = g.normals[v].z;
        }
        if (g.texCoords.size() == count) {
            out[6] = g.texCoords[v].x;
            out[7] = g.texCoords[v].y;
        }
        if (weights) {
            for (int i = 0; i < 4; ++i)
                out[8 + i] = g.blendWeights[v][i];
        }
    }
    m_gl = &gl;
    m_stride = floats * sizeof(float);
    m_vertexCount = static_cast<std::uint32_t>(count);
    m_faceCount = static_cast<std::uint32_t>(g.indices.size() / 3);
    gl.glGenVertexArrays(1, &m_vao);
    gl.glBindVertexArray(m_vao);
    gl.glGenBuffers(1, &m_vertices);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                    dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    gl.glGenBuffers(1, &m_indices);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
                    g.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(m_stride);
    const auto offset = [](std::size_t floatsIn) { return reinterpret_cast<const void*>(floatsIn * sizeof(float)); };
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(3));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(6));
    if (weights) {
        gl.glEnableVertexAttribArray(3);
        gl.glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, offset(8));
    } else {
        // Shaders reading weights of such a mesh get the default (0, 0, 0, 1).
        gl.glDisableVertexAttribArray(3);
    }
    gl.glBindVertexArray(0);
    if (dynamic)
        m_scratch = std::move(data);
    return true;
}

void GpuMesh::UpdateVertices(std::uint32_t first, std::uint32_t count, const Vector3* positions, const Vector3* normals)
{
    if (!m_gl || count == 0 || first + count > m_vertexCount)
        return;
    // The vertices are kept here: only positions and normals change.
    const std::size_t floats = m_stride / sizeof(float);
    if (m_scratch.size() < static_cast<std::size_t>(m_vertexCount) * floats)
        return;
    for (std::uint32_t v = 0; v < count; ++v) {
        float* out = &m_scratch[(first + v) * floats];
        out[0] = positions[v].x;
        out[1] = positions[v].y;
        out[2] = positions[v].z;
        out[3] = normals[v].x;
        out[4] = normals[v].y;
        out[5] = normals[v].z;
    }
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    m_gl->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * m_stride),
                          static_cast<GLsizeiptr>(count * m_stride), &m_scratch[first * floats]);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GpuMesh::Release()
{
    if (m_gl) {
        if (m_vao)
            m_gl->glDeleteVertexArrays(1, &m_vao);
        if (m_vertices)
            m_gl->glDeleteBuffers(1, &m_vertices);
        if (m_indices)
            m_gl->glDeleteBuffers(1, &m_indices);
    }
    m_vao = m_vertices = m_indices = 0;
    m_vertexCount = m_faceCount = 0;
    m_scratch.clear();
    m_gl = nullptr;
}

void GpuMesh::Draw(std::uint32_t faceStart, std::uint32_t faceCount) const
{
    if (!m_vao || faceCount == 0)
        return;
    m_gl->glBindVertexArray(m_vao);
    m_gl->glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(faceCount * 3), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(faceStart) * 3 * sizeof(std::uint32_t)));
    m_gl->glBindVertexArray(0);
}

} // namespace kit
