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
    Release();
    m_gl = &gl;
    m_width = width;
    m_height = height;
    gl.glGenTextures(1, &m_colour);
    gl.glBindTexture(GL_TEXTURE_2D, m_colour);
    if (colour == Colour::R32F)
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    gl.glGenFramebuffers(1, &m_framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
    if (withDepth) {
        m_hasStencil = kit::HasStencil(depth);
        gl.glGenRenderbuffers(1, &m_depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, DepthStencilGlFormat(depth), width, height);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, m_hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                     GL_RENDERBUFFER, m_depth);
    }
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
        Release();
    return complete;
}

void RenderTarget::Release()
{
    if (!m_gl)
        return;
    if (m_framebuffer)
        m_gl->glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour)
        m_gl->glDeleteTextures(1, &m_colour);
    if (m_depth)
        m_gl->glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_colour = m_depth = 0;
    m_width = m_height = 0;
    m_hasStencil = false;
    m_gl = nullptr;
}

} // namespace kit
