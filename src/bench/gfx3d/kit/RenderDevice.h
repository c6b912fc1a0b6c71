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

    QOpenGLFunctions_3_3_Core& Gl() const { return m_gl; }
    const DeviceCaps& Caps() const { return m_caps; }
    const DeviceSettings& Settings() const { return m_settings; }
    BackBufferDesc BackBuffer() const;
    // Vertex shaders must rewrite depth themselves (no clip control): Effect
    // does it for every shader it builds.
    bool NeedsDepthRemap() const { return !m_caps.clipControl; }

    enum ClearFlag : unsigned { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };
    // Clears the current render target; colour as 0xAARRGGBB. Ignores the
    // colour write mask and depth write state of the last pass, as a clear should.
    void Clear(unsigned flags, std::uint32_t argb, float depth, int stencil);

    // nullptr: the back buffer. Sets the viewport to the whole target.
    void SetRenderTarget(RenderTarget* target);
    RenderTarget* CurrentRenderTarget() const { return m_current; }

    // The kit's statistics line (frame rate, back buffer, vsync, renderer).
    const QString& FrameStats() const { return m_frameStats; }
    void SetFrameStats(const QString& text) { m_frameStats = text; }

    // The back buffer as it stands, top row first.
    QImage ReadBackBuffer() const;

    // Sets the state described above; the kit calls it after creation and resets.
    void ApplyDefaultState();

private:
    QOpenGLFunctions_3_3_Core& m_gl;
    DeviceCaps m_caps;
    DeviceSettings m_settings;
    RenderTarget& m_backBuffer;
    RenderTarget* m_current = nullptr;
    QString m_frameStats;
};

} // namespace kit
