/*
 * Puts a built shadow volume mesh on the GPU and draws it. Upload first releases any earlier
 * buffers, records the vertex and index buffers in one vertex array, and keeps the counts and
 * index width that Draw uses. Release deletes through the functions saved by the upload and resets
 * every field, so it can run repeatedly.
 */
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
    // An empty mesh leaves the buffer invalid and creates no GL objects.
    if (mesh.VertexCount() == 0 || mesh.IndexCount() == 0)
        return false;
    // Saved before anything is generated, so that a failed upload's Release deletes what was made.
    gl_ = &gl;
    // Only errors of this upload count.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glGenVertexArrays(1, &vao_);
    gl.glBindVertexArray(vao_);
    gl.glGenBuffers(1, &vertices_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.VertexCount() * sizeof(ShadowVertex)),
                    mesh.vertices.data(), GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                             reinterpret_cast<const void*>(offsetof(ShadowVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                             reinterpret_cast<const void*>(offsetof(ShadowVertex, normal)));
    gl.glGenBuffers(1, &indices_);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.IndexCount() * mesh.IndexSize()),
                    mesh.IndexData(), GL_STATIC_DRAW);
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertexCount_ = mesh.VertexCount();
    indexCount_ = mesh.IndexCount();
    indexType32_ = mesh.uses32BitIndices;
    // Any error since the drain above discards the whole upload, which leaves IsValid false.
    if (gl.glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

void ShadowVolumeBuffer::Release()
{
    if (gl_) {
        gl_->glDeleteVertexArrays(1, &vao_);
        gl_->glDeleteBuffers(1, &vertices_);
        gl_->glDeleteBuffers(1, &indices_);
    }
    gl_ = nullptr;
    vao_ = vertices_ = indices_ = 0;
    vertexCount_ = indexCount_ = 0;
    indexType32_ = false;
}

void ShadowVolumeBuffer::Draw() const
{
    if (!vao_)
        return;
    gl_->glBindVertexArray(vao_);
    // Indices are read at the width the mesh chose; for example, 36 indices draw 12 triangles.
    gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount_),
                         indexType32_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    gl_->glBindVertexArray(0);
}
