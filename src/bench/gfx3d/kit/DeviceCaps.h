#pragma once

#include <QString>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// Depth-stencil formats the scenes ask for, by the names they use. The render
// context offers fewer, so each maps onto one it has (DepthStencilGlFormat):
//   D24S8   -> GL_DEPTH24_STENCIL8
//   D24X4S4 -> GL_DEPTH24_STENCIL8   (4 stencil bits asked, 8 given)
//   D15S1   -> GL_DEPTH24_STENCIL8   (no 16-bit depth with stencil exists)
//   D24FS8  -> GL_DEPTH32F_STENCIL8  (float depth, 8 stencil bits)
//   D16     -> GL_DEPTH_COMPONENT16  (depth only)
enum class DepthStencilFormat { D24S8, D24X4S4, D15S1, D24FS8, D16 };

unsigned DepthStencilGlFormat(DepthStencilFormat format);
bool HasStencil(DepthStencilFormat format);
const char* DepthStencilName(DepthStencilFormat format);

// What the render context can do, filled once from the context when a device
// is created (Probe) and handed to the scene's acceptance and settings
// callbacks. Tests fill it by hand to stand for other hardware.
struct DeviceCaps {
    int glMajor = 0;
    int glMinor = 0;
    bool coreProfile = false;
    QString renderer;
    QString vendor;

    // Colour formats usable as render targets (framebuffer-complete).
    bool r32fTexture2dTarget = false;
    bool r32fCubeTarget = false;
    bool rgba8Texture2dTarget = false;
    bool rgba8CubeTarget = false;
    // Blending into an RGBA8 target (every GL 3.3 context can).
    bool rgba8Blending = false;

    bool depthD24S8 = false;
    bool depthD32FS8 = false;
    bool depthD16 = false;

    // Front and back faces have separate stencil state in core GL.
    bool twoSidedStencil = true;
    // Bone matrices one draw may blend: the capacity of the blending shader.
    unsigned maxVertexBlendMatrices = 4;
    // Depth 0…1 in clip space without rewriting shaders (ARB_clip_control).
    bool clipControl = false;

    // Shading language 3.30 or later: what stands for "pixel shader 2.0".
    bool ShaderModel2() const { return glMajor > 3 || (glMajor == 3 && glMinor >= 3); }
    bool Supports(DepthStencilFormat format) const;

    // Reads the current context. Render-target checks build throw-away
    // framebuffers and leave framebuffer 0 bound.
    static DeviceCaps Probe(QOpenGLFunctions_3_3_Core& gl, bool clipControl);
};

} // namespace kit
