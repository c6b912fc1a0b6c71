#include "bench/gfx3d/RenderUnit3.h"

#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/shadow/FitMeshToUnitSphere.h"
#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFont>

#include <cstdio>
#include <numbers>

using namespace kit;

namespace
{

const Vector4 kSceneAmbient{0.1f, 0.1f, 0.1f, 1.0f};
constexpr std::uint32_t kClearColour = 0x00424B79;        // ARGB (0, 66, 75, 121)
constexpr std::uint32_t kStencilClearColour = 0x00AAAAAA; // not drawn: only the stencil is cleared
const Vector3 kCameraEye{0.0f, 0.0f, -5.0f};
const Vector3 kCameraAt{0.0f, 0.0f, 0.0f};

constexpr std::array<DepthStencilFormat, 4> kAcceptOrder = {DepthStencilFormat::D24S8, DepthStencilFormat::D24X4S4,
                                                            DepthStencilFormat::D15S1, DepthStencilFormat::D24FS8};
constexpr std::array<DepthStencilFormat, 4> kPreferredOrder = {DepthStencilFormat::D24S8, DepthStencilFormat::D24X4S4,
                                                               DepthStencilFormat::D24FS8, DepthStencilFormat::D15S1};

// A stencil format works when the context can attach it beside an RGBA8
// colour buffer that it can render into.
std::optional<DepthStencilFormat> FirstWorking(const DeviceCaps& caps, const std::array<DepthStencilFormat, 4>& order)
{
    if (!caps.rgba8Texture2dTarget)
        return std::nullopt;
    for (DepthStencilFormat format : order)
        if (HasStencil(format) && caps.Supports(format))
            return format;
    return std::nullopt;
}

Matrix ToMatrix(const RowMajorMatrix& values)
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = values[static_cast<std::size_t>(i)];
    return m;
}

} // namespace

RenderUnit3::RenderUnit3(QString mediaRoot) : m_mediaRoot(std::move(mediaRoot)) {}

RenderUnit3::~RenderUnit3() = default;

QString RenderUnit3::MediaPath(const char* name) const
{
    const QString root = m_mediaRoot.isEmpty() ? ProgramFolder() : m_mediaRoot;
    return QDir(root).filePath(QString::fromLatin1(name));
}

std::array<LightSource, RenderUnit3::kLightCount> RenderUnit3::InitialLights()
{
    const std::array<Vector3, kLightCount> positions = {Vector3(-2, 3, -3), Vector3(2, 3, -3), Vector3(-2, 3, 3),
                                                        Vector3(2, 3, 3),   Vector3(-2, 3, 0), Vector3(2, 3, 0)};
    const std::array<Vector4, kLightCount> colours = {Vector4(15, 15, 15, 1), Vector4(15, 15, 15, 1),
                                                      Vector4(15, 15, 15, 1), Vector4(15, 15, 15, 1),
                                                      Vector4(15, 0, 0, 1),   Vector4(0, 0, 15, 1)};
    std::array<LightSource, kLightCount> lights{};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        lights[i].position = positions[i];
        lights[i].colour = colours[i];
        lights[i].world =
            MatrixScaling(0.1f, 0.1f, 0.1f) * MatrixTranslation(positions[i].x, positions[i].y, positions[i].z);
    }
    return lights;
}

Vector4 RenderUnit3::ShadowColour(int light)
{
    static const std::array<Vector4, kLightCount> colours = {Vector4(0, 1, 0, 0.2f), Vector4(1, 1, 0, 0.2f),
                                                             Vector4(1, 0, 0, 0.2f), Vector4(0, 0, 1, 0.2f),
                                                             Vector4(1, 0, 1, 0.2f), Vector4(0, 1, 1, 0.2f)};
    return colours[static_cast<std::size_t>(light)];
}

Vector4 RenderUnit3::BrightenColour(const Vector4& colour)
{
    const auto bright = [](float c) { return c > 0.5f ? 5.0f : c; };
    return Vector4(bright(colour.r), bright(colour.g), bright(colour.b), colour.a);
}

std::optional<DepthStencilFormat> RenderUnit3::AcceptedStencilFormat(const DeviceCaps& caps)
{
    return FirstWorking(caps, kAcceptOrder);
}

std::optional<DepthStencilFormat> RenderUnit3::PreferredStencilFormat(const DeviceCaps& caps)
{
    return FirstWorking(caps, kPreferredOrder);
}

void RenderUnit3::InitScene()
{
    m_viewCamera = std::make_unique<FirstPersonCamera>();
    m_meshCamera = std::make_unique<ModelViewerCamera>();
    m_lightCamera = std::make_unique<ModelViewerCamera>();
    for (auto& background : m_backgrounds)
        background = std::make_unique<Mesh>();
    m_lightSphere = std::make_unique<Mesh>();
    m_character = std::make_unique<Mesh>();
}

void RenderUnit3::StartSampling()
{
    m_activeLights.store(1, std::memory_order_release);
    SetUpLights();
    m_backgroundWorld[0] = MatrixTranslation(0.0f, 2.0f, 0.0f);
    m_backgroundWorld[1] = MatrixScaling(0.3f, 0.3f, 0.3f) * MatrixTranslation(0.0f, 1.5f, 0.0f);
}

void RenderUnit3::SetUpLights()
{
    m_lights = InitialLights();
    for (LightSource& light : m_lights)
        light.colour = BrightenColour(light.colour);
}

void RenderUnit3::BeforeSample(int index)
{
    if (index % 2 == 0)
        RaiseActiveLightCount();
}

void RenderUnit3::RaiseActiveLightCount()
{
    int count = m_activeLights.load(std::memory_order_relaxed);
    while (count < kLightCount && !m_activeLights.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
    }
}

void RenderUnit3::CleanupScene()
{
    m_viewCamera.reset();
    m_meshCamera.reset();
    m_lightCamera.reset();
    for (auto& background : m_backgrounds)
        background.reset();
    m_lightSphere.reset();
    m_character.reset();
}

bool RenderUnit3::AcceptDevice(const DeviceCaps& caps, bool)
{
    return caps.rgba8Blending && caps.ShaderModel2() && AcceptedStencilFormat(caps).has_value();
}

bool RenderUnit3::AdjustDeviceSettings(DeviceSettings& settings, const DeviceCaps& caps)
{
    settings.presentInterval = 0;
    if (!caps.ShaderModel2())
        settings.vertexProcessing = VertexProcessing::Software;
    if (const auto format = PreferredStencilFormat(caps))
        settings.depthStencil = *format;
    return true;
}

bool RenderUnit3::DeviceCreated(RenderDevice& device, const BackBufferDesc&)
{
    // Without InitScene (a device made on its own, e.g. by a tool) the scene
    // makes its objects now.
    if (!m_character)
        InitScene();
    m_device = &device;
    auto& gl = device.Gl();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    if (!m_text.Create(device, font, 15))
        return false;
    if (!m_effect.CreateFromFile(device, MediaPath("ShadowVolume.fx")))
        return false;
    const bool twoSided = device.Caps().twoSidedStencil;
    m_showShadowTechnique = twoSided ? "ShowShadowVolume2Sided" : "ShowShadowVolume";
    m_renderShadowTechnique = twoSided ? "RenderShadowVolume2Sided" : "RenderShadowVolume";
    for (const std::string& name : {std::string("RenderSceneAmbient"), std::string("RenderScene"),
                                    m_showShadowTechnique, m_renderShadowTechnique}) {
        if (!m_effect.HasTechnique(name)) {
            std::fprintf(stderr, "ShadowVolume.fx: no technique %s\n", name.c_str());
            return false;
        }
    }

    const std::pair<Mesh*, const char*> meshes[] = {{m_backgrounds[0].get(), "misc/cell.x"},
                                                    {m_backgrounds[1].get(), "misc/seafloor.x"},
                                                    {m_lightSphere.get(), "misc/sphere0.x"},
                                                    {m_character.get(), "dwarf/dwarf.x"}};
    for (const auto& [mesh, file] : meshes) {
        if (!mesh->Create(gl, MediaPath(file))) {
            std::fprintf(stderr, "%s\n", mesh->LastError().toLocal8Bit().constData());
            return false;
        }
    }
    m_characterScaling = ToMatrix(FitMeshToUnitSphere(m_character->Data().positions));

    for (auto* camera : std::initializer_list<Camera*>{m_viewCamera.get(), m_meshCamera.get(), m_lightCamera.get()})
        camera->SetViewParams(kCameraEye, kCameraAt);

    return m_defaultTexture.CreateSolid(gl, 1, 1, 0xFFFFFFFFu);
}

bool RenderUnit3::DeviceReset(RenderDevice& device, const BackBufferDesc& backBuffer)
{
    m_device = &device;
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    m_viewCamera->SetProjParams(std::numbers::pi_v<float> / 4.0f, aspect, kNearClip, kFarClip);
    m_meshCamera->SetWindow(backBuffer.width, backBuffer.height, 0.9f);
    m_lightCamera->SetWindow(backBuffer.width, backBuffer.height, 0.9f);
    m_effect.SetFloat("g_fFarClip", kFarClip - 0.1f);
    m_effect.SetMatrix("g_mProj", m_viewCamera->GetProjMatrix());
    BuildShadowVolume(device);
    return true;
}

void RenderUnit3::BuildShadowVolume(RenderDevice& device)
{
    m_shadowVolume.Release();
    const MeshData& data = m_character->Data();
    TriangleMesh input;
    input.positions = data.positions;
    input.indices = data.indices;
    const ShadowVolumeResult built = BuildShadowVolumeMesh(input);
    // A failed build only means no shadows are drawn.
    if (built.mesh)
        m_shadowVolume.Upload(device.Gl(), *built.mesh);
}

void RenderUnit3::DeviceLost()
{
    m_shadowVolume.Release();
}

void RenderUnit3::DeviceDestroyed()
{
    for (auto* mesh : {m_backgrounds[0].get(), m_backgrounds[1].get(), m_lightSphere.get(), m_character.get()})
        if (mesh)
            mesh->Destroy();
    m_shadowVolume.Release();
    m_defaultTexture.Release();
    m_effect.Release();
    m_text.Release();
    m_device = nullptr;
}

void RenderUnit3::FrameMove(RenderDevice&, double, float elapsed)
{
    m_viewCamera->FrameMove(elapsed);
    m_meshCamera->FrameMove(elapsed);
    m_lightCamera->FrameMove(elapsed);
}

void RenderUnit3::FrameRender(RenderDevice& device, double, float)
{
    // Read once: the sampling thread may raise it during the frame.
    const int activeLights = ActiveLightCount();
    device.Clear(RenderDevice::ClearTarget | RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);

    m_effect.SetTechnique("RenderSceneAmbient");
    m_effect.SetVector("g_vAmbient", kSceneAmbient);
    DrawSceneObjects(true, activeLights);

    const Matrix& view = m_viewCamera->GetViewMatrix();
    for (int l = 0; l < activeLights; ++l) {
        const LightSource& light = m_lights[static_cast<std::size_t>(l)];
        device.Clear(RenderDevice::ClearStencil, kStencilClearColour, 1.0f, 0);
        m_effect.SetVector("g_vLightView",
                           Vec4Transform(Vector4(light.position, 1.0f), m_lightCamera->GetWorldMatrix() * view));
        m_effect.SetVector("g_vLightColor", light.colour);

        m_effect.SetTechnique(m_shadowDisplay == ShadowDisplay::Shown ? m_showShadowTechnique
                                                                      : m_renderShadowTechnique);
        m_effect.SetVector("g_vShadowColor", ShadowColour(l));
        // The world-view matrices are still the character's, from the
        // drawing just before: the space the volume is in.
        if (m_shadowVolume.IsValid()) {
            const int passes = m_effect.Begin();
            for (int p = 0; p < passes; ++p) {
                m_effect.BeginPass(p);
                m_effect.CommitChanges();
                m_shadowVolume.Draw();
                m_effect.EndPass();
            }
            m_effect.End();
        }

        m_effect.SetTechnique("RenderScene");
        DrawSceneObjects(false, activeLights);
    }

    m_text.Begin();
    m_text.SetInsertionPos(5, 5);
    m_text.SetForegroundColor(Vector4(1.0f, 1.0f, 0.0f, 1.0f));
    m_text.DrawTextLine(device.FrameStats());
}

void RenderUnit3::DrawSceneObjects(bool withLightSpheres, int activeLights)
{
    const Matrix& view = m_viewCamera->GetViewMatrix();
    const Matrix& proj = m_viewCamera->GetProjMatrix();
    const Matrix viewProj = view * proj;

    if (withLightSpheres) {
        const std::string technique = m_effect.CurrentTechnique();
        m_effect.SetTechnique("RenderSceneAmbient");
        m_effect.SetTexture("g_txScene", m_defaultTexture.Id());
        m_effect.SetVector("g_vMatColor", Vector4(1.0f));
        const int passes = m_effect.Begin();
        for (int p = 0; p < passes; ++p) {
            m_effect.BeginPass(p);
            for (int l = 0; l < activeLights; ++l) {
                const LightSource& light = m_lights[static_cast<std::size_t>(l)];
                for (int s = 0; s < m_lightSphere->NumMaterials(); ++s) {
                    const Matrix world = light.world * m_lightCamera->GetWorldMatrix();
                    const Matrix worldView = world * view;
                    m_effect.SetMatrix("g_mWorldView", worldView);
                    m_effect.SetMatrix("g_mWorldViewProjection", worldView * proj);
                    m_effect.SetVector("g_vAmbient", light.colour);
                    m_effect.CommitChanges();
                    m_lightSphere->DrawSubset(s);
                }
            }
            m_effect.EndPass();
        }
        m_effect.End();
        m_effect.SetTechnique(technique);
        m_effect.SetVector("g_vAmbient", kSceneAmbient);
    }

    const Matrix& background = m_backgroundWorld[static_cast<std::size_t>(m_currentBackground)];
    m_effect.SetMatrix("g_mWorldViewProjection", background * viewProj);
    m_effect.SetMatrix("g_mWorldView", background * view);
    DrawMesh(*m_backgrounds[static_cast<std::size_t>(m_currentBackground)]);

    const Matrix world = m_characterScaling * m_meshCamera->GetWorldMatrix();
    m_effect.SetMatrix("g_mWorldViewProjection", world * viewProj);
    m_effect.SetMatrix("g_mWorldView", world * view);
    DrawMesh(*m_character);
}

void RenderUnit3::DrawMesh(const Mesh& mesh)
{
    const int passes = m_effect.Begin();
    for (int p = 0; p < passes; ++p) {
        m_effect.BeginPass(p);
        for (int s = 0; s < mesh.NumMaterials(); ++s) {
            m_effect.SetVector("g_vMatColor", mesh.Material(s).diffuse);
            const unsigned texture = mesh.TextureOf(s);
            m_effect.SetTexture("g_txScene", texture ? texture : m_defaultTexture.Id());
            m_effect.CommitChanges();
            mesh.DrawSubset(s);
        }
        m_effect.EndPass();
    }
    m_effect.End();
}
