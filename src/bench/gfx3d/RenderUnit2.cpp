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

Matrix Rows(Vector4 r0, Vector4 r1, Vector4 r2, Vector4 r3)
{
    return Matrix::FromRows(r0, r1, r2, r3);
}

// Arrows lie on the floor: scaled 5.5, z up turned into y down.
Matrix Arrow(float x, float z)
{
    return Rows({5.5f, 0, 0, 0}, {0, 0, 5.5f, 0}, {0, -9, 0, 0}, {x, 0.2f, z, 1});
}

Matrix Uniform(float scale, float x, float y, float z)
{
    return Rows({scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, scale, 0}, {x, y, z, 1});
}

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

RenderUnit2::RenderUnit2(const QString& mediaRoot) : m_mediaRoot(mediaRoot) {}

RenderUnit2::~RenderUnit2() = default;

QString RenderUnit2::MediaPath(const char* file) const
{
    return QDir(m_mediaRoot).filePath(QString::fromUtf8(file));
}

void RenderUnit2::InitScene()
{
    m_viewCamera = std::make_unique<kit::FirstPersonCamera>();
    m_lightCamera = std::make_unique<kit::FirstPersonCamera>();
    for (auto& object : m_objects)
        object = std::make_unique<CObj>();
    m_lightModel = std::make_unique<CObj>();

    // The cameras take no input here; their places are what matters.
    m_viewCamera->SetViewParams(Vector3(0, 5, -18), Vector3(0, -1, 0));
    m_lightCamera->SetViewParams(Vector3(0, 0, -12), Vector3(0, -2, 1));
    m_lightFov = kPi / 2;
    m_lightDiffuse = Vector4(1, 1, 1, 1);
    m_lightHalfAngle = m_lightFov / 2;
}

void RenderUnit2::CleanupScene()
{
    m_viewCamera.reset();
    m_lightCamera.reset();
    for (auto& object : m_objects)
        object.reset();
    m_lightModel.reset();
}

bool RenderUnit2::AcceptDevice(const kit::DeviceCaps& caps, bool)
{
    // Blending into the back buffer and shaders, as every 3D test needs, and
    // float and colour cube targets.
    if (!caps.rgba8Blending || !caps.ShaderModel2())
        return false;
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
    if (!m_viewCamera)
        return false;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    if (!m_text.Create(device, font, 15))
        return false;
    if (!m_effect.CreateFromFile(device, MediaPath(kEffectFile)))
        return false;
    for (const char* technique : {"RenderShadow", "RenderScene", "RenderLight"}) {
        if (!m_effect.HasTechnique(technique)) {
            std::fprintf(stderr, "%s: no technique %s\n", kEffectFile, technique);
            return false;
        }
    }
    const auto& table = ObjectTable();
    for (int i = 0; i < kObjectCount; ++i) {
        CObj& object = *m_objects[static_cast<std::size_t>(i)];
        if (!object.Create(device.Gl(), MediaPath(table[static_cast<std::size_t>(i)].file),
                           table[static_cast<std::size_t>(i)].world)) {
            std::fprintf(stderr, "%s\n", object.Mesh().LastError().toLocal8Bit().constData());
            return false;
        }
    }
    if (!m_lightModel->Create(device.Gl(), MediaPath(kLightModelFile), Matrix::Identity())) {
        std::fprintf(stderr, "%s\n", m_lightModel->Mesh().LastError().toLocal8Bit().constData());
        return false;
    }
    return true;
}

bool RenderUnit2::DeviceReset(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer)
{
    const float aspect = static_cast<float>(backBuffer.width) / static_cast<float>(backBuffer.height);
    m_viewCamera->SetProjParams(kPi / 4, aspect, 0.1f, 100.0f);
    m_lightCamera->SetProjParams(kPi / 4, aspect, 0.1f, 100.0f);

    if (!m_defaultTexture.CreateSolid(device.Gl(), 1, 1, 0xFFFFFFFFu))
        return false;
    m_effect.SetVector("g_vLightDiffuse", m_lightDiffuse);
    m_effect.SetFloat("g_fCosTheta", std::cos(m_lightHalfAngle));

    // The shadow map keeps its own depth buffer, of the back buffer's format.
    if (!m_shadowMap.Create(device.Gl(), kShadowMapSize, kShadowMapSize, kit::RenderTarget::Colour::R32F, true,
                            backBuffer.depthStencil))
        return false;
    m_shadowProj = kit::MatrixPerspectiveFovLH(m_lightFov, 1.0f, 0.01f, 100.0f);
    return true;
}

void RenderUnit2::DeviceLost()
{
    m_shadowMap.Release();
    m_defaultTexture.Release();
}

void RenderUnit2::DeviceDestroyed()
{
    m_effect.Release();
    m_text.Release();
    for (auto& object : m_objects)
        if (object)
            object->Destroy();
    if (m_lightModel)
        m_lightModel->Destroy();
}

void RenderUnit2::ResetObjects()
{
    const auto& table = ObjectTable();
    for (int i = 0; i < kObjectCount; ++i)
        m_objects[static_cast<std::size_t>(i)]->SetWorld(table[static_cast<std::size_t>(i)].world);
}

void RenderUnit2::MoveObjects(float elapsed)
{
    CObj& airplane = *m_objects[kAirplane];
    airplane.SetWorld(airplane.World() * kit::MatrixRotationY(kPi * elapsed / 4));
    CObj& car = *m_objects[kCar];
    car.SetWorld(car.World() * kit::MatrixRotationY(-kPi * elapsed / 4));
    // The sphere spins in place about a tilted axis of its own.
    CObj& sphere = *m_objects[kSphere];
    sphere.SetWorld(kit::MatrixRotationAxis(Vector3(0.1f, 1.0f, -0.2f), -kPi * elapsed / 6) * sphere.World());
}

void RenderUnit2::FrameMove(kit::RenderDevice&, double, float elapsed)
{
    m_viewCamera->FrameMove(elapsed);
    m_lightCamera->FrameMove(elapsed);
    MoveObjects(elapsed);
}

void RenderUnit2::FrameRender(kit::RenderDevice& device, double, float)
{
    const Matrix lightView = m_lightCamera->GetViewMatrix();

    kit::RenderTarget* previous = device.CurrentRenderTarget();
    device.SetRenderTarget(&m_shadowMap);
    RenderScene(device, Pass::Shadow, lightView, m_shadowProj);
    device.SetRenderTarget(previous);

    const Matrix& view = m_viewCamera->GetViewMatrix();
    m_effect.SetTexture("g_txShadow", m_shadowMap.ColourTexture());
    m_effect.SetMatrix("g_mViewToLightProj", kit::MatrixInverse(view) * lightView * m_shadowProj);
    RenderScene(device, Pass::View, view, m_viewCamera->GetProjMatrix());
    m_effect.SetTexture("g_txShadow", 0);
}

void RenderUnit2::RenderScene(kit::RenderDevice& device, Pass pass, const Matrix& view, const Matrix& proj)
{
    m_effect.SetMatrix("g_mProj", proj);
    const Vector3 lightPos = kit::Vec3TransformCoord(m_lightCamera->GetEyePt(), view);
    m_effect.SetVector("g_vLightPos", Vector4(lightPos, 1.0f));
    const Vector3 lightDir = kit::Vec3Normalize(kit::Vec3TransformNormal(m_lightCamera->GetWorldAhead(), view));
    m_effect.SetVector("g_vLightDir", Vector4(lightDir, 0.0f));

    device.Clear(kit::RenderDevice::ClearTarget | kit::RenderDevice::ClearZBuffer, kClearColour, 1.0f, 0);
    m_effect.SetTechnique(pass == Pass::Shadow ? "RenderShadow" : "RenderScene");
    for (const auto& object : m_objects) {
        m_effect.SetMatrix("g_mWorldView", object->World() * view);
        DrawMesh(object->Mesh(), m_defaultTexture.Id());
    }
    if (pass == Pass::Shadow)
        return;

    m_effect.SetTechnique("RenderLight");
    m_effect.SetMatrix("g_mWorldView", m_lightCamera->GetWorldMatrix() * view);
    DrawMesh(m_lightModel->Mesh(), 0);

    m_text.Begin();
    m_text.SetInsertionPos(5, 5);
    m_text.SetForegroundColor(Vector4(1, 1, 0, 1));
    m_text.DrawTextLine(device.FrameStats());
}

void RenderUnit2::DrawMesh(const kit::Mesh& mesh, unsigned fallbackTexture)
{
    const int passes = m_effect.Begin();
    for (int p = 0; p < passes; ++p) {
        m_effect.BeginPass(p);
        for (int i = 0; i < mesh.NumMaterials(); ++i) {
            m_effect.SetVector("g_vMaterial", mesh.Material(i).diffuse);
            const unsigned texture = mesh.TextureOf(i);
            m_effect.SetTexture("g_txScene", texture ? texture : fallbackTexture);
            m_effect.CommitChanges();
            mesh.DrawSubset(i);
        }
        m_effect.EndPass();
    }
    m_effect.End();
}
