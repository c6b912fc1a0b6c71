/*
 * Fills DeviceCaps by querying the current GL context for its version, profile and renderer
 * strings, and for whether particular colour and depth formats can be rendered into. Each
 * render-target check builds a 16×16 framebuffer, reads its completeness and deletes everything it
 * made, so the checks do not affect one another. Scene-facing DepthStencilFormat values are folded
 * onto three GL formats by DepthStencilGlFormat, and Supports answers through that same mapping,
 * so scene formats that share a GL format share one answer.
 */
#include "bench/gfx3d/kit/DeviceCaps.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace kit
{

namespace
{

// A colour texture of the format as the only attachment: complete or not.
bool ColourTargetComplete(QOpenGLFunctions_3_3_Core& gl, GLenum internalFormat, GLenum format, GLenum type, bool cube)
{
    // Drains errors left by earlier calls, so the glGetError check after the status test sees only
    // this probe's calls; an internal format the driver rejects in glTexImage2D then counts as
    // incomplete.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    GLuint framebuffer = 0;
    gl.glGenTextures(1, &texture);
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    gl.glBindTexture(target, texture);
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Every face gets storage; the +X face alone then stands for the cube as the attachment.
    if (cube) {
        for (int face = 0; face < 6; ++face)
            gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internalFormat, 16, 16, 0, format, type, nullptr);
    } else {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 16, 16, 0, format, type, nullptr);
    }
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                              cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, texture, 0);
    // Completeness alone is not enough: any GL error raised since the drain also fails the probe.
    const bool complete =
        gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && gl.glGetError() == GL_NO_ERROR;
    // Unbinding before deleting leaves framebuffer 0 and texture 0 bound for whatever runs next.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glBindTexture(target, 0);
    gl.glDeleteTextures(1, &texture);
    return complete;
}

// An RGBA8 colour buffer with a depth(-stencil) renderbuffer of the format.
bool DepthTargetComplete(QOpenGLFunctions_3_3_Core& gl, GLenum internalFormat, bool stencil)
{
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    GLuint buffers[2] = {0, 0};
    GLuint framebuffer = 0;
    // buffers[0] is the RGBA8 colour buffer and buffers[1] the depth format under test, so the
    // result reflects that depth format paired with a colour attachment.
    gl.glGenRenderbuffers(2, buffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, 16, 16);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                 GL_RENDERBUFFER, buffers[1]);
    const bool complete =
        gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && gl.glGetError() == GL_NO_ERROR;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(2, buffers);
    return complete;
}

} // namespace

// Three scene formats share GL_DEPTH24_STENCIL8; the final return handles a value outside the
// listed enumerators, since the switch has no default.
unsigned DepthStencilGlFormat(DepthStencilFormat format)
{
    switch (format) {
    case DepthStencilFormat::D24S8:
    case DepthStencilFormat::D24X4S4:
    case DepthStencilFormat::D15S1:
        return GL_DEPTH24_STENCIL8;
    case DepthStencilFormat::D24FS8:
        return GL_DEPTH32F_STENCIL8;
    case DepthStencilFormat::D16:
        return GL_DEPTH_COMPONENT16;
    }
    return GL_DEPTH24_STENCIL8;
}

// Only D16 is depth-only; every other format maps to a packed depth-stencil GL format.
bool HasStencil(DepthStencilFormat format)
{
    return format != DepthStencilFormat::D16;
}

const char* DepthStencilName(DepthStencilFormat format)
{
    switch (format) {
    case DepthStencilFormat::D24S8:
        return "D24S8";
    case DepthStencilFormat::D24X4S4:
        return "D24X4S4";
    case DepthStencilFormat::D15S1:
        return "D15S1";
    case DepthStencilFormat::D24FS8:
        return "D24FS8";
    case DepthStencilFormat::D16:
        return "D16";
    }
    return "";
}

// Goes through the GL mapping, so D24X4S4 and D15S1 answer exactly as D24S8 does: if depthD24S8 is
// false, all three are unsupported.
bool DeviceCaps::Supports(DepthStencilFormat format) const
{
    switch (DepthStencilGlFormat(format)) {
    case GL_DEPTH24_STENCIL8:
        return depthD24S8;
    case GL_DEPTH32F_STENCIL8:
        return depthD32FS8;
    case GL_DEPTH_COMPONENT16:
        return depthD16;
    }
    return false;
}

DeviceCaps DeviceCaps::Probe(QOpenGLFunctions_3_3_Core& gl, bool clipControl)
{
    DeviceCaps caps;
    // The profile is read only when a context is current; without one, coreProfile keeps its
    // default of false.
    if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
        const QSurfaceFormat format = context->format();
        caps.coreProfile = format.profile() == QSurfaceFormat::CoreProfile;
    }
    GLint major = 0;
    GLint minor = 0;
    // A 4.6 context, for example, gives glMajor 4 and glMinor 6, which makes ShaderModel2 true
    // because the major version is above 3.
    gl.glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl.glGetIntegerv(GL_MINOR_VERSION, &minor);
    caps.glMajor = major;
    caps.glMinor = minor;
    caps.renderer = QString::fromLatin1(reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
    caps.vendor = QString::fromLatin1(reinterpret_cast<const char*>(gl.glGetString(GL_VENDOR)));
    caps.r32fTexture2dTarget = ColourTargetComplete(gl, GL_R32F, GL_RED, GL_FLOAT, false);
    caps.r32fCubeTarget = ColourTargetComplete(gl, GL_R32F, GL_RED, GL_FLOAT, true);
    caps.rgba8Texture2dTarget = ColourTargetComplete(gl, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false);
    caps.rgba8CubeTarget = ColourTargetComplete(gl, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true);
    // Blending is not probed separately; it takes the result of the RGBA8 2D target check.
    caps.rgba8Blending = caps.rgba8Texture2dTarget;
    caps.depthD24S8 = DepthTargetComplete(gl, GL_DEPTH24_STENCIL8, true);
    caps.depthD32FS8 = DepthTargetComplete(gl, GL_DEPTH32F_STENCIL8, true);
    caps.depthD16 = DepthTargetComplete(gl, GL_DEPTH_COMPONENT16, false);
    // Taken from the caller rather than probed here.
    caps.clipControl = clipControl;
    return caps;
}

} // namespace kit
