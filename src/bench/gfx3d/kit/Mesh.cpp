/*
 * Turns a mesh file into one drawable mesh. XFileLoader reads the file, and Flatten walks its
 * frame tree, appending every mesh into a single MeshData in root space. SortByAttribute then
 * groups faces by material into subsets, and Create loads one texture slot per material and
 * uploads the geometry through GpuMesh. Materials, textures_ and subsets_ share one index, so
 * material i is drawn by DrawSubset(i) with TextureOf(i). Destroy empties all of it, and Create
 * calls it first.
 */
#include "bench/gfx3d/kit/Mesh.h"

#include "bench/gfx3d/kit/XFileLoader.h"

#include <QDir>
#include <QFileInfo>

#include <glm/matrix.hpp>

#include <algorithm>
#include <numeric>

namespace kit
{

namespace
{

void FlattenFrame(const XFileData& file, const FrameData& frame, const Matrix& parent, MeshData& out)
{
    // Row vectors apply left to right, so the frame's own transform comes before its parent's: a
    // frame moved by (1, 0, 0) under a parent moved by (0, 2, 0) puts its origin at (1, 2, 0).
    const Matrix combined = frame.transform * parent;
    // Normals go through the inverse transpose of the placement.
    const Matrix normalMatrix = MatrixTranspose(MatrixInverse(combined));
    for (int index : frame.meshes) {
        const MeshData& mesh = file.meshes[static_cast<std::size_t>(index)];
        // Indices of this mesh are offset past the vertices already appended: after a 4-vertex
        // mesh, the next mesh's index 0 becomes 4; materialBase does the same for attributes.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        const auto materialBase = static_cast<std::uint32_t>(out.materials.size());
        const bool normals = mesh.HasNormals();
        // Texture coordinates count only when there is one per position; otherwise zeros, like the
        // zero normals below, keep the three output arrays the same length, and Create later
        // recomputes zero normals.
        const bool uv = mesh.texCoords.size() == mesh.positions.size();
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            out.positions.push_back(Vec3TransformCoord(mesh.positions[v], combined));
            out.normals.push_back(normals ? Vec3Normalize(Vec3TransformNormal(mesh.normals[v], normalMatrix))
                                          : Vector3(0.0f));
            out.texCoords.push_back(uv ? mesh.texCoords[v] : Vector2(0.0f));
        }
        for (std::uint32_t i : mesh.indices)
            out.indices.push_back(base + i);
        for (std::uint32_t a : mesh.attributes)
            out.attributes.push_back(materialBase + a);
        out.materials.insert(out.materials.end(), mesh.materials.begin(), mesh.materials.end());
        // Pushed at materialBase, so this mesh's attribute 0, offset above, names it.
        if (mesh.materials.empty() && !mesh.attributes.empty()) {
            // No material list: one grey material for the whole mesh.
            MaterialData grey;
            grey.diffuse = Vector4(0.5f, 0.5f, 0.5f, 0.0f);
            grey.specular = Vector4(0.5f, 0.5f, 0.5f, 0.0f);
            out.materials.push_back(grey);
        }
    }
    // Children get the combined matrix as their parent, so placements compose down the tree, one
    // level of recursion per level of nesting.
    for (const FrameData& child : frame.children)
        FlattenFrame(file, child, combined, out);
}

} // namespace

Mesh::~Mesh()
{
    Destroy();
}

MeshData Mesh::Flatten(const XFileData& file)
{
    MeshData out;
    FlattenFrame(file, file.root, Matrix::Identity(), out);
    return out;
}

std::vector<MeshSubset> Mesh::SortByAttribute(MeshData& mesh)
{
    // Precondition: attributes holds at least one entry per face.
    const std::size_t faces = mesh.FaceCount();
    std::vector<std::size_t> order(faces);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps the original face order within a material: attributes [1, 0, 1, 0] give
    // order [1, 3, 0, 2], attributes [0, 0, 1, 1] and subsets {start 0, count 2} and {start 2,
    // count 2}.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
    std::vector<std::uint32_t> indices(mesh.indices.size());
    std::vector<std::uint32_t> attributes(faces);
    for (std::size_t f = 0; f < faces; ++f) {
        std::copy_n(mesh.indices.begin() + static_cast<std::ptrdiff_t>(order[f] * 3), 3,
                    indices.begin() + static_cast<std::ptrdiff_t>(f * 3));
        attributes[f] = mesh.attributes[order[f]];
    }
    mesh.indices = std::move(indices);
    mesh.attributes = std::move(attributes);
    std::vector<MeshSubset> subsets(mesh.materials.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const std::uint32_t a = mesh.attributes[f];
        // Faces whose attribute has no material are left out of every subset; a material with no
        // faces keeps faceCount 0.
        if (a >= subsets.size())
            continue;
        if (subsets[a].faceCount == 0)
            subsets[a].faceStart = static_cast<std::uint32_t>(f);
        ++subsets[a].faceCount;
    }
    return subsets;
}

bool Mesh::Create(QOpenGLFunctions_3_3_Core& gl, const QString& path)
{
    // Clears what a previous Create held, so a failure returns with nothing held.
    Destroy();
    XFileData file;
    if (!XFileLoader::Load(path, file, error_))
        return false;
    data_ = Flatten(file);
    if (data_.positions.empty() || data_.indices.empty()) {
        error_ = QStringLiteral("%1: no mesh in the file").arg(QFileInfo(path).fileName());
        data_ = MeshData{};
        return false;
    }
    // A single zero normal, as from a mesh without normals, recomputes normals for the whole
    // flattened mesh, replacing those the file gave.
    bool zeroNormal = false;
    for (const Vector3& n : data_.normals)
        zeroNormal = zeroNormal || (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f);
    if (zeroNormal)
        data_.ComputeNormals();
    // Sorting after the normals works because it only reorders indices and attributes, never
    // vertices.
    subsets_ = SortByAttribute(data_);

    const QDir folder = QFileInfo(path).absoluteDir();
    // A slot for every material, null when there is no texture name or it fails to load, keeps
    // textures_ aligned with materials for TextureOf.
    for (const MaterialData& material : data_.materials) {
        auto texture = std::make_unique<Texture>();
        if (material.textureFile.isEmpty() ||
            !texture->LoadFromFile(gl, Texture::FindMeshTexture(folder, material.textureFile)))
            texture.reset();
        textures_.push_back(std::move(texture));
    }
    MeshGeometry geometry;
    geometry.positions = data_.positions;
    geometry.normals = data_.normals;
    geometry.texCoords = data_.texCoords;
    geometry.indices = data_.indices;
    // On failure Destroy also drops the data and textures already made.
    if (!gpu_.Upload(gl, geometry)) {
        Destroy();
        return false;
    }
    return true;
}

void Mesh::Destroy()
{
    gpu_.Release();
    textures_.clear();
    subsets_.clear();
    data_ = MeshData{};
}

unsigned Mesh::TextureOf(int i) const
{
    if (i < 0 || i >= static_cast<int>(textures_.size()) || !textures_[static_cast<std::size_t>(i)])
        return 0;
    return textures_[static_cast<std::size_t>(i)]->Id();
}

void Mesh::DrawSubset(int i) const
{
    if (i < 0 || i >= static_cast<int>(subsets_.size()))
        return;
    gpu_.Draw(subsets_[static_cast<std::size_t>(i)]);
}

} // namespace kit
