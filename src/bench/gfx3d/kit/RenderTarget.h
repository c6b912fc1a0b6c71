#pragma once

#include "bench/gfx3d/kit/DeviceCaps.h"

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// An off-screen surface: a framebuffer with one colour texture and an optional
// depth(-stencil) renderbuffer. The back buffer every scene draws into is one
// of these; scenes make more (a shadow map) for their own passes.
class RenderTarget
{
public:
    enum class Colour { Rgba8, R32F };

    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False (and nothing held) when the framebuffer is not complete.
    bool Create(QOpenGLFunctions_3_3_Core& gl, int width, int height, Colour colour, bool withDepth,
                DepthStencilFormat depth = DepthStencilFormat::D24S8);
    void Release();

    bool IsValid() const { return m_framebuffer != 0; }
    unsigned Framebuffer() const { return m_framebuffer; }
    // The colour texture, for sampling in a later pass.
    unsigned ColourTexture() const { return m_colour; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool HasStencil() const { return m_hasStencil; }

private:
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hasStencil = false;
};

} // namespace kit
