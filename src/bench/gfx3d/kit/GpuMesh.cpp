/*
 * Packs a MeshGeometry into a vertex array holding one interleaved float buffer and a 32-bit index
 * buffer. Upload must come before Draw or UpdateVertices. The GL function object given to Upload
 * is kept for those calls and for Release, so it must outlive the mesh's GL objects. A dynamic
 * mesh keeps its vertex floats on the CPU so that UpdateVertices can rewrite positions and normals
 * and send only that range again.
 */
#include "bench/gfx3d/kit/GpuMesh.h"

#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

namespace
{

// 8 floats make 32 bytes per vertex; with blend weights it is 12 floats, 48 bytes.
constexpr std::size_t kBaseFloats = 8; // position 3, normal 3, texture coordinate 2

} // namespace

GpuMesh::~GpuMesh()
{
    Release();
}

bool GpuMesh::Upload(QOpenGLFunctions_3_3_Core& gl, const MeshGeometry& g, bool dynamic)
{
    // Frees the objects of any earlier upload first, so uploading again does not leak them.
    Release();
    const std::size_t count = g.positions.size();
    if (count == 0 || g.indices.empty())
        return false;
    // Weights are used only when there is exactly one per vertex. Normals and texture coordinates
    // follow the same rule and otherwise stay zero from the buffer's initial fill.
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
    gl_ = &gl;
    stride_ = floats * sizeof(float);
    vertexCount_ = static_cast<std::uint32_t>(count);
    // Leftover indices that don't make a whole face (1 or 2) are never drawn.
    faceCount_ = static_cast<std::uint32_t>(g.indices.size() / 3);
    gl.glGenVertexArrays(1, &vao_);
    gl.glBindVertexArray(vao_);
    gl.glGenBuffers(1, &vertices_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                    dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    gl.glGenBuffers(1, &indices_);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
                    g.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(stride_);
    // With a buffer bound, the attribute pointer is a byte offset, e.g. offset(6) is 24 bytes.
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
    // Unbinding keeps later element-buffer binds from changing this vertex array.
    gl.glBindVertexArray(0);
    // A static mesh drops its CPU copy, so UpdateVertices later returns early for it.
    if (dynamic)
        scratch_ = std::move(data);
    return true;
}

void GpuMesh::UpdateVertices(std::uint32_t first, std::uint32_t count, const Vector3* positions, const Vector3* normals)
{
    // The range must lie inside the uploaded vertices, e.g. first 10 and count 5 need at least 15
    // vertices.
    if (!gl_ || count == 0 || first + count > vertexCount_)
        return;
    // The vertices are kept here: only positions and normals change.
    const std::size_t floats = stride_ / sizeof(float);
    // scratch_ is empty for meshes uploaded as static.
    if (scratch_.size() < static_cast<std::size_t>(vertexCount_) * floats)
        return;
    for (std::uint32_t v = 0; v < count; ++v) {
        float* out = &scratch_[(first + v) * floats];
        out[0] = positions[v].x;
        out[1] = positions[v].y;
        out[2] = positions[v].z;
        out[3] = normals[v].x;
        out[4] = normals[v].y;
        out[5] = normals[v].z;
    }
    gl_->glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // Only the changed range is sent: with first 10, count 5 and a stride of 32, that is 160 bytes
    // starting at byte 320.
    gl_->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * stride_),
                          static_cast<GLsizeiptr>(count * stride_), &scratch_[first * floats]);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GpuMesh::Release()
{
    if (gl_) {
        if (vao_)
            gl_->glDeleteVertexArrays(1, &vao_);
        if (vertices_)
            gl_->glDeleteBuffers(1, &vertices_);
        if (indices_)
            gl_->glDeleteBuffers(1, &indices_);
    }
    // Handles are cleared even when nothing was uploaded, so IsValid reports false afterwards.
    vao_ = vertices_ = indices_ = 0;
    vertexCount_ = faceCount_ = 0;
    scratch_.clear();
    gl_ = nullptr;
}

void GpuMesh::Draw(std::uint32_t faceStart, std::uint32_t faceCount) const
{
    if (!vao_ || faceCount == 0)
        return;
    gl_->glBindVertexArray(vao_);
    // The index offset is faceStart × 3 × 4 bytes, e.g. faceStart 2 starts at byte 24.
    gl_->glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(faceCount * 3), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(faceStart) * 3 * sizeof(std::uint32_t)));
    gl_->glBindVertexArray(0);
}

} // namespace kit
