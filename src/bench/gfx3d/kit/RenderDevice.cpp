/*
 * Holds the GL functions of the current context and uses them to clear and bind render targets,
 * read back the back buffer and restore the kit's default pipeline state. SetRenderTarget records
 * the target so ApplyDefaultState can rebind it with its viewport.
 */
#include "bench/gfx3d/kit/RenderDevice.h"

#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

RenderDevice::RenderDevice(QOpenGLFunctions_3_3_Core& gl, const DeviceCaps& caps, const DeviceSettings& settings,
                           RenderTarget& backBuffer)
    : gl_(gl), caps_(caps), settings_(settings), backBuffer_(backBuffer)
{
}

BackBufferDesc RenderDevice::BackBuffer() const
{
    BackBufferDesc desc;
    desc.width = backBuffer_.Width();
    desc.height = backBuffer_.Height();
    desc.depthStencil = settings_.depthStencil;
    return desc;
}

void RenderDevice::Clear(unsigned flags, std::uint32_t argb, float depth, int stencil)
{
    GLbitfield mask = 0;
    if (flags & ClearTarget) {
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // From 0xAARRGGBB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6, alpha 1.
        gl_.glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                          ((argb >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & ClearZBuffer) {
        gl_.glDepthMask(GL_TRUE);
        gl_.glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & ClearStencil) {
        gl_.glStencilMask(0xFF);
        gl_.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Scissor is turned off, and stays off, so the clear covers the whole target.
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glClear(mask);
}

void RenderDevice::SetRenderTarget(RenderTarget* target)
{
    // current_ keeps nullptr for the back buffer, which CurrentRenderTarget then reports.
    RenderTarget& t = target ? *target : backBuffer_;
    current_ = target;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer());
    gl_.glViewport(0, 0, t.Width(), t.Height());
}

QImage RenderDevice::ReadBackBuffer() const
{
    const int w = backBuffer_.Width();
    const int h = backBuffer_.Height();
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGBA8888);
    GLint bound = 0;
    // The read binding is saved and put back afterwards, so callers keep their own.
    gl_.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_.Framebuffer());
    gl_.glReadBuffer(GL_COLOR_ATTACHMENT0);
    // RGBA rows are 4 × width bytes, so with alignment 4 there is no row padding and they match
    // the QImage rows.
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    // GL rows run bottom-up.
    return image.mirrored();
}

void RenderDevice::ApplyDefaultState()
{
    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(GL_LEQUAL);
    gl_.glDepthMask(GL_TRUE);
    gl_.glFrontFace(GL_CW);
    gl_.glEnable(GL_CULL_FACE);
    gl_.glCullFace(GL_BACK);
    gl_.glDisable(GL_BLEND);
    gl_.glDisable(GL_STENCIL_TEST);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Rebinds the current target so framebuffer and viewport follow it.
    SetRenderTarget(current_);
}

} // namespace kit
