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
    SkinnedFrame* FrameRoot() const { return m_frameRoot.get(); }
    float ObjectRadius() const { return m_objectRadius; }
    int HardwareDraws() const { return m_hardwareDraws; }
    int SoftwareDraws() const { return m_softwareDraws; }

private:
    void DrawFrame(SkinnedFrame* frame);
    void DrawMeshContainer(TD3DXMeshContainerDerived& container, SkinnedFrame& frame);
    void SetMaterial(const TD3DXMeshContainerDerived& container, std::uint32_t attribute);
    bool UploadContainers(SkinnedFrame* frame);
    bool LoadCharacter(kit::RenderDevice& device, QString& error);

    QString m_mediaRoot;
    kit::RenderDevice* m_device = nullptr;
    std::unique_ptr<kit::ArcBall> m_arcBall;
    std::unique_ptr<kit::TextHelper> m_text;
    kit::Effect m_effect; // kept for the device's life, not used for drawing
    std::vector<unsigned> m_vertexShaders;
    kit::FixedFunction m_pipeline;
    std::unique_ptr<SkinnedFrame> m_frameRoot;
    std::unique_ptr<AnimationController> m_animation;
    kit::Vector3 m_objectCenter{0.0f};
    float m_objectRadius = 1.0f;
    kit::Matrix m_view;
    kit::Matrix m_projection;
    unsigned m_maxBlendMatrices = 0;
    std::vector<kit::Vector3> m_skinnedPositions;
    std::vector<kit::Vector3> m_skinnedNormals;
    int m_hardwareDraws = 0;
    int m_softwareDraws = 0;
};
