#pragma once

#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/MeshData.h"

#include <cstdint>
#include <vector>

// A skinned mesh made ready for vertex blending with a few world matrices per
// draw: faces are split into bone combinations, each drawn with one call.
//
// Grouping (our own): the influence count is the largest number of distinct
// bones that move one face. Faces are taken in material order and added to
// the current group while the group's bones stay within the influence count
// and the material stays the same; otherwise a new group starts. Each group
// gets its own copy of the vertices it uses, with the vertex's weights put in
// the slots of the group's bones (weights normalised to sum 1), so slot i is
// blended with world matrix i.
struct BoneCombination {
    static constexpr std::uint32_t kNoBone = 0xFFFFFFFFu;
    std::uint32_t attribId = 0;
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint32_t> boneIds; // influence count entries; kNoBone when unused

    // Highest slot with a bone (0 when none): the blend setting of the group.
    std::uint32_t NumBlend() const;
    std::uint32_t UsedBones() const;
};

struct BlendedMesh {
    std::uint32_t influenceCount = 0;
    std::vector<BoneCombination> groups;
    // Per blended vertex: position, normal, texture coordinate and the first
    // four slot weights; indices per group's faces.
    kit::MeshGeometry geometry;
    // All slot weights, influenceCount per blended vertex (for skinning on the processor).
    std::vector<float> slotWeights;

    static BlendedMesh Build(const kit::MeshData& mesh);
    // Index of the first group using more bones than the capacity; the group
    // count when all fit.
    std::uint32_t FirstSoftwareGroup(std::uint32_t maxBlendMatrices) const;
    // Skins the vertices of one group on the processor with its slot matrices.
    void SkinGroup(std::uint32_t group, const kit::Matrix* slotMatrices, std::vector<kit::Vector3>& positions,
                   std::vector<kit::Vector3>& normals) const;
};
