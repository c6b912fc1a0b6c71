/*
 * Rebuilds a skinned mesh into bone groups for matrix-palette blending. VertexInfluences gathers
 * normalised per-vertex weights, FaceBones the distinct bones of each face, and Build takes the
 * influence count from the largest face. GroupFaces packs material-sorted faces into groups, and
 * CopyGroups gives each group its own vertex copies with weights in its slot order. The result
 * serves two paths: geometry with four weights per vertex for the blending shader, and slotWeights
 * with every slot for SkinGroup on the processor.
 */
#include "bench/gfx3d/BlendedMesh.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

using kit::Matrix;
using kit::Vector3;

std::uint32_t BoneCombination::NumBlend() const
{
    // The last used slot, not a count: boneIds {5, kNoBone, kNoBone, 7} gives 3, while UsedBones
    // gives 2.
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < boneIds.size(); ++i)
        if (boneIds[i] != kNoBone)
            highest = i;
    return highest;
}

std::uint32_t BoneCombination::UsedBones() const
{
    return static_cast<std::uint32_t>(
        std::count_if(boneIds.begin(), boneIds.end(), [](std::uint32_t b) { return b != kNoBone; }));
}

namespace
{

// Per vertex: the bones that move it and their weights.
using Influences = std::vector<std::vector<std::pair<std::uint32_t, float>>>;
// Per face or per group: a list of distinct bones.
using BoneLists = std::vector<std::vector<std::uint32_t>>;

// Influences of every vertex, weights normalised.
Influences VertexInfluences(const kit::MeshData& mesh)
{
    const std::size_t vertexCount = mesh.positions.size();
    Influences influences(vertexCount);
    // b indexes mesh.bones, which is also what boneIds store. Vertex indices past the mesh and
    // weights of zero or less are skipped, and only as far as the shorter of the two arrays is
    // read.
    for (std::uint32_t b = 0; b < mesh.bones.size(); ++b) {
        const kit::BoneData& bone = mesh.bones[b];
        for (std::size_t i = 0; i < bone.vertices.size() && i < bone.weights.size(); ++i)
            if (bone.vertices[i] < vertexCount && bone.weights[i] > 0.0f)
                influences[bone.vertices[i]].push_back({b, bone.weights[i]});
    }
    // Weights 0.3 and 0.1 become 0.75 and 0.25. A vertex with no bones keeps an empty list, so no
    // division takes place.
    for (auto& list : influences) {
        float sum = 0.0f;
        for (const auto& [bone, weight] : list)
            sum += weight;
        for (auto& [bone, weight] : list)
            weight /= sum;
    }
    return influences;
}

// Bones of each face.
BoneLists FaceBones(const kit::MeshData& mesh, const Influences& influences)
{
    BoneLists faceBones(mesh.FaceCount());
    for (std::size_t f = 0; f < faceBones.size(); ++f) {
        auto& bones = faceBones[f];
        // The union of the three corners' bones in order of first appearance; a bone shared by
        // several corners appears once.
        for (int c = 0; c < 3; ++c)
            for (const auto& [bone, weight] : influences[mesh.indices[f * 3 + c]])
                if (std::find(bones.begin(), bones.end(), bone) == bones.end())
                    bones.push_back(bone);
    }
    return faceBones;
}

// Faces in material order into out.groups (bones and material set); the faces
// of each group.
std::vector<std::vector<std::size_t>> GroupFaces(const kit::MeshData& mesh, const BoneLists& faceBones,
                                                 BlendedMesh& out)
{
    std::vector<std::size_t> order(mesh.FaceCount());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort, so within one material faces keep their file order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
    const auto attributeOf = [&](std::size_t f) { return f < mesh.attributes.size() ? mesh.attributes[f] : 0u; };

    std::vector<std::vector<std::size_t>> groupFaces;
    for (std::size_t f : order) {
        // With influence count 4, group bones {1, 2, 3} and face bones {3, 4, 5} merge to five,
        // which is too many, so a new group starts with {3, 4, 5}. A face alone always fits,
        // because the influence count is the largest face bone set.
        bool fits = !out.groups.empty() && out.groups.back().attribId == attributeOf(f);
        if (fits) {
            std::vector<std::uint32_t> merged = out.groups.back().boneIds;
            for (std::uint32_t bone : faceBones[f])
                if (std::find(merged.begin(), merged.end(), bone) == merged.end())
                    merged.push_back(bone);
            fits = merged.size() <= out.influenceCount;
            if (fits)
                out.groups.back().boneIds = std::move(merged);
        }
        if (!fits) {
            BoneCombination group;
            group.attribId = attributeOf(f);
            group.boneIds = faceBones[f];
            out.groups.push_back(group);
            // groupFaces stays index-aligned with out.groups.
            groupFaces.emplace_back();
        }
        groupFaces.back().push_back(f);
    }
    return groupFaces;
}

// A copy of vertex `source` for a group, its weights in the slots of the group's bones.
void AddBlendedVertex(const kit::MeshData& mesh, const Influences& influences, std::uint32_t source,
                      const BoneCombination& group, BlendedMesh& out)
{
    kit::MeshGeometry& g = out.geometry;
    g.positions.push_back(mesh.positions[source]);
    g.normals.push_back(mesh.HasNormals() ? mesh.normals[source] : Vector3(0.0f));
    g.texCoords.push_back(mesh.texCoords.size() == mesh.positions.size() ? mesh.texCoords[source] : kit::Vector2(0.0f));
    // Every bone of the vertex is among the group's bones, since the group took all bones of each
    // of its faces, so the slot found below is in range.
    std::vector<float> weightsBySlot(out.influenceCount, 0.0f);
    for (const auto& [bone, weight] : influences[source]) {
        const auto slot = std::find(group.boneIds.begin(), group.boneIds.end(), bone);
        weightsBySlot[static_cast<std::size_t>(slot - group.boneIds.begin())] = weight;
    }
    kit::Vector4 first(0.0f);
    // Only the first four slots fit the per-vertex weight vector; slotWeights keeps all
    // influenceCount of them.
    for (std::size_t s = 0; s < 4 && s < weightsBySlot.size(); ++s)
        first[static_cast<int>(s)] = weightsBySlot[s];
    g.blendWeights.push_back(first);
    out.slotWeights.insert(out.slotWeights.end(), weightsBySlot.begin(), weightsBySlot.end());
}

// Every group's faces and its own copies of the vertices they use.
void CopyGroups(const kit::MeshData& mesh, const Influences& influences,
                const std::vector<std::vector<std::size_t>>& groupFaces, BlendedMesh& out)
{
    kit::MeshGeometry& g = out.geometry;
    std::uint32_t faceStart = 0;
    for (std::size_t gi = 0; gi < out.groups.size(); ++gi) {
        BoneCombination& group = out.groups[gi];
        // faceStart counts faces in group order, the same order in which their indices are
        // appended.
        group.faceStart = faceStart;
        group.faceCount = static_cast<std::uint32_t>(groupFaces[gi].size());
        group.vertexStart = static_cast<std::uint32_t>(g.positions.size());
        faceStart += group.faceCount;
        // copies maps source vertices within this group only, so a vertex used by two groups gets
        // two copies with different slot layouts.
        std::unordered_map<std::uint32_t, std::uint32_t> copies;
        for (std::size_t f : groupFaces[gi]) {
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t source = mesh.indices[f * 3 + c];
                auto [it, inserted] = copies.emplace(source, static_cast<std::uint32_t>(g.positions.size()));
                if (inserted)
                    AddBlendedVertex(mesh, influences, source, group, out);
                g.indices.push_back(it->second);
            }
        }
        group.vertexCount = static_cast<std::uint32_t>(g.positions.size()) - group.vertexStart;
        // Padding with kNoBone comes after the vertex copies, whose slot lookups needed only the
        // real bones.
        group.boneIds.resize(out.influenceCount, BoneCombination::kNoBone);
    }
}

} // namespace

BlendedMesh BlendedMesh::Build(const kit::MeshData& mesh)
{
    BlendedMesh out;
    const Influences influences = VertexInfluences(mesh);
    // The influence count is the largest set of bones of one face.
    const BoneLists faceBones = FaceBones(mesh, influences);
    for (const auto& bones : faceBones)
        out.influenceCount = std::max(out.influenceCount, static_cast<std::uint32_t>(bones.size()));
    // At least one slot, so a mesh whose faces have no bones still gets groups and weight rows.
    out.influenceCount = std::max<std::uint32_t>(out.influenceCount, 1);
    const auto groupFaces = GroupFaces(mesh, faceBones, out);
    CopyGroups(mesh, influences, groupFaces, out);
    return out;
}

std::uint32_t BlendedMesh::FirstSoftwareGroup(std::uint32_t maxBlendMatrices) const
{
    // The first group needing more bones than the capacity is returned, even if later groups fit.
    for (std::uint32_t i = 0; i < groups.size(); ++i)
        if (groups[i].UsedBones() > maxBlendMatrices)
            return i;
    return static_cast<std::uint32_t>(groups.size());
}

void BlendedMesh::SkinGroup(std::uint32_t group, const Matrix* slotMatrices, std::vector<Vector3>& positions,
                            std::vector<Vector3>& normals) const
{
    const BoneCombination& c = groups[group];
    const std::uint32_t numBlend = c.NumBlend();
    positions.resize(c.vertexCount);
    normals.resize(c.vertexCount);
    for (std::uint32_t v = 0; v < c.vertexCount; ++v) {
        const std::uint32_t index = c.vertexStart + v;
        // The vertex's row in slotWeights: influenceCount floats starting at its blended index.
        const float* w = &slotWeights[static_cast<std::size_t>(index) * influenceCount];
        const Vector3& p = geometry.positions[index];
        const Vector3& n = geometry.normals[index];
        Vector3 pos(0.0f);
        Vector3 nor(0.0f);
        // As the blending shader: explicit weights below numBlend, the rest to the last slot.
        float rest = 1.0f;
        // With weights 0.5, 0.3 and 0.2 and numBlend 2, slots 0 and 1 take 0.5 and 0.3, and slot 2
        // takes 1 − 0.8 = 0.2.
        for (std::uint32_t s = 0; s <= numBlend; ++s) {
            const float weight = s < numBlend ? w[s] : rest;
            rest -= w[s];
            pos += weight * kit::Vec3TransformCoord(p, slotMatrices[s]);
            nor += weight * kit::Vec3TransformNormal(n, slotMatrices[s]);
        }
        positions[v] = pos;
        // The weighted normal sum is renormalised, since the blended matrices can change its
        // length.
        normals[v] = kit::Vec3Normalize(nor);
    }
}
