#pragma once

#include "bench/gfx3d/BlendedMesh.h"
#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/MeshData.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QString>

#include <memory>
#include <vector>

// One mesh of the character's hierarchy with what drawing it needs.
struct TD3DXMeshContainerDerived {
    QString Name;
    kit::MeshData mesh; // as loaded, with normals
    std::vector<kit::MaterialData> materials;
    std::vector<std::unique_ptr<kit::Texture>> textures; // one per material, null for none
    std::unique_ptr<TD3DXMeshContainerDerived> pNextMeshContainer;

    // Skinned meshes only.
    std::vector<kit::BoneData> skinInfo;
    std::vector<kit::Matrix> boneOffsets;
    std::vector<const kit::Matrix*> boneMatrixPtrs; // combined matrix of each bone's frame
    BlendedMesh blended;
    std::uint32_t NumAttributeGroups = 0;
    std::uint32_t NumInfl = 0;
    std::uint32_t iAttributeSW = 0; // first group beyond the blend capacity

    // Unskinned meshes only: faces sorted by material, one subset per material.
    std::vector<kit::MeshSubset> subsets;

    // On the GPU (filled by the scene): the drawable mesh, and for groups
    // skinned on the processor a dynamic copy.
    kit::GpuMesh gpu;
    kit::GpuMesh software;

    bool HasSkin() const { return !skinInfo.empty(); }
};

// A frame of the hierarchy; combined = own matrix × the parent's combined.
struct SkinnedFrame {
    QString Name;
    kit::Matrix TransformationMatrix;
    kit::Matrix CombinedTransformationMatrix;
    std::unique_ptr<TD3DXMeshContainerDerived> pMeshContainer;
    std::unique_ptr<SkinnedFrame> pFrameSibling;
    std::unique_ptr<SkinnedFrame> pFrameFirstChild;
};
