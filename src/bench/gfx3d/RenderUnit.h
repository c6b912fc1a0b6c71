#pragma once

#include "bench/gfx3d/AnimationController.h"
#include "bench/gfx3d/SkinnedFrame.h"
#include "bench/gfx3d/Test3dScene.h"
#include "bench/gfx3d/kit/ArcBall.h"
#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/FixedFunction.h"
#include "bench/gfx3d/kit/TextHelper.h"

#include <QString>

#include <memory>
#include <vector>

// 3D test 1: an animated, skinned character ("tiny.x") drawn every frame with
// vertex blending, a few bone matrices per draw, lit by one white directional
// light, with the statistics line in the top-left corner. Groups that need
// more bone matrices than the blending shader has are skinned on the
// processor in a second pass. The camera stands still; the animation plays
// in real time.
//
// Media ("SkinnedMesh.fx", "tiny.x" and its texture, "skinmesh1.vsh" …
// "skinmesh4.vsh") are read from the media root folder.
class RenderUnit : public Test3dScene
{
public:
    explicit RenderUnit(const QString& mediaRoot);
    ~RenderUnit() override;

    void InitScene() override;
    void CleanupScene() override;
    bool AcceptDevice(const kit::DeviceCaps& caps, bool windowed) override;
    bool AdjustDeviceSettings(kit::DeviceSettings& settings, const kit::DeviceCaps& caps) override;
    bool DeviceCreated(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    bool DeviceReset(kit::RenderDevice& device, const kit::BackBufferDesc& backBuffer) override;
    void DeviceLost() override;
    void DeviceDestroyed() override;
    void FrameMove(kit::RenderDevice& device, double time, float elapsed) override;
    void FrameRender(kit::RenderDevice& device, double time, float elapsed) override;

    // For the timing harnesses, which draw the loaded character their own way
    // and print the last frame's draw counts.
    SkinnedFrame* FrameRoot() const { return frameRoot_.get(); }
    float ObjectRadius() const { return objectRadius_; }
    int HardwareDraws() const { return hardwareDraws_; }
    int SoftwareDraws() const { return softwareDraws_; }

private:
    void DrawFrame(SkinnedFrame* frame);
    void DrawMeshContainer(TD3DXMeshContainerDerived& container, SkinnedFrame& frame);
    void SetMaterial(const TD3DXMeshContainerDerived& container, std::uint32_t attribute);
    bool UploadContainers(SkinnedFrame* frame);
    bool LoadCharacter(kit::RenderDevice& device, QString& error);

    QString mediaRoot_;
    kit::RenderDevice* device_ = nullptr;
    std::unique_ptr<kit::ArcBall> arcBall_;
    std::unique_ptr<kit::TextHelper> text_;
    kit::Effect effect_; // kept for the device's life, not used for drawing
    std::vector<unsigned> vertexShaders_;
    kit::FixedFunction pipeline_;
    std::unique_ptr<SkinnedFrame> frameRoot_;
    std::unique_ptr<AnimationController> animation_;
    kit::Vector3 objectCenter_{0.0f};
    float objectRadius_ = 1.0f;
    kit::Matrix view_;
    kit::Matrix projection_;
    unsigned maxBlendMatrices_ = 0;
    std::vector<kit::Vector3> skinnedPositions_;
    std::vector<kit::Vector3> skinnedNormals_;
    int hardwareDraws_ = 0;
    int softwareDraws_ = 0;
};
