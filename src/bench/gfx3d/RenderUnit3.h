#pragma once

#include "bench/gfx3d/LightSource.h"
#include "bench/gfx3d/ShadowVolumeBuffer.h"
#include "bench/gfx3d/Test3dScene.h"
#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/FirstPersonCamera.h"
#include "bench/gfx3d/kit/Mesh.h"
#include "bench/gfx3d/kit/ModelViewerCamera.h"
#include "bench/gfx3d/kit/TextHelper.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

// The scene of 3D test 3: a character standing in a stone cell, lit by up to
// six coloured point lights, each casting a stencil shadow volume that is
// drawn visibly tinted. Every frame: the scene in ambient light, then per
// active light a stencil clear, the light's shadow volume and the scene lit
// by that light. The active light count starts at 1 and is raised by the
// sampling thread while the frame rate is measured, so the load grows.
class RenderUnit3 : public Test3dScene
{
public:
    static constexpr int kLightCount = 6;
    // Where the lights' shadow volumes are extruded to: just short of the
    // view camera's far plane.
    static constexpr float kNearClip = 0.1f;
    static constexpr float kFarClip = 20.0f;

    // Media files are looked up under mediaRoot (default: the program folder).
    explicit RenderUnit3(QString mediaRoot = QString());
    ~RenderUnit3() override;

    void InitScene() override;
    void StartSampling() override;
    // One more light before every even-numbered reading: 1 … 6 lights over
    // the ten readings.
    void BeforeSample(int index) override;
    void CleanupScene() override;
    // Any thread; the render code reads the count once per frame.
    void RaiseActiveLightCount();

    int ActiveLightCount() const { return activeLights_.load(std::memory_order_acquire); }
    const std::array<LightSource, kLightCount>& Lights() const { return lights_; }

    bool AcceptDevice(const kit::DeviceCaps& caps, bool windowed) override;
    bool AdjustDeviceSettings(kit::DeviceSettings& settings, const kit::DeviceCaps& caps) override;
    bool DeviceCreated(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    bool DeviceReset(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    void DeviceLost() override;
    void DeviceDestroyed() override;
    void FrameMove(kit::RenderDevice& device, double time, float elapsed) override;
    void FrameRender(kit::RenderDevice& device, double time, float elapsed) override;

    // The lights as listed, before the colour rule.
    static std::array<LightSource, kLightCount> InitialLights();
    static kit::Vector4 ShadowColour(int light);
    // Bright lights: every colour channel above 0.5 becomes 5 (alpha stays).
    static kit::Vector4 BrightenColour(const kit::Vector4& colour);
    // The first stencil format the capabilities offer, in the order acceptance
    // tries them, and in the order the settings pick the automatic one.
    static std::optional<kit::DepthStencilFormat> AcceptedStencilFormat(const kit::DeviceCaps& caps);
    static std::optional<kit::DepthStencilFormat> PreferredStencilFormat(const kit::DeviceCaps& caps);

    // Shown: the volumes are drawn tinted in the light's shadow colour while
    // they mark the stencil buffer; Hidden: they only mark it.
    enum class ShadowDisplay { Shown, Hidden };
    void SetShadowDisplay(ShadowDisplay display) { shadowDisplay_ = display; }

    // What the last reset built: no volume when the build failed.
    bool HasShadowVolume() const { return shadowVolume_.IsValid(); }
    const ShadowVolumeBuffer& ShadowVolume() const { return shadowVolume_; }
    const kit::Mesh* Character() const { return character_.get(); }

private:
    void SetUpLights();
    void BuildShadowVolume(kit::RenderDevice& device);
    void DrawSceneObjects(bool withLightSpheres, int activeLights);
    void DrawMesh(const kit::Mesh& mesh);
    QString MediaPath(const char* name) const;

    QString mediaRoot_;
    std::atomic<int> activeLights_{1};
    std::array<LightSource, kLightCount> lights_{};

    std::unique_ptr<kit::FirstPersonCamera> viewCamera_;
    std::unique_ptr<kit::ModelViewerCamera> meshCamera_;
    std::unique_ptr<kit::ModelViewerCamera> lightCamera_;
    // Background 0 is drawn; background 1 is loaded and kept for a scene that
    // switches it.
    std::array<std::unique_ptr<kit::Mesh>, 2> backgrounds_;
    std::array<kit::Matrix, 2> backgroundWorld_;
    int currentBackground_ = 0;
    std::unique_ptr<kit::Mesh> lightSphere_;
    std::unique_ptr<kit::Mesh> character_;
    kit::Matrix characterScaling_;

    kit::RenderDevice* device_ = nullptr;
    kit::Effect effect_;
    kit::TextHelper text_;
    kit::Texture defaultTexture_;
    std::string showShadowTechnique_;
    std::string renderShadowTechnique_;
    ShadowDisplay shadowDisplay_ = ShadowDisplay::Shown;
    ShadowVolumeBuffer shadowVolume_;
};
