#pragma once

#include "bench/gfx3d/CObj.h"
#include "bench/gfx3d/Test3dScene.h"
#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/FirstPersonCamera.h"
#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/Mesh.h"
#include "bench/gfx3d/kit/RenderTarget.h"
#include "bench/gfx3d/kit/TextHelper.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QString>

#include <array>
#include <memory>

// The scene of 3D test 2: a room with fourteen objects (three of them turning)
// lit by a spot light whose shadows come from a shadow map. Each frame draws
// the scene twice — depth seen from the light into a 512 × 512 float target,
// then the view that looks that depth up — plus the light's model and the
// statistics line.
class RenderUnit2 : public Test3dScene
{
public:
    static constexpr int kObjectCount = 14;
    static constexpr int kShadowMapSize = 512;

    struct ObjectEntry {
        const char* file; // relative to the media folder
        kit::Matrix world;
    };
    // The objects in drawing order with their starting places.
    static const std::array<ObjectEntry, kObjectCount>& ObjectTable();
    static const char* const kLightModelFile;
    static const char* const kEffectFile;

    // Media (effect and meshes) are read from mediaRoot.
    explicit RenderUnit2(const QString& mediaRoot);
    ~RenderUnit2() override;

    // Cameras, objects and light model; before the device exists.
    void InitScene() override;
    // Frees what InitScene made.
    void CleanupScene() override;

    bool AcceptDevice(const kit::DeviceCaps& caps, bool windowed) override;
    bool AdjustDeviceSettings(kit::DeviceSettings& settings, const kit::DeviceCaps& caps) override;
    bool DeviceCreated(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    bool DeviceReset(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    void DeviceLost() override;
    void DeviceDestroyed() override;
    void FrameMove(kit::RenderDevice& device, double time, float elapsed) override;
    void FrameRender(kit::RenderDevice& device, double time, float elapsed) override;

    // Puts every object at its starting place (done when the device is made).
    void ResetObjects();
    // Turns the airplane, the car and the sphere by the time passed.
    void MoveObjects(float elapsed);

    // Valid between InitScene and CleanupScene.
    const CObj& Object(int i) const { return *objects_[static_cast<std::size_t>(i)]; }
    const CObj& LightModel() const { return *lightModel_; }
    const kit::FirstPersonCamera& ViewCamera() const { return *viewCamera_; }
    const kit::FirstPersonCamera& LightCamera() const { return *lightCamera_; }
    float LightFov() const { return lightFov_; }

private:
    enum class Pass { Shadow, View };
    void RenderScene(kit::RenderDevice& device, Pass pass, const kit::Matrix& view, const kit::Matrix& proj);
    void DrawMesh(const kit::Mesh& mesh, unsigned fallbackTexture);
    QString MediaPath(const char* file) const;

    QString mediaRoot_;
    std::array<std::unique_ptr<CObj>, kObjectCount> objects_;
    std::unique_ptr<CObj> lightModel_;
    std::unique_ptr<kit::FirstPersonCamera> viewCamera_;
    std::unique_ptr<kit::FirstPersonCamera> lightCamera_;

    kit::Effect effect_;
    kit::TextHelper text_;
    kit::Texture defaultTexture_;
    kit::RenderTarget shadowMap_;
    kit::Matrix shadowProj_;
    float lightFov_ = 0.0f;
    kit::Vector4 lightDiffuse_{1.0f, 1.0f, 1.0f, 1.0f};
    float lightHalfAngle_ = 0.0f; // edge of the light cone
};
