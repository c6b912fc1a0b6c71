#include "FuzzInput.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <QFile>
#include <QTemporaryDir>

// The input is a mesh file. What loads is safe to draw: indices inside the
// vertices, normals and texture coordinates none or one per vertex, a material
// of the mesh for every face, bone weights naming existing vertices.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("input.x"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    kit::XFileData mesh;
    QString error;
    if (!kit::XFileLoader::Load(path, mesh, error)) {
        fuzz::Require(!error.isEmpty(), "a refused file says why");
        return 0;
    }
    for (const kit::MeshData& part : mesh.meshes) {
        fuzz::Require(part.indices.size() % 3 == 0, "whole triangles");
        for (const std::uint32_t index : part.indices)
            fuzz::Require(index < part.positions.size(), "indices stay inside the vertices");
        fuzz::Require(part.normals.empty() || part.normals.size() == part.positions.size(), "a normal per vertex");
        fuzz::Require(part.texCoords.empty() || part.texCoords.size() == part.positions.size(),
                      "a texture coordinate per vertex");
        fuzz::Require(part.attributes.size() == part.FaceCount(), "a material index per face");
        for (const std::uint32_t material : part.attributes)
            fuzz::Require(part.materials.empty() ? material == 0 : material < part.materials.size(),
                          "material indices name the mesh's materials");
        for (const kit::BoneData& bone : part.bones) {
            fuzz::Require(bone.vertices.size() == bone.weights.size(), "a weight for every skinned vertex");
            for (const std::uint32_t vertex : bone.vertices)
                fuzz::Require(vertex < part.positions.size(), "bones name existing vertices");
        }
    }
    return 0;
}
