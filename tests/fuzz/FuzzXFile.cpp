#include "FuzzInput.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <QFile>
#include <QTemporaryDir>

// The input is a mesh file. What loads is safe to draw: indices inside the
// vertices, attributes and bone weights one per face and vertex.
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
        for (const kit::BoneData& bone : part.bones) {
            fuzz::Require(bone.vertices.size() == bone.weights.size(), "a weight for every skinned vertex");
            for (const std::uint32_t vertex : bone.vertices)
                fuzz::Require(vertex < part.positions.size(), "bones name existing vertices");
        }
    }
    return 0;
}
