#pragma once

#include "bench/gfx3d/AnimationController.h"
#include "bench/gfx3d/SkinnedFrame.h"
#include "bench/gfx3d/kit/XFileData.h"

#include <QString>

#include <functional>
#include <memory>

// Builds the character's frames and mesh containers from a mesh file.
class CAllocateHierarchy
{
public:
    // Loads a material's texture (file name as written); null when missing.
    using TextureLoader = std::function<std::unique_ptr<kit::Texture>(const QString& file)>;

    CAllocateHierarchy(std::uint32_t maxVertexBlendMatrices, TextureLoader loadTexture = {})
        : maxBlend_(maxVertexBlendMatrices), loadTexture_(std::move(loadTexture))
    {
    }

    std::unique_ptr<SkinnedFrame> CreateFrame(const QString& name) const;
    // Normals computed when missing, one grey material when there is none,
    // bone offsets copied and the blended mesh made for skinned meshes.
    // Null (with a reason) for a mesh without faces.
    std::unique_ptr<TD3DXMeshContainerDerived> CreateMeshContainer(const QString& name, kit::MeshData mesh,
                                                                   QString& error) const;
    // Makes the blended mesh and its first software group for this capacity.
    void GenerateSkinnedMesh(TD3DXMeshContainerDerived& container) const;

    // The whole file: frames in file order (children become a sibling chain),
    // the first animation set bound to the frames. False with a reason.
    bool LoadHierarchy(const kit::XFileData& file, std::unique_ptr<SkinnedFrame>& root, AnimationController* controller,
                       QString& error) const;

    // Points every bone of every skinned container at the combined matrix of
    // the frame of the same name; false when a bone has no such frame.
    static bool SetupBoneMatrixPointers(SkinnedFrame* root, QString& error);
    static SkinnedFrame* FindFrame(SkinnedFrame* root, const QString& name);
    // combined = own × parent, down the tree; siblings share the parent's.
    static void UpdateFrameMatrices(SkinnedFrame* frame, const kit::Matrix& parent);

private:
    std::unique_ptr<SkinnedFrame> Build(const kit::XFileData& file, const kit::FrameData& frame, QString& error) const;

    std::uint32_t maxBlend_;
    TextureLoader loadTexture_;
};
