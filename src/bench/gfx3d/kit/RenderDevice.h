#pragma once

#include "bench/gfx3d/kit/DeviceCaps.h"
#include "bench/gfx3d/kit/DeviceSettings.h"
#include "bench/gfx3d/kit/RenderTarget.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// What the device callbacks draw with: the GL functions of the current
// context, its capabilities and settings, the back buffer and the render
// target in use. Valid from DeviceCreated to DeviceDestroyed.
//
// State the kit sets once per device: depth 0…1 in clip space, clockwise
// front faces, depth test on (less-or-equal), counter-clockwise faces culled,
// no blending — the same starting point every scene is written for.
class RenderDevice
{
public:
    RenderDevice(QOpenGLFunctions_3_3_Core& gl, const DeviceCaps& caps, const DeviceSettings& settings,
                 RenderTarget& backBuffer);

    QOpenGLFunctions_3_3_Core& Gl() const { return gl_; }
    const DeviceCaps& Caps() const { return caps_; }
    const DeviceSettings& Settings() const { return settings_; }
    BackBufferDesc BackBuffer() const;
    // Vertex shaders must rewrite depth themselves (no clip control): Effect
    // does it for every shader it builds.
    bool NeedsDepthRemap() const { return !caps_.clipControl; }

    enum ClearFlag : unsigned { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };
    // Clears the current render target; colour as 0xAARRGGBB. Ignores the
    // colour write mask and depth write state of the last pass, as a clear should.
    void Clear(unsigned flags, std::uint32_t argb, float depth, int stencil);

    // nullptr: the back buffer. Sets the viewport to the whole target.
    void SetRenderTarget(RenderTarget* target);
    RenderTarget* CurrentRenderTarget() const { return current_; }

    // The kit's statistics line (frame rate, back buffer, vsync, renderer).
    const QString& FrameStats() const { return frameStats_; }
    void SetFrameStats(const QString& text) { frameStats_ = text; }

    // The back buffer as it stands, top row first.
    QImage ReadBackBuffer() const;

    // Sets the state described above; the kit calls it after creation and resets.
    void ApplyDefaultState();

private:
    QOpenGLFunctions_3_3_Core& gl_;
    DeviceCaps caps_;
    DeviceSettings settings_;
    RenderTarget& backBuffer_;
    RenderTarget* current_ = nullptr;
    QString frameStats_;
};

} // namespace kit
