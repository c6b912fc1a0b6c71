/*
 * Drives the skinned-character test through device callbacks. DeviceCreated loads text, effect,
 * pipeline and the character. DeviceReset compiles the vertex shaders and sets a projection sized
 * to the character. FrameMove poses the frames and FrameRender draws them. DrawMeshContainer draws
 * skinned groups that fit the blend capacity with device blending, and the rest by skinning on the
 * processor into a dynamic copy.
 */
#include "bench/gfx3d/RenderUnit.h"

#include "bench/gfx3d/CAllocateHierarchy.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/ShaderCompiler.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdio>

using namespace kit;

namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr std::uint32_t kClearColour = 0x00424B79; // ARGB (0, 66, 75, 121)
constexpr std::uint32_t kAmbient = 0x33333333;
const char* const kVertexShaderFiles[] = {"skinmesh1.vsh", "skinmesh2.vsh", "skinmesh3.vsh", "skinmesh4.vsh"};

void Report(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Every point of every mesh where the frames put it.
void CollectPoints(SkinnedFrame* frame, std::vector<Vector3>& points)
{
    // Called after matrices are combined from the identity, so the points lie in the pose given by
    // the file's frame matrices.
    for (; frame; frame = frame->pFrameSibling.get()) {
        for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
            for (const Vector3& p : c->mesh.positions)
                points.push_back(Vec3TransformCoord(p, frame->CombinedTransformationMatrix));
        CollectPoints(frame->pFrameFirstChild.get(), points);
    }
}

} // namespace

RenderUnit::RenderUnit(const QString& mediaRoot) : mediaRoot_(mediaRoot) {}

RenderUnit::~RenderUnit() = default;

void RenderUnit::InitScene()
{
    arcBall_ = std::make_unique<ArcBall>();
}

void RenderUnit::CleanupScene()
{
    arcBall_.reset();
}

bool RenderUnit::AcceptDevice(const DeviceCaps& caps, bool)
{
    // Blending into the back buffer and shaders of the 3.30 level.
    return caps.rgba8Blending && caps.ShaderModel2();
}

bool RenderUnit::AdjustDeviceSettings(DeviceSettings& settings, const DeviceCaps& caps)
{
    settings.presentInterval = 0;
    // Fewer than two blend matrices forces software vertex processing, and either hardware setting
    // is turned into mixed.
    if (caps.maxVertexBlendMatrices < 2)
        settings.vertexProcessing = VertexProcessing::Software;
    if (settings.vertexProcessing == VertexProcessing::Hardware ||
        settings.vertexProcessing == VertexProcessing::PureHardware)
        settings.vertexProcessing = VertexProcessing::Mixed;
    return true;
}

bool RenderUnit::LoadCharacter(RenderDevice& device, QString& error)
{
    const QString path = QDir(mediaRoot_).filePath(QStringLiteral("tiny.x"));
    XFileData file;
    if (!XFileLoader::Load(path, file, error))
        return false;
    const QDir folder = QFileInfo(path).absoluteDir();
    QOpenGLFunctions_3_3_Core* gl = &device.Gl();
    // Texture names are resolved against the folder of tiny.x.
    CAllocateHierarchy alloc(maxBlendMatrices_, [gl, folder](const QString& name) {
        auto texture = std::make_unique<Texture>();
        if (!texture->LoadFromFile(*gl, Texture::FindMeshTexture(folder, name)))
            texture.reset(); // tolerated: the subset stays untextured
        return texture;
    });
    // The controller exists before loading so LoadHierarchy can bind to it. It is dropped when no
    // track found a frame, and FrameMove then skips animation.
    animation_ = std::make_unique<AnimationController>();
    if (!alloc.LoadHierarchy(file, frameRoot_, animation_.get(), error))
        return false;
    if (animation_->BoundTracks() == 0)
        animation_.reset();
    // Bone pointers need the complete tree, so they are linked after LoadHierarchy.
    if (!CAllocateHierarchy::SetupBoneMatrixPointers(frameRoot_.get(), error))
        return false;
    if (!UploadContainers(frameRoot_.get())) {
        error = QStringLiteral("tiny.x: a mesh cannot be made drawable");
        return false;
    }
    // Combining from the identity gives the file's own pose, which the bounding sphere is measured
    // on.
    CAllocateHierarchy::UpdateFrameMatrices(frameRoot_.get(), Matrix::Identity());
    std::vector<Vector3> points;
    CollectPoints(frameRoot_.get(), points);
    // A zero radius would make the near plane and the camera distance zero, so it counts as
    // failure.
    if (!ComputeBoundingSphere(points.data(), points.size(), sizeof(Vector3), objectCenter_, objectRadius_) ||
        objectRadius_ <= 0.0f) {
        error = QStringLiteral("tiny.x: no points");
        return false;
    }
    return true;
}

bool RenderUnit::UploadContainers(SkinnedFrame* frame)
{
    for (; frame; frame = frame->pFrameSibling.get()) {
        for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get()) {
            if (c->HasSkin()) {
                if (!c->gpu.Upload(device_->Gl(), c->blended.geometry))
                    return false;
                // The groups beyond the blend capacity are skinned here into a dynamic copy.
                if (c->iAttributeSW < c->NumAttributeGroups &&
                    !c->software.Upload(device_->Gl(), c->blended.geometry, true))
                    return false;
            } else {
                MeshGeometry g;
                g.positions = c->mesh.positions;
                g.normals = c->mesh.normals;
                g.texCoords = c->mesh.texCoords;
                g.indices = c->mesh.indices;
                if (!c->gpu.Upload(device_->Gl(), g))
                    return false;
            }
        }
        if (!UploadContainers(frame->pFrameFirstChild.get()))
            return false;
    }
    return true;
}

bool RenderUnit::DeviceCreated(RenderDevice& device, const BackBufferDesc&)
{
    device_ = &device;
    // Read before LoadCharacter, which builds the groups against this capacity.
    maxBlendMatrices_ = device.Caps().maxVertexBlendMatrices;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    text_ = std::make_unique<TextHelper>();
    if (!text_->Create(device, font, 15))
        return false;
    if (!effect_.CreateFromFile(device, QDir(mediaRoot_).filePath(QStringLiteral("SkinnedMesh.fx"))))
        return false;
    if (!pipeline_.Create(device))
        return false;
    QString error;
    if (!LoadCharacter(device, error)) {
        Report(error);
        return false;
    }
    return true;
}

bool RenderUnit::DeviceReset(RenderDevice& device, const BackBufferDesc& backBuffer)
{
    device_ = &device;
    pipeline_.SetLighting(true);
    pipeline_.SetAmbient(kAmbient);
    // Shaders are compiled on every reset and deleted in DeviceLost, so each reset adds one set.
    for (const char* name : kVertexShaderFiles) {
        QString error;
        const unsigned shader = ShaderCompiler::CompileVertexFile(
            device.Gl(), QDir(mediaRoot_).filePath(QString::fromLatin1(name)), device.NeedsDepthRemap(), error);
        if (!shader) {
            Report(error);
            return false;
        }
        vertexShaders_.push_back(shader);
    }
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    // Near and far scale with the radius: a radius of 64 gives near 1 and far 12800.
    projection_ = MatrixPerspectiveFovLH(kPi / 4, aspect, objectRadius_ / 64.0f, objectRadius_ * 200.0f);
    pipeline_.SetProjection(projection_);
    // arcBall_ exists only between InitScene and CleanupScene.
    if (arcBall_) {
        arcBall_->SetWindow(backBuffer.width, backBuffer.height, 0.85f);
        arcBall_->SetTranslationRadius(objectRadius_);
    }
    return true;
}

void RenderUnit::DeviceLost()
{
    if (device_)
        for (unsigned shader : vertexShaders_)
            device_->Gl().glDeleteShader(shader);
    vertexShaders_.clear();
}

void RenderUnit::DeviceDestroyed()
{
    effect_.Release();
    text_.reset();
    pipeline_.Release();
    frameRoot_.reset();
    animation_.reset();
    device_ = nullptr;
}

void RenderUnit::FrameMove(RenderDevice&, double, float elapsed)
{
    // The character's centre is moved to the origin before the arc-ball rotation and translation
    // apply.
    Matrix world = MatrixTranslation(-objectCenter_.x, -objectCenter_.y, -objectCenter_.z);
    if (arcBall_)
        world = world * arcBall_->GetRotationMatrix() * arcBall_->GetTranslationMatrix();
    pipeline_.SetWorld(0, world);
    // The camera stands two radii back on −z, looking at the origin.
    view_ = MatrixLookAtLH(Vector3(0, 0, -2 * objectRadius_), Vector3(0, 0, 0), Vector3(0, 1, 0));
    pipeline_.SetView(view_);
    // Animation advances before matrices are combined, so this frame's pose reaches the bone
    // matrices.
    if (animation_)
        animation_->AdvanceTime(elapsed);
    // world is the root's parent, so every combined matrix, and with it every slot matrix, already
    // includes it.
    CAllocateHierarchy::UpdateFrameMatrices(frameRoot_.get(), world);
}

void RenderUnit::FrameRender(RenderDevice& device, double, float)
{
    device.Clear(RenderDevice::ClearTarget | RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);
    pipeline_.SetDirectionalLight(Vec3Normalize(Vector3(0, -1, 1)), Vector4(1, 1, 1, 1));
    pipeline_.EnableLight(true);
    hardwareDraws_ = 0;
    softwareDraws_ = 0;
    DrawFrame(frameRoot_.get());
    if (text_) {
        text_->Begin();
        text_->SetInsertionPos(5, 5);
        text_->SetForegroundColor(Vector4(1, 1, 0, 1));
        text_->DrawTextLine(device.FrameStats());
    }
}

void RenderUnit::DrawFrame(SkinnedFrame* frame)
{
    if (!frame)
        return;
    for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
        DrawMeshContainer(*c, *frame);
    // Siblings are drawn before children; each frame of the tree is visited once.
    DrawFrame(frame->pFrameSibling.get());
    DrawFrame(frame->pFrameFirstChild.get());
}

void RenderUnit::SetMaterial(const TD3DXMeshContainerDerived& c, std::uint32_t attribute)
{
    // An attribute past the material list leaves the previous material and texture bound.
    if (attribute >= c.materials.size())
        return;
    pipeline_.SetMaterial(c.materials[attribute]);
    // textures has one entry per material, so the same index is valid here.
    const auto& texture = c.textures[attribute];
    pipeline_.SetTexture(texture ? texture->Id() : 0);
}

void RenderUnit::DrawMeshContainer(TD3DXMeshContainerDerived& c, SkinnedFrame& frame)
{
    if (!c.HasSkin()) {
        // Unskinned containers draw each material subset with the frame's combined matrix as the
        // only world matrix.
        pipeline_.SetVertexBlend(0);
        pipeline_.SetWorld(0, frame.CombinedTransformationMatrix);
        for (std::uint32_t i = 0; i < c.materials.size() && i < c.subsets.size(); ++i) {
            SetMaterial(c, i);
            pipeline_.Draw(c.gpu, c.subsets[i].faceStart, c.subsets[i].faceCount);
        }
        return;
    }
    // A bone's slot matrix is its offset times its frame's combined matrix.
    const auto slotMatrix = [&](std::uint32_t bone) { return c.boneOffsets[bone] * *c.boneMatrixPtrs[bone]; };
    std::uint32_t lastAttribute = BoneCombination::kNoBone;
    for (const BoneCombination& group : c.blended.groups) {
        const std::uint32_t numBlend = group.NumBlend();
        // A group needs numBlend + 1 matrices, for slots 0 to numBlend; groups needing more are
        // left to the processor pass below.
        if (maxBlendMatrices_ < numBlend + 1)
            continue;
        for (std::uint32_t i = 0; i < c.NumInfl; ++i)
            if (group.boneIds[i] != BoneCombination::kNoBone)
                pipeline_.SetWorld(static_cast<int>(i), slotMatrix(group.boneIds[i]));
        pipeline_.SetVertexBlend(static_cast<int>(numBlend));
        // The material is set only when it differs from the previous group's.
        if (group.attribId != lastAttribute) {
            SetMaterial(c, group.attribId);
            lastAttribute = group.attribId;
        }
        pipeline_.Draw(c.gpu, group.faceStart, group.faceCount);
        ++hardwareDraws_;
    }
    if (c.iAttributeSW < c.NumAttributeGroups) {
        // Groups beyond the blend capacity: the same blending on the processor.
        lastAttribute = BoneCombination::kNoBone;
        std::vector<Matrix> slotMatrices(c.NumInfl);
        pipeline_.SetVertexBlend(0);
        // Identity world, because SkinGroup's output is already in world space through the slot
        // matrices.
        pipeline_.SetWorld(0, Matrix::Identity());
        for (std::uint32_t g = c.iAttributeSW; g < c.NumAttributeGroups; ++g) {
            const BoneCombination& group = c.blended.groups[g];
            // Groups that fit the capacity were drawn by the device above and are skipped.
            if (maxBlendMatrices_ >= group.NumBlend() + 1)
                continue;
            for (std::uint32_t i = 0; i < c.NumInfl; ++i)
                slotMatrices[i] =
                    group.boneIds[i] != BoneCombination::kNoBone ? slotMatrix(group.boneIds[i]) : Matrix::Identity();
            c.blended.SkinGroup(g, slotMatrices.data(), skinnedPositions_, skinnedNormals_);
            // Only this group's vertex range is rewritten. faceStart addresses the same layout as
            // in the device buffer, since both copies were uploaded from the same geometry.
            c.software.UpdateVertices(group.vertexStart, group.vertexCount, skinnedPositions_.data(),
                                      skinnedNormals_.data());
            if (group.attribId != lastAttribute) {
                SetMaterial(c, group.attribId);
                lastAttribute = group.attribId;
            }
            pipeline_.Draw(c.software, group.faceStart, group.faceCount);
            ++softwareDraws_;
        }
    }
    // Blending is switched off so later draws are not blended.
    pipeline_.SetVertexBlend(0);
}
