#include "bench/gfx3d/ShadowVolumeBuffer.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cstddef>

ShadowVolumeBuffer::~ShadowVolumeBuffer()
{
    Release();
}

bool ShadowVolumeBuffer::Upload(QOpenGLFunctions_3_3_Core& gl, const ShadowVolumeMesh& mesh)
{
    Release();
    if (mesh.VertexCount() == 0 || mesh.IndexCount() == 0)
        return false;
    m_gl = &gl;
    // Only errors of this upload count.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glGenVertexArrays(1, &m_vao);
    gl.glBindVertexArray(m_vao);
    gl.glGenBuffers(1, &m_vertices);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.VertexCount() * sizeof(ShadowVertex)),
                    mesh.vertices.data(), GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                             reinterpret_cast<const void*>(offsetof(ShadowVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                             reinterpret_cast<const void*>(offsetof(ShadowVertex, normal)));
    gl.glGenBuffers(1, &m_indices);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.IndexCount() * mesh.IndexSize()),
                    mesh.IndexData(), GL_STATIC_DRAW);
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_vertexCount = mesh.VertexCount();
    m_indexCount = mesh.IndexCount();
    m_indexType32 = mesh.uses32BitIndices;
    if (gl.glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

void ShadowVolumeBuffer::Release()
{
    if (m_gl) {
        m_gl->glDeleteVertexArrays(1, &m_vao);
        m_gl->glDeleteBuffers(1, &m_vertices);
        m_gl->glDeleteBuffers(1, &m_indices);
    }
    m_gl = nullptr;
    m_vao = m_vertices = m_indices = 0;
    m_vertexCount = m_indexCount = 0;
    m_indexType32 = false;
}

void ShadowVolumeBuffer::Draw() const
{
    if (!m_vao)
        return;
    m_gl->glBindVertexArray(m_vao);
    m_gl->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indexCount),
                         m_indexType32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    m_gl->glBindVertexArray(0);
}
