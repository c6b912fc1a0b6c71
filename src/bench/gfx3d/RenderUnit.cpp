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
    for (; frame; frame = frame->pFrameSibling.get()) {
        for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
            for (const Vector3& p : c->mesh.positions)
                points.push_back(Vec3TransformCoord(p, frame->CombinedTransformationMatrix));
        CollectPoints(frame->pFrameFirstChild.get(), points);
    }
}

} // namespace

RenderUnit::RenderUnit(const QString& mediaRoot) : m_mediaRoot(mediaRoot) {}

RenderUnit::~RenderUnit() = default;

void RenderUnit::InitScene()
{
    m_arcBall = std::make_unique<ArcBall>();
}

void RenderUnit::CleanupScene()
{
    m_arcBall.reset();
}

bool RenderUnit::AcceptDevice(const DeviceCaps& caps, bool)
{
    // Blending into the back buffer and shaders of the 3.30 level.
    return caps.rgba8Blending && caps.ShaderModel2();
}

bool RenderUnit::AdjustDeviceSettings(DeviceSettings& settings, const DeviceCaps& caps)
{
    settings.presentInterval = 0;
    if (caps.maxVertexBlendMatrices < 2)
        settings.vertexProcessing = VertexProcessing::Software;
    if (settings.vertexProcessing == VertexProcessing::Hardware ||
        settings.vertexProcessing == VertexProcessing::PureHardware)
        settings.vertexProcessing = VertexProcessing::Mixed;
    return true;
}

bool RenderUnit::LoadCharacter(RenderDevice& device, QString& error)
{
    const QString path = QDir(m_mediaRoot).filePath(QStringLiteral("tiny.x"));
    XFileData file;
    if (!XFileLoader::Load(path, file, error))
        return false;
    const QDir folder = QFileInfo(path).absoluteDir();
    QOpenGLFunctions_3_3_Core* gl = &device.Gl();
    CAllocateHierarchy alloc(m_maxBlendMatrices, [gl, folder](const QString& name) {
        auto texture = std::make_unique<Texture>();
        if (!texture->LoadFromFile(*gl, Texture::FindMeshTexture(folder, name)))
            texture.reset(); // tolerated: the subset stays untextured
        return texture;
    });
    m_animation = std::make_unique<AnimationController>();
    if (!alloc.LoadHierarchy(file, m_frameRoot, m_animation.get(), error))
        return false;
    if (m_animation->BoundTracks() == 0)
        m_animation.reset();
    if (!CAllocateHierarchy::SetupBoneMatrixPointers(m_frameRoot.get(), error))
        return false;
    if (!UploadContainers(m_frameRoot.get())) {
        error = QStringLiteral("tiny.x: a mesh cannot be made drawable");
        return false;
    }
    CAllocateHierarchy::UpdateFrameMatrices(m_frameRoot.get(), Matrix::Identity());
    std::vector<Vector3> points;
    CollectPoints(m_frameRoot.get(), points);
    if (!ComputeBoundingSphere(points.data(), points.size(), sizeof(Vector3), m_objectCenter, m_objectRadius) ||
        m_objectRadius <= 0.0f) {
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
                if (!c->gpu.Upload(m_device->Gl(), c->blended.geometry))
                    return false;
                // The groups beyond the blend capacity are skinned here into a dynamic copy.
                if (c->iAttributeSW < c->NumAttributeGroups &&
                    !c->software.Upload(m_device->Gl(), c->blended.geometry, true))
                    return false;
            } else {
                MeshGeometry g;
                g.positions = c->mesh.positions;
                g.normals = c->mesh.normals;
                g.texCoords = c->mesh.texCoords;
                g.indices = c->mesh.indices;
                if (!c->gpu.Upload(m_device->Gl(), g))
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
    m_device = &device;
    m_maxBlendMatrices = device.Caps().maxVertexBlendMatrices;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    m_text = std::make_unique<TextHelper>();
    if (!m_text->Create(device, font, 15))
        return false;
    if (!m_effect.CreateFromFile(device, QDir(m_mediaRoot).filePath(QStringLiteral("SkinnedMesh.fx"))))
        return false;
    if (!m_pipeline.Create(device))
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
    m_device = &device;
    m_pipeline.SetLighting(true);
    m_pipeline.SetAmbient(kAmbient);
    for (const char* name : kVertexShaderFiles) {
        QString error;
        const unsigned shader = ShaderCompiler::CompileVertexFile(
            device.Gl(), QDir(m_mediaRoot).filePath(QString::fromLatin1(name)), device.NeedsDepthRemap(), error);
        if (!shader) {
            Report(error);
            return false;
        }
        m_vertexShaders.push_back(shader);
    }
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    m_projection = MatrixPerspectiveFovLH(kPi / 4, aspect, m_objectRadius / 64.0f, m_objectRadius * 200.0f);
    m_pipeline.SetProjection(m_projection);
    if (m_arcBall) {
        m_arcBall->SetWindow(backBuffer.width, backBuffer.height, 0.85f);
        m_arcBall->SetTranslationRadius(m_objectRadius);
    }
    return true;
}

void RenderUnit::DeviceLost()
{
    if (m_device)
        for (unsigned shader : m_vertexShaders)
            m_device->Gl().glDeleteShader(shader);
    m_vertexShaders.clear();
}

void RenderUnit::DeviceDestroyed()
{
    m_effect.Release();
    m_text.reset();
    m_pipeline.Release();
    m_frameRoot.reset();
    m_animation.reset();
    m_device = nullptr;
}

void RenderUnit::FrameMove(RenderDevice&, double, float elapsed)
{
    Matrix world = MatrixTranslation(-m_objectCenter.x, -m_objectCenter.y, -m_objectCenter.z);
    if (m_arcBall)
        world = world * m_arcBall->GetRotationMatrix() * m_arcBall->GetTranslationMatrix();
    m_pipeline.SetWorld(0, world);
    m_view = MatrixLookAtLH(Vector3(0, 0, -2 * m_objectRadius), Vector3(0, 0, 0), Vector3(0, 1, 0));
    m_pipeline.SetView(m_view);
    if (m_animation)
        m_animation->AdvanceTime(elapsed);
    CAllocateHierarchy::UpdateFrameMatrices(m_frameRoot.get(), world);
}

void RenderUnit::FrameRender(RenderDevice& device, double, float)
{
    device.Clear(RenderDevice::ClearTarget | RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);
    m_pipeline.SetDirectionalLight(Vec3Normalize(Vector3(0, -1, 1)), Vector4(1, 1, 1, 1));
    m_pipeline.EnableLight(true);
    m_hardwareDraws = 0;
    m_softwareDraws = 0;
    DrawFrame(m_frameRoot.get());
    if (m_text) {
        m_text->Begin();
        m_text->SetInsertionPos(5, 5);
        m_text->SetForegroundColor(Vector4(1, 1, 0, 1));
        m_text->DrawTextLine(device.FrameStats());
    }
}

void RenderUnit::DrawFrame(SkinnedFrame* frame)
{
    if (!frame)
        return;
    for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
        DrawMeshContainer(*c, *frame);
    DrawFrame(frame->pFrameSibling.get());
    DrawFrame(frame->pFrameFirstChild.get());
}

void RenderUnit::SetMaterial(const TD3DXMeshContainerDerived& c, std::uint32_t attribute)
{
    if (attribute >= c.materials.size())
        return;
    m_pipeline.SetMaterial(c.materials[attribute]);
    const auto& texture = c.textures[attribute];
    m_pipeline.SetTexture(texture ? texture->Id() : 0);
}

void RenderUnit::DrawMeshContainer(TD3DXMeshContainerDerived& c, SkinnedFrame& frame)
{
    if (!c.HasSkin()) {
        m_pipeline.SetVertexBlend(0);
        m_pipeline.SetWorld(0, frame.CombinedTransformationMatrix);
        for (std::uint32_t i = 0; i < c.materials.size() && i < c.subsets.size(); ++i) {
            SetMaterial(c, i);
            m_pipeline.Draw(c.gpu, c.subsets[i].faceStart, c.subsets[i].faceCount);
        }
        return;
    }
    const auto slotMatrix = [&](std::uint32_t bone) { return c.boneOffsets[bone] * *c.boneMatrixPtrs[bone]; };
    std::uint32_t lastAttribute = BoneCombination::kNoBone;
    for (const BoneCombination& group : c.blended.groups) {
        const std::uint32_t numBlend = group.NumBlend();
        if (m_maxBlendMatrices < numBlend + 1)
            continue;
        for (std::uint32_t i = 0; i < c.NumInfl; ++i)
            if (group.boneIds[i] != BoneCombination::kNoBone)
                m_pipeline.SetWorld(static_cast<int>(i), slotMatrix(group.boneIds[i]));
        m_pipeline.SetVertexBlend(static_cast<int>(numBlend));
        if (group.attribId != lastAttribute) {
            SetMaterial(c, group.attribId);
            lastAttribute = group.attribId;
        }
        m_pipeline.Draw(c.gpu, group.faceStart, group.faceCount);
        ++m_hardwareDraws;
    }
    if (c.iAttributeSW < c.NumAttributeGroups) {
        // Groups beyond the blend capacity: the same blending on the processor.
        lastAttribute = BoneCombination::kNoBone;
        std::vector<Matrix> slotMatrices(c.NumInfl);
        m_pipeline.SetVertexBlend(0);
        m_pipeline.SetWorld(0, Matrix::Identity());
        for (std::uint32_t g = c.iAttributeSW; g < c.NumAttributeGroups; ++g) {
            const BoneCombination& group = c.blended.groups[g];
            if (m_maxBlendMatrices >= group.NumBlend() + 1)
                continue;
            for (std::uint32_t i = 0; i < c.NumInfl; ++i)
                slotMatrices[i] =
                    group.boneIds[i] != BoneCombination::kNoBone ? slotMatrix(group.boneIds[i]) : Matrix::Identity();
            c.blended.SkinGroup(g, slotMatrices.data(), m_skinnedPositions, m_skinnedNormals);
            c.software.UpdateVertices(group.vertexStart, group.vertexCount, m_skinnedPositions.data(),
                                      m_skinnedNormals.data());
            if (group.attribId != lastAttribute) {
                SetMaterial(c, group.attribId);
                lastAttribute = group.attribId;
            }
            m_pipeline.Draw(c.software, group.faceStart, group.faceCount);
            ++m_softwareDraws;
        }
    }
    m_pipeline.SetVertexBlend(0);
}
