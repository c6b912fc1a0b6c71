/*
 * Builds and frees an off-screen framebuffer: Create makes a colour texture, attaches it and an
 * optional depth or depth-stencil renderbuffer, and checks completeness; Release deletes the names
 * through the function table saved by Create.
 */
#include "bench/gfx3d/kit/RenderTarget.h"

#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

RenderTarget::~RenderTarget()
{
    Release();
}

bool RenderTarget::Create(QOpenGLFunctions_3_3_Core& gl, int width, int height, Colour colour, bool withDepth,
                          DepthStencilFormat depth)
{
    // Frees any earlier objects first, so calling Create again replaces the target instead of
    // leaking its names.
    Release();
    gl_ = &gl;
    width_ = width;
    height_ = height;
    gl.glGenTextures(1, &colour_);
    gl.glBindTexture(GL_TEXTURE_2D, colour_);
    if (colour == Colour::R32F)
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Set explicitly because the default minifying filter expects mipmaps, which this texture
    // never gets; without it the texture is incomplete for sampling.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    gl.glGenFramebuffers(1, &framebuffer_);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (withDepth) {
        // kit:: is needed because inside a member the bare name finds the member HasStencil()
        // instead of the free function.
        hasStencil_ = kit::HasStencil(depth);
        gl.glGenRenderbuffers(1, &depth_);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, DepthStencilGlFormat(depth), width, height);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, hasStencil_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                     GL_RENDERBUFFER, depth_);
    }
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A false return therefore leaves nothing held and IsValid() false.
    if (!complete)
        Release();
    return complete;
}

void RenderTarget::Release()
{
    // No saved function table means nothing was ever created here.
    if (!gl_)
        return;
    if (framebuffer_)
        gl_->glDeleteFramebuffers(1, &framebuffer_);
    if (colour_)
        gl_->glDeleteTextures(1, &colour_);
    if (depth_)
        gl_->glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
    hasStencil_ = false;
    gl_ = nullptr;
}

} // namespace kit
