/*
 * Turns loaded file data into the runtime frame tree. Build creates a frame for each file frame
 * and a mesh container for each mesh it names, then recurses into the children.
 * CreateMeshContainer fills gaps in each mesh and prepares skinned meshes through
 * GenerateSkinnedMesh. LoadHierarchy binds the first animation set by frame name.
 * SetupBoneMatrixPointers needs the finished tree, and the bone pointers it sets read combined
 * matrices that only UpdateFrameMatrices fills.
 */
#include "bench/gfx3d/CAllocateHierarchy.h"

#include "bench/gfx3d/kit/Mesh.h"

using namespace kit;

std::unique_ptr<SkinnedFrame> CAllocateHierarchy::CreateFrame(const QString& name) const
{
    auto frame = std::make_unique<SkinnedFrame>();
    frame->Name = name;
    return frame;
}

std::unique_ptr<TD3DXMeshContainerDerived> CAllocateHierarchy::CreateMeshContainer(const QString& name, MeshData mesh,
                                                                                   QString& error) const
{
    // The mesh arrives by value, so the normals and default material added below never change the
    // file data.
    if (mesh.positions.empty() || mesh.indices.empty()) {
        error = QStringLiteral("mesh \"%1\" has no faces").arg(name);
        return nullptr;
    }
    auto container = std::make_unique<TD3DXMeshContainerDerived>();
    container->Name = name;
    if (!mesh.HasNormals())
        mesh.ComputeNormals();
    if (mesh.materials.empty()) {
        MaterialData grey;
        grey.diffuse = Vector4(0.5f, 0.5f, 0.5f, 0.0f);
        grey.ambient = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        grey.specular = Vector4(0.5f, 0.5f, 0.5f, 0.0f);
        mesh.materials.push_back(grey);
        // Every face gets attribute 0, so each one uses the added grey material.
        mesh.attributes.assign(mesh.FaceCount(), 0);
    }
    container->materials = mesh.materials;
    // textures stays index-aligned with materials: one entry per material, null when no file is
    // named, no loader was given or the loader returns null.
    for (const MaterialData& material : container->materials)
        container->textures.push_back(
            !material.textureFile.isEmpty() && loadTexture_ ? loadTexture_(material.textureFile) : nullptr);
    if (mesh.HasSkin()) {
        container->skinInfo = mesh.bones;
        for (const BoneData& bone : mesh.bones)
            container->boneOffsets.push_back(bone.offset);
        // The mesh moves into the container first because GenerateSkinnedMesh reads c.mesh.
        container->mesh = std::move(mesh);
        GenerateSkinnedMesh(*container);
    } else {
        container->subsets = Mesh::SortByAttribute(mesh);
        container->mesh = std::move(mesh);
    }
    return container;
}

void CAllocateHierarchy::GenerateSkinnedMesh(TD3DXMeshContainerDerived& c) const
{
    c.blended = BlendedMesh::Build(c.mesh);
    c.NumInfl = c.blended.influenceCount;
    c.NumAttributeGroups = static_cast<std::uint32_t>(c.blended.groups.size());
    // iAttributeSW equals the group count when every group fits maxBlend_.
    c.iAttributeSW = c.blended.FirstSoftwareGroup(maxBlend_);
}

std::unique_ptr<SkinnedFrame> CAllocateHierarchy::Build(const XFileData& file, const FrameData& data,
                                                        QString& error) const
{
    auto frame = CreateFrame(data.name);
    frame->TransformationMatrix = data.transform;
    // tail always points at the empty link at the chain's end, so containers keep file order.
    std::unique_ptr<TD3DXMeshContainerDerived>* tail = &frame->pMeshContainer;
    for (int index : data.meshes) {
        const MeshData& mesh = file.meshes[static_cast<std::size_t>(index)];
        auto container = CreateMeshContainer(mesh.name, mesh, error);
        if (!container)
            return nullptr;
        *tail = std::move(container);
        tail = &(*tail)->pNextMeshContainer;
    }
    // Children become a chain through the first child's pFrameSibling links.
    std::unique_ptr<SkinnedFrame>* child = &frame->pFrameFirstChild;
    for (const FrameData& c : data.children) {
        *child = Build(file, c, error);
        if (!*child)
            return nullptr;
        child = &(*child)->pFrameSibling;
    }
    return frame;
}

bool CAllocateHierarchy::LoadHierarchy(const XFileData& file, std::unique_ptr<SkinnedFrame>& root,
                                       AnimationController* controller, QString& error) const
{
    root = Build(file, file.root, error);
    if (!root)
        return false;
    if (controller && !file.animations.empty()) {
        SkinnedFrame* top = root.get();
        // The controller receives pointers into frames owned by root, so they are valid only while
        // root keeps that tree.
        controller->Bind(file.animations.front(), [top](const QString& name) -> Matrix* {
            SkinnedFrame* frame = FindFrame(top, name);
            return frame ? &frame->TransformationMatrix : nullptr;
        });
    }
    return true;
}

SkinnedFrame* CAllocateHierarchy::FindFrame(SkinnedFrame* frame, const QString& name)
{
    // Depth-first, each frame before its children, then its siblings; when names repeat, the first
    // frame reached wins.
    for (; frame; frame = frame->pFrameSibling.get()) {
        if (frame->Name == name)
            return frame;
        if (SkinnedFrame* found = FindFrame(frame->pFrameFirstChild.get(), name))
            return found;
    }
    return nullptr;
}

namespace
{

bool Link(SkinnedFrame* root, SkinnedFrame* frame, QString& error)
{
    for (; frame; frame = frame->pFrameSibling.get()) {
        for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get()) {
            if (!c->HasSkin())
                continue;
            // Pointers stay index-aligned with skinInfo and boneOffsets.
            c->boneMatrixPtrs.assign(c->skinInfo.size(), nullptr);
            for (std::size_t b = 0; b < c->skinInfo.size(); ++b) {
                SkinnedFrame* bone = CAllocateHierarchy::FindFrame(root, c->skinInfo[b].name);
                if (!bone) {
                    error = QStringLiteral("bone \"%1\" has no frame").arg(c->skinInfo[b].name);
                    return false;
                }
                // The combined matrix this points at holds a current value only after
                // UpdateFrameMatrices has run.
                c->boneMatrixPtrs[b] = &bone->CombinedTransformationMatrix;
            }
        }
        if (!Link(root, frame->pFrameFirstChild.get(), error))
            return false;
    }
    return true;
}

} // namespace

bool CAllocateHierarchy::SetupBoneMatrixPointers(SkinnedFrame* root, QString& error)
{
    return Link(root, root, error);
}

void CAllocateHierarchy::UpdateFrameMatrices(SkinnedFrame* frame, const Matrix& parent)
{
    for (; frame; frame = frame->pFrameSibling.get()) {
        frame->CombinedTransformationMatrix = frame->TransformationMatrix * parent;
        UpdateFrameMatrices(frame->pFrameFirstChild.get(), frame->CombinedTransformationMatrix);
    }
}
