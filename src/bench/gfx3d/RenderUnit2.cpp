/*
 * Draws a room of fourteen meshes and a spot light's model with shadow mapping, using one effect
 * whose three techniques are checked when the device is made. InitScene must run first to build
 * the cameras and object holders. DeviceCreated then loads the font, effect and meshes, while
 * DeviceReset makes the shadow map, the white fallback texture and the projections, which
 * DeviceLost frees again. Each frame, FrameMove turns three objects by the elapsed time and
 * FrameRender calls RenderScene twice: first into the shadow map from the light camera, then into
 * the previously bound target from the view camera. DrawMesh draws every material subset in every
 * effect pass.
 */
#include "bench/gfx3d/RenderUnit2.h"

#include "bench/gfx3d/kit/RenderDevice.h"

#include <QDir>
#include <QFont>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace
{

using kit::Matrix;
using kit::Vector3;
using kit::Vector4;

constexpr float kPi = std::numbers::pi_v<float>;

// Translation sits in the fourth row, so points are row vectors times the matrix and products read
// left to right, as in World() * view below.
Matrix Rows(Vector4 r0, Vector4 r1, Vector4 r2, Vector4 r3)
{
    return Matrix::FromRows(r0, r1, r2, r3);
}

// Arrows lie on the floor: scaled 5.5, z up turned into y down.
Matrix Arrow(float x, float z)
{
    // Model x stays x at 5.5, model y lands on world z at 5.5, and model z becomes world −y
    // stretched by 9; Arrow(5, -5), for example, stands at (5, 0.2, -5).
    return Rows({5.5f, 0, 0, 0}, {0, 0, 5.5f, 0}, {0, -9, 0, 0}, {x, 0.2f, z, 1});
}

Matrix Uniform(float scale, float x, float y, float z)
{
    // For example, Uniform(2, 0, -7, 0) doubles the sphere and centres it at (0, -7, 0).
    return Rows({scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, scale, 0}, {x, y, z, 1});
}

// These are indices into both objects_ and ObjectTable, so they must match the table's order:
// entry 1 is the airplane, 2 the car and 3 the sphere.
constexpr int kAirplane = 1;
constexpr int kCar = 2;
constexpr int kSphere = 3;

// The background behind everything (the room covers it): opaque blue.
constexpr std::uint32_t kClearColour = 0x000000FF;

} // namespace

const char* const RenderUnit2::kLightModelFile = "spotlight.x";
const char* const RenderUnit2::kEffectFile = "ShadowMap.fx";

const std::array<RenderUnit2::ObjectEntry, RenderUnit2::kObjectCount>& RenderUnit2::ObjectTable()
{
    // The table is built on the first call and shared after that. The airplane's upper 3×3 is a
    // 0.5 scale with a 30° turn about z, since 0.43301 ≈ 0.5·cos 30° and 0.25 = 0.5·sin 30°.
    static const std::array<ObjectEntry, kObjectCount> table = {{
        {"room.x", Rows({3.5f, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3.5f, 0}, {0, 0, 0, 1})},
        {"airplane/airplane 2.x",
         Rows({0.43301f, 0.25f, 0, 0}, {-0.25f, 0.43301f, 0, 0}, {0, 0, 0.5f, 0}, {5, 1.33975f, 0, 1})},
        {"misc/car.x", Uniform(0.8f, -14.5f, -7.1f, 0)},
        {"misc/sphere.x", Uniform(2, 0, -7, 0)},
        {"UI/arrow.x", Arrow(5, 5)},
        {"UI/arrow.x", Arrow(5, -5)},
        {"UI/arrow.x", Arrow(-5, 5)},
        {"UI/arrow.x", Arrow(-5, -5)},
        {"UI/arrow.x", Arrow(14, 14)},
        {"UI/arrow.x", Arrow(14, -14)},
        {"UI/arrow.x", Arrow(-14, 14)},
        {"UI/arrow.x", Arrow(-14, -14)},
        {"ring.x", Uniform(0.9f, -14.5f, -9, 0)},
        {"ring.x", Uniform(0.9f, 14.5f, -9, 0)},
    }};
    return table;
}

RenderUnit2::RenderUnit2(const QString& mediaRoot) : mediaRoot_(mediaRoot) {}

RenderUnit2::~RenderUnit2() = default;

QString RenderUnit2::MediaPath(const char* file) const
{
    // Names with subfolders, such as "misc/car.x", resolve beneath the media root.
    return QDir(mediaRoot_).filePath(QString::fromUtf8(file));
}

void RenderUnit2::InitScene()
{
    // DeviceCreated returns false while viewCamera_ is null, so InitScene has to run before the
    // device is made.
    viewCamera_ = std::make_unique<kit::FirstPersonCamera>();
    lightCamera_ = std::make_unique<kit::FirstPersonCamera>();
    for (auto& object : objects_)
        object = std::make_unique<CObj>();
    lightModel_ = std::make_unique<CObj>();

    // The cameras take no input here; their places are what matters.
    viewCamera_->SetViewParams(Vector3(0, 5, -18), Vector3(0, -1, 0));
    lightCamera_->SetViewParams(Vector3(0, 0, -12), Vector3(0, -2, 1));
    // A field of view of π/2 gives a half angle of π/4, and DeviceReset hands the shader its
    // cosine, about 0.707, as the cone edge.
    lightFov_ = kPi / 2;
    lightDiffuse_ = Vector4(1, 1, 1, 1);
    lightHalfAngle_ = lightFov_ / 2;
}

void RenderUnit2::CleanupScene()
{
    // DeviceDestroyed checks each object for null, so it still works if it runs after this.
    viewCamera_.reset();
    lightCamera_.reset();
    for (auto& object : objects_)
        object.reset();
    lightModel_.reset();
}

bool RenderUnit2::AcceptDevice(const kit::DeviceCaps& caps, bool)
{
    // Blending into the back buffer and shaders, as every 3D test needs, and
    // float and colour cube targets.
    if (!caps.rgba8Blending || !caps.ShaderModel2())
        return false;
    // The device is rejected unless both cube target kinds are present as well.
    return caps.r32fCubeTarget && caps.rgba8CubeTarget;
}

bool RenderUnit2::AdjustDeviceSettings(kit::DeviceSettings& settings, const kit::DeviceCaps& caps)
{
    settings.presentInterval = 0;
    // Vertices go through shaders on every context that passed AcceptDevice;
    // there is no slower path to fall back to.
    settings.vertexProcessing =
        caps.ShaderModel2() ? kit::VertexProcessing::PureHardware : kit::VertexProcessing::Software;
    return true;
}

bool RenderUnit2::DeviceCreated(kit::RenderDevice& device, const kit::BackBufferDesc&)
{
    if (!viewCamera_)
        return false;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    // The font, effect and meshes live from here until DeviceDestroyed; the shadow map and
    // fallback texture are made in DeviceReset instead.
    if (!text_.Create(device, font, 15))
        return false;
    if (!effect_.CreateFromFile(device, MediaPath(kEffectFile)))
        return false;
    // The techniques are checked up front so that the later SetTechnique calls in RenderScene find
    // them.
    for (const char* technique : {"RenderShadow", "RenderScene", "RenderLight"}) {
        if (!effect_.HasTechnique(technique)) {
            std::fprintf(stderr, "%s: no technique %s\n", kEffectFile, technique);
            return false;
        }
    }
    const auto& table = ObjectTable();
    for (int i = 0; i < kObjectCount; ++i) {
        CObj& object = *objects_[static_cast<std::size_t>(i)];
        // Each object starts at its table world. On the first failure the mesh's error is printed
        // and the method stops, leaving objects already made for DeviceDestroyed to free.
        if (!object.Create(device.Gl(), MediaPath(table[static_cast<std::size_t>(i)].file),
                           table[static_cast<std::size_t>(i)].world)) {
            std::fprintf(stderr, "%s\n", object.Mesh().LastError().toLocal8Bit().constData());
            return false;
        }
    }
    if (!lightModel_->Create(device.Gl(), MediaPath(kLightModelFile), Matrix::Identity())) {
        std::fprintf(stderr, "%s\n", lightModel_->Mesh().LastError().toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool RenderUnit2::DeviceReset(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer)
{
    // For example, 1280 × 720 gives an aspect of about 1.78; both cameras share the same
    // projection.
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    viewCamera_->SetProjParams(kPi / 4, aspect, 0.1f, 100.0f);
    lightCamera_->SetProjParams(kPi / 4, aspect, 0.1f, 100.0f);

    // This 1×1 white texel stands in for subsets that have no texture of their own.
    if (!defaultTexture_.CreateSolid(device.Gl(), 1, 1, 0xFFFFFFFFu))
        return false;
    effect_.SetVector("g_vLightDiffuse", lightDiffuse_);
    effect_.SetFloat("g_fCosTheta", std::cos(lightHalfAngle_));

    // The shadow map keeps its own depth buffer, of the back buffer's format.
    if (!shadowMap_.Create(device.Gl(), kShadowMapSize, kShadowMapSize, kit::RenderTarget::Colour::R32F, true,
                            backBuffer.depthStencil))
        return false;
    // The aspect is 1.0 because the map is kShadowMapSize square, and the field of view is the
    // light cone's full angle.
    shadowProj_ = kit::MatrixPerspectiveFovLH(lightFov_, 1.0f, 0.01f, 100.0f);
    return true;
}

void RenderUnit2::DeviceLost()
{
    // Both are rebuilt by the next DeviceReset.
    shadowMap_.Release();
    defaultTexture_.Release();
}

void RenderUnit2::DeviceDestroyed()
{
    effect_.Release();
    text_.Release();
    for (auto& object : objects_)
        if (object)
            object->Destroy();
    if (lightModel_)
        lightModel_->Destroy();
}

void RenderUnit2::ResetObjects()
{
    const auto& table = ObjectTable();
    for (int i = 0; i < kObjectCount; ++i)
        objects_[static_cast<std::size_t>(i)]->SetWorld(table[static_cast<std::size_t>(i)].world);
}

void RenderUnit2::MoveObjects(float elapsed)
{
    CObj& airplane = *objects_[kAirplane];
    // Multiplying the rotation on the right turns about the world y axis through the origin, so
    // the airplane circles rather than spins: π/4 per second is one lap every 8 seconds. The car
    // circles at the same rate the other way.
    airplane.SetWorld(airplane.World() * kit::MatrixRotationY(kPi * elapsed / 4));
    CObj& car = *objects_[kCar];
    car.SetWorld(car.World() * kit::MatrixRotationY(-kPi * elapsed / 4));
    // The sphere spins in place about a tilted axis of its own.
    CObj& sphere = *objects_[kSphere];
    // Multiplying on the left applies the turn in object space before the placement, so the sphere
    // spins where it stands, one turn every 12 seconds at π/6 per second.
    sphere.SetWorld(kit::MatrixRotationAxis(Vector3(0.1f, 1.0f, -0.2f), -kPi * elapsed / 6) * sphere.World());
}

void RenderUnit2::FrameMove(kit::RenderDevice&, double, float elapsed)
{
    viewCamera_->FrameMove(elapsed);
    lightCamera_->FrameMove(elapsed);
    MoveObjects(elapsed);
}

void RenderUnit2::FrameRender(kit::RenderDevice& device, double, float)
{
    const Matrix lightView = lightCamera_->GetViewMatrix();

    // The bound target is saved and restored so that the view pass draws wherever the caller had
    // pointed the device.
    kit::RenderTarget* previous = device.CurrentRenderTarget();
    device.SetRenderTarget(&shadowMap_);
    RenderScene(device, Pass::Shadow, lightView, shadowProj_);
    device.SetRenderTarget(previous);

    const Matrix& view = viewCamera_->GetViewMatrix();
    effect_.SetTexture("g_txShadow", shadowMap_.ColourTexture());
    // Takes a view-space position back to world space, then into the light's view and projection,
    // so the scene shader can compare it with the depth stored in the shadow map.
    effect_.SetMatrix("g_mViewToLightProj", kit::MatrixInverse(view) * lightView * shadowProj_);
    RenderScene(device, Pass::View, view, viewCamera_->GetProjMatrix());
    // Unbinds the shadow map so it is not still bound as a texture when the next frame renders
    // into it.
    effect_.SetTexture("g_txShadow", 0);
}

void RenderUnit2::RenderScene(kit::RenderDevice& device, Pass pass, const Matrix& view, const Matrix& proj)
{
    effect_.SetMatrix("g_mProj", proj);
    // The light's position and direction are put into this pass's view space; in the shadow pass
    // that view is the light's own, so its eye point maps to the origin.
    const Vector3 lightPos = kit::Vec3TransformCoord(lightCamera_->GetEyePt(), view);
    effect_.SetVector("g_vLightPos", Vector4(lightPos, 1.0f));
    const Vector3 lightDir = kit::Vec3Normalize(kit::Vec3TransformNormal(lightCamera_->GetWorldAhead(), view));
    effect_.SetVector("g_vLightDir", Vector4(lightDir, 0.0f));

    // The clear applies to whatever target is bound: the shadow map in the shadow pass, and the
    // restored target in the view pass.
    device.Clear(kit::RenderDevice::ClearTarget | kit::RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);
    effect_.SetTechnique(pass == Pass::Shadow ? "RenderShadow" : "RenderScene");
    for (const auto& object : objects_) {
        effect_.SetMatrix("g_mWorldView", object->World() * view);
        DrawMesh(object->Mesh(), defaultTexture_.Id());
    }
    // Returning here keeps the light model and the text out of the shadow map.
    if (pass == Pass::Shadow)
        return;

    effect_.SetTechnique("RenderLight");
    // The light model follows the light camera's world matrix; a fallback of 0 leaves its
    // untextured subsets with no texture.
    effect_.SetMatrix("g_mWorldView", lightCamera_->GetWorldMatrix() * view);
    DrawMesh(lightModel_->Mesh(), 0);

    text_.Begin();
    text_.SetInsertionPos(5, 5);
    text_.SetForegroundColor(Vector4(1, 1, 0, 1));
    text_.DrawTextLine(device.FrameStats());
}

void RenderUnit2::DrawMesh(const kit::Mesh& mesh, unsigned fallbackTexture)
{
    // Every subset is drawn in each pass of the current technique. CommitChanges pushes the
    // per-subset material and texture, set inside the open pass, before the draw.
    const int passes = effect_.Begin();
    for (int p = 0; p < passes; ++p) {
        effect_.BeginPass(p);
        for (int i = 0; i < mesh.NumMaterials(); ++i) {
            effect_.SetVector("g_vMaterial", mesh.Material(i).diffuse);
            const unsigned texture = mesh.TextureOf(i);
            effect_.SetTexture("g_txScene", texture ? texture : fallbackTexture);
            effect_.CommitChanges();
            mesh.DrawSubset(i);
        }
        effect_.EndPass();
    }
    effect_.End();
}
