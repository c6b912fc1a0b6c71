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

    bool IsValid() const { return framebuffer_ != 0; }
    unsigned Framebuffer() const { return framebuffer_; }
    // The colour texture, for sampling in a later pass.
    unsigned ColourTexture() const { return colour_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasStencil() const { return hasStencil_; }

private:
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool hasStencil_ = false;
};

} // namespace kit
