/*
 * Draws a character over one of two backgrounds, lit by up to six point lights, with stencil
 * shadow volumes and a small glowing sphere at each light. DeviceCreated loads the meshes and the
 * effect, and picks two-sided or one-sided shadow techniques from the caps. DeviceReset sets
 * projections and rebuilds the shadow volume from the character's geometry, which DeviceLost
 * frees. FrameRender draws an ambient pass, then for each active light clears the stencil, marks
 * the light's shadow volume and adds that light's lighting. The active light count is atomic: it
 * starts at one in StartSampling and is raised by one on every even BeforeSample index, up to six.
 */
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
// DeviceCreated starts all three cameras here, looking at the origin.
const Vector3 kCameraEye{0.0f, 0.0f, -5.0f};
const Vector3 kCameraAt{0.0f, 0.0f, 0.0f};

// Acceptance only asks whether any entry works, so order matters only for the preferred list,
// which tries D24FS8 before D15S1.
constexpr std::array<DepthStencilFormat, 4> kAcceptOrder = {DepthStencilFormat::D24S8, DepthStencilFormat::D24X4S4,
                                                            DepthStencilFormat::D15S1, DepthStencilFormat::D24FS8};
constexpr std::array<DepthStencilFormat, 4> kPreferredOrder = {DepthStencilFormat::D24S8, DepthStencilFormat::D24X4S4,
                                                               DepthStencilFormat::D24FS8, DepthStencilFormat::D15S1};

// A stencil format works when the context can attach it beside an RGBA8
// colour buffer that it can render into.
std::optional<DepthStencilFormat> FirstWorking(const DeviceCaps& caps, const std::array<DepthStencilFormat, 4>& order)
{
    // Without an RGBA8 2D render target no format qualifies, whatever stencil formats the context
    // has.
    if (!caps.rgba8Texture2dTarget)
        return std::nullopt;
    for (DepthStencilFormat format : order)
        if (HasStencil(format) && caps.Supports(format))
            return format;
    return std::nullopt;
}

Matrix ToMatrix(const RowMajorMatrix& values)
{
    // The values are row-major: i / 4 is the row and i % 4 the column, so values[6] goes to
    // m[1][2].
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = values[static_cast<std::size_t>(i)];
    return m;
}

} // namespace

RenderUnit3::RenderUnit3(QString mediaRoot) : mediaRoot_(std::move(mediaRoot)) {}

RenderUnit3::~RenderUnit3() = default;

QString RenderUnit3::MediaPath(const char* name) const
{
    // An empty media root falls back to the program's folder; names are read as Latin-1.
    const QString root = mediaRoot_.isEmpty() ? ProgramFolder() : mediaRoot_;
    return QDir(root).filePath(QString::fromLatin1(name));
}

std::array<LightSource, RenderUnit3::kLightCount> RenderUnit3::InitialLights()
{
    // Four white lights stand at (±2, 3, ±3), a red one at (-2, 3, 0) and a blue one at (2, 3, 0).
    // Array order is the order in which lights become active.
    const std::array<Vector3, kLightCount> positions = {Vector3(-2, 3, -3), Vector3(2, 3, -3), Vector3(-2, 3, 3),
                                                        Vector3(2, 3, 3),   Vector3(-2, 3, 0), Vector3(2, 3, 0)};
    const std::array<Vector4, kLightCount> colours = {Vector4(15, 15, 15, 1), Vector4(15, 15, 15, 1),
                                                      Vector4(15, 15, 15, 1), Vector4(15, 15, 15, 1),
                                                      Vector4(15, 0, 0, 1),   Vector4(0, 0, 15, 1)};
    std::array<LightSource, kLightCount> lights{};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        lights[i].position = positions[i];
        lights[i].colour = colours[i];
        // In row-vector order this scales by 0.1 first, then moves to the light, so light 4's
        // sphere is a tenth-size sphere centred on (-2, 3, 0).
        lights[i].world =
            MatrixScaling(0.1f, 0.1f, 0.1f) * MatrixTranslation(positions[i].x, positions[i].y, positions[i].z);
    }
    return lights;
}

Vector4 RenderUnit3::ShadowColour(int light)
{
    // Indexed by light number, so light must lie in 0 … kLightCount − 1; each tint has an alpha of
    // 0.2.
    static const std::array<Vector4, kLightCount> colours = {Vector4(0, 1, 0, 0.2f), Vector4(1, 1, 0, 0.2f),
                                                             Vector4(1, 0, 0, 0.2f), Vector4(0, 0, 1, 0.2f),
                                                             Vector4(1, 0, 1, 0.2f), Vector4(0, 1, 1, 0.2f)};
    return colours[static_cast<std::size_t>(light)];
}

Vector4 RenderUnit3::BrightenColour(const Vector4& colour)
{
    // Each colour channel above 0.5 becomes 5 and the others are kept: (15, 15, 15, 1) becomes (5,
    // 5, 5, 1) and (15, 0, 0, 1) becomes (5, 0, 0, 1). Alpha is left untouched.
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
    viewCamera_ = std::make_unique<FirstPersonCamera>();
    meshCamera_ = std::make_unique<ModelViewerCamera>();
    lightCamera_ = std::make_unique<ModelViewerCamera>();
    for (auto& background : backgrounds_)
        background = std::make_unique<Mesh>();
    lightSphere_ = std::make_unique<Mesh>();
    character_ = std::make_unique<Mesh>();
}

void RenderUnit3::StartSampling()
{
    activeLights_.store(1, std::memory_order_release);
    SetUpLights();
    backgroundWorld_[0] = MatrixTranslation(0.0f, 2.0f, 0.0f);
    // Background 0 is raised by 2; background 1 is shrunk to 0.3 and then raised by 1.5.
    backgroundWorld_[1] = MatrixScaling(0.3f, 0.3f, 0.3f) * MatrixTranslation(0.0f, 1.5f, 0.0f);
}

void RenderUnit3::SetUpLights()
{
    lights_ = InitialLights();
    for (LightSource& light : lights_)
        light.colour = BrightenColour(light.colour);
}

void RenderUnit3::BeforeSample(int index)
{
    // Starting from 1 after StartSampling, BeforeSample(0) makes the count 2, BeforeSample(2)
    // makes it 3, and so on; from BeforeSample(8) on it stays at 6.
    if (index % 2 == 0)
        RaiseActiveLightCount();
}

void RenderUnit3::RaiseActiveLightCount()
{
    int count = activeLights_.load(std::memory_order_relaxed);
    // A failed exchange reloads count and tries again. The loop ends once the exchange succeeds or
    // count reaches kLightCount, so each call adds at most one and concurrent callers never push
    // the count past the limit.
    while (count < kLightCount && !activeLights_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
    }
}

void RenderUnit3::CleanupScene()
{
    viewCamera_.reset();
    meshCamera_.reset();
    lightCamera_.reset();
    for (auto& background : backgrounds_)
        background.reset();
    lightSphere_.reset();
    character_.reset();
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
    // When no stencil format qualifies, depthStencil is left as the caller set it.
    if (const auto format = PreferredStencilFormat(caps))
        settings.depthStencil = *format;
    return true;
}

bool RenderUnit3::DeviceCreated(RenderDevice& device, const BackBufferDesc&)
{
    // Without InitScene (a device made on its own, e.g. by a tool) the scene
    // makes its objects now.
    if (!character_)
        InitScene();
    // device_ is held until DeviceDestroyed clears it.
    device_ = &device;
    auto& gl = device.Gl();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    if (!text_.Create(device, font, 15))
        return false;
    if (!effect_.CreateFromFile(device, MediaPath("ShadowVolume.fx")))
        return false;
    // The technique names depend on two-sided stencil support. All four names are checked here so
    // that the later SetTechnique calls find them.
    const bool twoSided = device.Caps().twoSidedStencil;
    showShadowTechnique_ = twoSided ? "ShowShadowVolume2Sided" : "ShowShadowVolume";
    renderShadowTechnique_ = twoSided ? "RenderShadowVolume2Sided" : "RenderShadowVolume";
    for (const std::string& name : {std::string("RenderSceneAmbient"), std::string("RenderScene"),
                                    showShadowTechnique_, renderShadowTechnique_}) {
        if (!effect_.HasTechnique(name)) {
            std::fprintf(stderr, "ShadowVolume.fx: no technique %s\n", name.c_str());
            return false;
        }
    }

    // Meshes load in this order. The first failure prints the mesh's error and returns false,
    // leaving earlier meshes for DeviceDestroyed to free.
    const std::pair<Mesh*, const char*> meshes[] = {{backgrounds_[0].get(), "misc/cell.x"},
                                                    {backgrounds_[1].get(), "misc/seafloor.x"},
                                                    {lightSphere_.get(), "misc/sphere0.x"},
                                                    {character_.get(), "dwarf/dwarf.x"}};
    for (const auto& [mesh, file] : meshes) {
        if (!mesh->Create(gl, MediaPath(file))) {
            std::fprintf(stderr, "%s\n", mesh->LastError().toLocal8Bit().constData());
            return false;
        }
    }
    // The returned row-major matrix becomes the first factor of the character's world matrix in
    // DrawSceneObjects.
    characterScaling_ = ToMatrix(FitMeshToUnitSphere(character_->Data().positions));

    for (auto* camera : std::initializer_list<Camera*>{viewCamera_.get(), meshCamera_.get(), lightCamera_.get()})
        camera->SetViewParams(kCameraEye, kCameraAt);

    // Success now depends only on making the white 1×1 fallback texture.
    return defaultTexture_.CreateSolid(gl, 1, 1, 0xFFFFFFFFu);
}

bool RenderUnit3::DeviceReset(RenderDevice& device, const BackBufferDesc& backBuffer)
{
    device_ = &device;
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    viewCamera_->SetProjParams(std::numbers::pi_v<float> / 4.0f, aspect, kNearClip, kFarClip);
    meshCamera_->SetWindow(backBuffer.width, backBuffer.height, 0.9f);
    lightCamera_->SetWindow(backBuffer.width, backBuffer.height, 0.9f);
    // The shader's far clip is set 0.1 short of the projection's kFarClip.
    effect_.SetFloat("g_fFarClip", kFarClip - 0.1f);
    effect_.SetMatrix("g_mProj", viewCamera_->GetProjMatrix());
    // The shadow volume is rebuilt from the character's data on every reset, because DeviceLost
    // frees it.
    BuildShadowVolume(device);
    return true;
}

void RenderUnit3::BuildShadowVolume(RenderDevice& device)
{
    // Releasing first means that a failed build leaves no stale volume: IsValid is then false and
    // FrameRender skips the volume draw.
    shadowVolume_.Release();
    const MeshData& data = character_->Data();
    TriangleMesh input;
    input.positions = data.positions;
    input.indices = data.indices;
    const ShadowVolumeResult built = BuildShadowVolumeMesh(input);
    // A failed build only means no shadows are drawn.
    if (built.mesh)
        shadowVolume_.Upload(device.Gl(), *built.mesh);
}

void RenderUnit3::DeviceLost()
{
    shadowVolume_.Release();
}

void RenderUnit3::DeviceDestroyed()
{
    // The null checks let this run after CleanupScene has dropped the meshes.
    for (auto* mesh : {backgrounds_[0].get(), backgrounds_[1].get(), lightSphere_.get(), character_.get()})
        if (mesh)
            mesh->Destroy();
    shadowVolume_.Release();
    defaultTexture_.Release();
    effect_.Release();
    text_.Release();
    device_ = nullptr;
}

void RenderUnit3::FrameMove(RenderDevice&, double, float elapsed)
{
    viewCamera_->FrameMove(elapsed);
    meshCamera_->FrameMove(elapsed);
    lightCamera_->FrameMove(elapsed);
}

void RenderUnit3::FrameRender(RenderDevice& device, double, float)
{
    // Read once: the sampling thread may raise it during the frame.
    const int activeLights = ActiveLightCount();
    // The ambient pass below is the only one that clears colour and depth and draws the light
    // spheres.
    device.Clear(RenderDevice::ClearTarget | RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);

    effect_.SetTechnique("RenderSceneAmbient");
    effect_.SetVector("g_vAmbient", kSceneAmbient);
    DrawSceneObjects(true, activeLights);

    const Matrix& view = viewCamera_->GetViewMatrix();
    for (int l = 0; l < activeLights; ++l) {
        const LightSource& light = lights_[static_cast<std::size_t>(l)];
        // Only the stencil is cleared for each light; the depth from the ambient pass is kept, so
        // each light's volume is tested against the same scene depth.
        device.Clear(RenderDevice::ClearStencil, kStencilClearColour, 1.0f, 0);
        effect_.SetVector("g_vLightView",
                           Vec4Transform(Vector4(light.position, 1.0f), lightCamera_->GetWorldMatrix() * view));
        effect_.SetVector("g_vLightColor", light.colour);

        effect_.SetTechnique(shadowDisplay_ == ShadowDisplay::Shown ? showShadowTechnique_
                                                                      : renderShadowTechnique_);
        effect_.SetVector("g_vShadowColor", ShadowColour(l));
        // The world-view matrices are still the character's, from the
        // drawing just before: the space the volume is in.
        if (shadowVolume_.IsValid()) {
            const int passes = effect_.Begin();
            for (int p = 0; p < passes; ++p) {
                effect_.BeginPass(p);
                effect_.CommitChanges();
                shadowVolume_.Draw();
                effect_.EndPass();
            }
            effect_.End();
        }

        effect_.SetTechnique("RenderScene");
        // The scene is drawn once more for each light with "RenderScene", after that light's
        // volume has marked the stencil.
        DrawSceneObjects(false, activeLights);
    }

    // The statistics line is drawn once, after all the lights.
    text_.Begin();
    text_.SetInsertionPos(5, 5);
    text_.SetForegroundColor(Vector4(1.0f, 1.0f, 0.0f, 1.0f));
    text_.DrawTextLine(device.FrameStats());
}

void RenderUnit3::DrawSceneObjects(bool withLightSpheres, int activeLights)
{
    const Matrix& view = viewCamera_->GetViewMatrix();
    const Matrix& proj = viewCamera_->GetProjMatrix();
    const Matrix viewProj = view * proj;

    if (withLightSpheres) {
        // The caller's technique is saved and restored, and g_vAmbient is reset afterwards,
        // because the spheres borrow the ambient technique and each light's colour.
        const std::string technique = effect_.CurrentTechnique();
        effect_.SetTechnique("RenderSceneAmbient");
        effect_.SetTexture("g_txScene", defaultTexture_.Id());
        effect_.SetVector("g_vMatColor", Vector4(1.0f));
        const int passes = effect_.Begin();
        for (int p = 0; p < passes; ++p) {
            effect_.BeginPass(p);
            for (int l = 0; l < activeLights; ++l) {
                const LightSource& light = lights_[static_cast<std::size_t>(l)];
                for (int s = 0; s < lightSphere_->NumMaterials(); ++s) {
                    // Multiplying by the light camera's world matrix makes the spheres follow that
                    // camera, just as the light positions do in FrameRender.
                    const Matrix world = light.world * lightCamera_->GetWorldMatrix();
                    const Matrix worldView = world * view;
                    effect_.SetMatrix("g_mWorldView", worldView);
                    effect_.SetMatrix("g_mWorldViewProjection", worldView * proj);
                    // Using the light's brightened colour as the ambient term makes each sphere
                    // show its light's colour.
                    effect_.SetVector("g_vAmbient", light.colour);
                    effect_.CommitChanges();
                    lightSphere_->DrawSubset(s);
                }
            }
            effect_.EndPass();
        }
        effect_.End();
        effect_.SetTechnique(technique);
        effect_.SetVector("g_vAmbient", kSceneAmbient);
    }

    // currentBackground_ picks one of the two backgrounds and must be 0 or 1.
    const Matrix& background = backgroundWorld_[static_cast<std::size_t>(currentBackground_)];
    effect_.SetMatrix("g_mWorldViewProjection", background * viewProj);
    effect_.SetMatrix("g_mWorldView", background * view);
    DrawMesh(*backgrounds_[static_cast<std::size_t>(currentBackground_)]);

    // The character is drawn last on purpose: its world-view matrices stay set, and FrameRender's
    // shadow-volume draw relies on them.
    const Matrix world = characterScaling_ * meshCamera_->GetWorldMatrix();
    effect_.SetMatrix("g_mWorldViewProjection", world * viewProj);
    effect_.SetMatrix("g_mWorldView", world * view);
    DrawMesh(*character_);
}

void RenderUnit3::DrawMesh(const Mesh& mesh)
{
    // This matches the pass-and-subset loop above, with the white texture used for any subset
    // whose own texture id is 0.
    const int passes = effect_.Begin();
    for (int p = 0; p < passes; ++p) {
        effect_.BeginPass(p);
        for (int s = 0; s < mesh.NumMaterials(); ++s) {
            effect_.SetVector("g_vMatColor", mesh.Material(s).diffuse);
            const unsigned texture = mesh.TextureOf(s);
            effect_.SetTexture("g_txScene", texture ? texture : defaultTexture_.Id());
            effect_.CommitChanges();
            mesh.DrawSubset(s);
        }
        effect_.EndPass();
    }
    effect_.End();
}
