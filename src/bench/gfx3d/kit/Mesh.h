#pragma once

#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/MeshData.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QString>

#include <memory>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// A whole mesh file as one drawable mesh: every mesh of its hierarchy placed
// by its frames, one subset per material, textures read from the mesh file's
// folder (a missing one leaves its subset untextured), normals computed where
// the file has none. Vertex layout: position, normal, texture coordinate.
//
// GL objects live as long as the context, so nothing is lost on a reset:
// create in DeviceCreated, destroy in DeviceDestroyed.
class Mesh
{
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // False (nothing held) when the file is missing or unreadable; the
    // reason is in LastError().
    bool Create(QOpenGLFunctions_3_3_Core& gl, const QString& path);
    void Destroy();
    bool IsValid() const { return gpu_.IsValid(); }
    const QString& LastError() const { return error_; }

    int NumMaterials() const { return static_cast<int>(data_.materials.size()); }
    const MaterialData& Material(int i) const { return data_.materials[static_cast<std::size_t>(i)]; }
    // GL texture of material i, 0 for none.
    unsigned TextureOf(int i) const;
    void DrawSubset(int i) const;

    // The data on the processor, faces sorted by material (subset order).
    const MeshData& Data() const { return data_; }
    const MeshSubset& Subset(int i) const { return subsets_[static_cast<std::size_t>(i)]; }
    const GpuMesh& Gpu() const { return gpu_; }

    // Joins the meshes of a file's hierarchy into one, placed by their frames.
    static MeshData Flatten(const struct XFileData& file);
    // Sorts faces by material; returns each material's range of faces.
    static std::vector<MeshSubset> SortByAttribute(MeshData& mesh);

private:
    MeshData data_;
    std::vector<MeshSubset> subsets_;
    std::vector<std::unique_ptr<Texture>> textures_;
    GpuMesh gpu_;
    QString error_;
};

} // namespace kit
