#include "bench/gfx3d/kit/RenderDevice.h"

#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

RenderDevice::RenderDevice(QOpenGLFunctions_3_3_Core& gl, const DeviceCaps& caps, const DeviceSettings& settings,
                           RenderTarget& backBuffer)
    : m_gl(gl), m_caps(caps), m_settings(settings), m_backBuffer(backBuffer)
{
}

BackBufferDesc RenderDevice::BackBuffer() const
{
    BackBufferDesc desc;
    desc.width = m_backBuffer.Width();
    desc.height = m_backBuffer.Height();
    desc.depthStencil = m_settings.depthStencil;
    return desc;
}

void RenderDevice::Clear(unsigned flags, std::uint32_t argb, float depth, int stencil)
{
    GLbitfield mask = 0;
    if (flags & ClearTarget) {
        m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_gl.glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                          ((argb >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & ClearZBuffer) {
        m_gl.glDepthMask(GL_TRUE);
        m_gl.glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & ClearStencil) {
        m_gl.glStencilMask(0xFF);
        m_gl.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glClear(mask);
}

void RenderDevice::SetRenderTarget(RenderTarget* target)
{
    RenderTarget& t = target ? *target : m_backBuffer;
    m_current = target;
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer());
    m_gl.glViewport(0, 0, t.Width(), t.Height());
}

QImage RenderDevice::ReadBackBuffer() const
{
    const int w = m_backBuffer.Width();
    const int h = m_backBuffer.Height();
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGBA8888);
    GLint bound = 0;
    m_gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer.Framebuffer());
    m_gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    // GL rows run bottom-up.
    return image.mirrored();
}

void RenderDevice::ApplyDefaultState()
{
    m_gl.glEnable(GL_DEPTH_TEST);
    m_gl.glDepthFunc(GL_LEQUAL);
    m_gl.glDepthMask(GL_TRUE);
    m_gl.glFrontFace(GL_CW);
    m_gl.glEnable(GL_CULL_FACE);
    m_gl.glCullFace(GL_BACK);
    m_gl.glDisable(GL_BLEND);
    m_gl.glDisable(GL_STENCIL_TEST);
    m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    SetRenderTarget(m_current);
}

} // namespace kit
