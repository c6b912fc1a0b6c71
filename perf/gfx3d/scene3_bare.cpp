// The baseline for the kit's overhead: the shadow-volume scene's frame drawn
// by a plain OpenGL loop, with the same shaders (taken from ShadowVolume.fx),
// the same meshes and shadow volume and the same passes and states, straight
// into the window (no back buffer to scale, no effect parameters by name, no
// statistics line).
#include "bench/gfx3d/RenderUnit3.h"
#include "bench/gfx3d/ShadowVolumeBuffer.h"
#include "bench/gfx3d/kit/EffectParser.h"
#include "bench/gfx3d/kit/Mesh.h"
#include "bench/gfx3d/shadow/FitMeshToUnitSphere.h"
#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using kit::Matrix;
using kit::Vector4;

// Uniform locations of one program, or -1 where the program lacks the name. GL ignores -1, so each
// of the three programs can use just a subset.
struct Program {
    GLuint id = 0;
    GLint worldView = -1, worldViewProjection = -1, proj = -1, matColour = -1, ambient = -1, lightView = -1,
          lightColour = -1, shadowColour = -1, farClip = -1;
};

GLuint Compile(QOpenGLFunctions_3_3_Core& gl, GLenum stage, const kit::EffectDescription& effect,
               const kit::ShaderSource* body)
{
    // The stage source is the version line, then every common section, then the stage body.
    std::string text = "#version 330 core\n";
    for (const kit::ShaderSource& s : effect.common)
        text += s.text;
    text += body->text;
    const GLuint shader = gl.glCreateShader(stage);
    const char* source = text.c_str();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

Program Link(QOpenGLFunctions_3_3_Core& gl, const kit::EffectDescription& effect, const char* vs, const char* fs)
{
    Program p;
    p.id = gl.glCreateProgram();
    const GLuint v = Compile(gl, GL_VERTEX_SHADER, effect, effect.FindVertex(vs));
    const GLuint f = Compile(gl, GL_FRAGMENT_SHADER, effect, effect.FindFragment(fs));
    gl.glAttachShader(p.id, v);
    gl.glAttachShader(p.id, f);
    // Attribute locations take effect only when bound before glLinkProgram.
    gl.glBindAttribLocation(p.id, 0, "inPosition");
    gl.glBindAttribLocation(p.id, 1, "inNormal");
    gl.glBindAttribLocation(p.id, 2, "inTexCoord");
    gl.glLinkProgram(p.id);
    const auto at = [&](const char* name) { return gl.glGetUniformLocation(p.id, name); };
    p.worldView = at("g_mWorldView");
    p.worldViewProjection = at("g_mWorldViewProjection");
    p.proj = at("g_mProj");
    p.matColour = at("g_vMatColor");
    p.ambient = at("g_vAmbient");
    p.lightView = at("g_vLightView");
    p.lightColour = at("g_vLightColor");
    p.shadowColour = at("g_vShadowColor");
    p.farClip = at("g_fFarClip");
    // The program must be in use for glUniform1i. g_txScene samples unit 0, where textures are
    // bound while drawing.
    gl.glUseProgram(p.id);
    gl.glUniform1i(at("g_txScene"), 0);
    return p;
}

} // namespace

// Frames per second of the plain loop for each light count 1 … 6, over
// `seconds` each; empty when the window or the files cannot be had.
std::vector<double> RunBareLoop(double seconds)
{
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // Stencil bits are needed for counting the shadow volume's faces. Swap interval 0 leaves the
    // frame rate unbounded by the display refresh.
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(0);
    // The format is set before show so the window's surface is created with it.
    window.setFormat(format);
    // Borderless over the whole screen, as the kit's full-screen window.
    window.setFlags(Qt::FramelessWindowHint);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (!window.isExposed() && shown.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A window still unexposed after 5 s gives the empty result.
    if (!window.isExposed())
        return {};
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&window))
        return {};
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
    if (!gl || !gl->initializeOpenGLFunctions())
        return {};
    // The same clip space as the kit's: depth 0…1, so the same shaders serve.
    using ClipControl = void (*)(GLenum, GLenum);
    const auto clipControl = reinterpret_cast<ClipControl>(context.getProcAddress("glClipControl"));
    // Here a missing glClipControl ends the loop with an empty result instead of remapping depth.
    if (!clipControl)
        return {};
    clipControl(0x8CA1 /* lower left */, 0x935F /* zero to one */);

    const QDir root(ProgramFolder());
    QFile file(root.filePath("ShadowVolume.fx"));
    kit::EffectDescription effect;
    QString error;
    if (!file.open(QIODevice::ReadOnly) ||
        !kit::EffectParser::Parse("ShadowVolume.fx", QString::fromUtf8(file.readAll()), effect, error))
        return {};
    const Program ambient = Link(*gl, effect, "SceneVS", "AmbientPS");
    const Program lit = Link(*gl, effect, "SceneVS", "LitPS");
    const Program shadow = Link(*gl, effect, "ShadowVS", "ShadowPS");

    kit::Mesh cell, sphere, character;
    if (!cell.Create(*gl, root.filePath("misc/cell.x")) || !sphere.Create(*gl, root.filePath("misc/sphere0.x")) ||
        !character.Create(*gl, root.filePath("dwarf/dwarf.x")))
        return {};
    TriangleMesh input;
    input.positions = character.Data().positions;
    input.indices = character.Data().indices;
    ShadowVolumeBuffer volume;
    // The volume is uploaded only when the build returned a mesh.
    if (const ShadowVolumeResult built = BuildShadowVolumeMesh(input); built.mesh)
        volume.Upload(*gl, *built.mesh);
    GLuint white = 0;
    const std::uint32_t texel = 0xFFFFFFFFu;
    gl->glGenTextures(1, &white);
    gl->glBindTexture(GL_TEXTURE_2D, white);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
    GLuint sampler = 0;
    gl->glGenSamplers(1, &sampler);
    gl->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The sampler on unit 0 overrides the filtering and wrapping of whatever texture is bound
    // there.
    gl->glBindSampler(0, sampler);

    const auto fit = FitMeshToUnitSphere(character.Data().positions);
    Matrix characterWorld;
    for (int i = 0; i < 16; ++i)
        characterWorld.m[i / 4][i % 4] = fit[static_cast<std::size_t>(i)];
    const Matrix cellWorld = kit::MatrixTranslation(0, 2, 0);
    const Matrix view = kit::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    // The aspect is fixed at 1024/768 ≈ 1.333 whatever the window's size.
    const Matrix proj = kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 1024.0f / 768.0f,
                                                    RenderUnit3::kNearClip, RenderUnit3::kFarClip);
    auto lights = RenderUnit3::InitialLights();
    // Only the copies in lights are brightened.
    for (LightSource& light : lights)
        light.colour = RenderUnit3::BrightenColour(light.colour);

    const auto matrix = [&](GLint at, const Matrix& m) { gl->glUniformMatrix4fv(at, 1, GL_TRUE, m.Data()); };
    const auto vector = [&](GLint at, const Vector4& v) { gl->glUniform4f(at, v.x, v.y, v.z, v.w); };
    // Sets both matrices once per mesh, then for each subset its colour and its texture, with
    // white as the fallback.
    const auto drawMesh = [&](const Program& p, const kit::Mesh& mesh, const Matrix& world) {
        matrix(p.worldView, world * view);
        matrix(p.worldViewProjection, world * view * proj);
        for (int s = 0; s < mesh.NumMaterials(); ++s) {
            vector(p.matColour, mesh.Material(s).diffuse);
            gl->glBindTexture(GL_TEXTURE_2D, mesh.TextureOf(s) ? mesh.TextureOf(s) : white);
            mesh.DrawSubset(s);
        }
    };
    const auto frame = [&](int activeLights) {
        // Window size times the pixel ratio, truncated to int, gives the viewport in pixels.
        const int w = window.width() * window.devicePixelRatio();
        const int h = window.height() * window.devicePixelRatio();
        gl->glViewport(0, 0, w, h);
        // The state is reset at the start of each frame because the light loop below leaves
        // culling, depth, blend and stencil changed.
        gl->glFrontFace(GL_CW);
        gl->glEnable(GL_CULL_FACE);
        gl->glCullFace(GL_BACK);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glDepthMask(GL_TRUE);
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_STENCIL_TEST);
        // Approximately (0.259, 0.294, 0.475).
        gl->glClearColor(66 / 255.0f, 75 / 255.0f, 121 / 255.0f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        // Each active light's sphere is drawn with its colour as the ambient term and a white
        // material. The room and the character then get a dim 0.1 ambient.
        gl->glUseProgram(ambient.id);
        gl->glBindTexture(GL_TEXTURE_2D, white);
        vector(ambient.matColour, Vector4(1.0f));
        for (int l = 0; l < activeLights; ++l) {
            matrix(ambient.worldView, lights[l].world * view);
            matrix(ambient.worldViewProjection, lights[l].world * view * proj);
            vector(ambient.ambient, lights[l].colour);
            for (int s = 0; s < sphere.NumMaterials(); ++s)
                sphere.DrawSubset(s);
        }
        vector(ambient.ambient, Vector4(0.1f, 0.1f, 0.1f, 1.0f));
        drawMesh(ambient, cell, cellWorld);
        drawMesh(ambient, character, characterWorld);

        for (int l = 0; l < activeLights; ++l) {
            // The stencil mask must allow all bits for the clear to reset the whole stencil buffer
            // to 0 before each light.
            gl->glStencilMask(0xFF);
            gl->glClearStencil(0);
            gl->glClear(GL_STENCIL_BUFFER_BIT);
            // The light's position in view space, as a point with w = 1.
            const Vector4 lightView = kit::Vec4Transform(Vector4(lights[l].position, 1.0f), view);

            gl->glUseProgram(shadow.id);
            matrix(shadow.worldView, characterWorld * view);
            matrix(shadow.worldViewProjection, characterWorld * view * proj);
            matrix(shadow.proj, proj);
            gl->glUniform1f(shadow.farClip, RenderUnit3::kFarClip - 0.1f);
            vector(shadow.lightView, lightView);
            vector(shadow.shadowColour, RenderUnit3::ShadowColour(l));
            // Culling is off so both faces of the volume count. A front face in front of the scene
            // decrements and a back face increments, with wrap. A pixel whose surface lies inside
            // the volume sees only the front face pass the depth test, giving -1 (255). A pixel in
            // front of the volume sees neither face, and one behind it sees both, so both stay at
            // 0. Depth writes are off so the volume hides nothing, and alpha blending tints the
            // shadowed area with the shadow colour.
            gl->glDisable(GL_CULL_FACE);
            gl->glDepthMask(GL_FALSE);
            gl->glDepthFunc(GL_LESS);
            gl->glEnable(GL_BLEND);
            gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFuncSeparate(GL_FRONT_AND_BACK, GL_ALWAYS, 0, 0xFF);
            gl->glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
            gl->glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
            volume.Draw();

            // Only pixels whose stencil is still 0, outside this light's shadow, receive light.
            // ONE, ONE blending adds each light onto the ambient result, and LEQUAL lets surfaces
            // at the ambient pass's exact depth pass.
            gl->glUseProgram(lit.id);
            vector(lit.lightView, lightView);
            vector(lit.lightColour, lights[l].colour);
            gl->glEnable(GL_CULL_FACE);
            gl->glDepthFunc(GL_LEQUAL);
            gl->glBlendFunc(GL_ONE, GL_ONE);
            gl->glStencilFunc(GL_EQUAL, 0, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            drawMesh(lit, cell, cellWorld);
            drawMesh(lit, character, characterWorld);
            // Depth writes must be back on before the next frame, because glClear leaves the depth
            // buffer untouched while the depth mask is off.
            gl->glDepthMask(GL_TRUE);
            gl->glDisable(GL_BLEND);
            gl->glDisable(GL_STENCIL_TEST);
        }
        context.swapBuffers(&window);
    };

    std::fprintf(stderr, "plain loop: %dx%d\n", window.width(), window.height());
    std::vector<double> fps;
    for (int lights = 1; lights <= RenderUnit3::kLightCount; ++lights) {
        // Two frames per light count are drawn untimed before measuring.
        for (int i = 0; i < 2; ++i)
            frame(lights);
        int frames = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9)) {
            QCoreApplication::processEvents();
            frame(lights);
            ++frames;
        }
        // Frames divided by measured seconds. For example, 300 frames in 2.0 s gives 150 fps.
        fps.push_back(frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9));
    }
    // The meshes, volume, texture and sampler are freed while the context is still current.
    cell.Destroy();
    sphere.Destroy();
    character.Destroy();
    volume.Release();
    gl->glDeleteTextures(1, &white);
    gl->glDeleteSamplers(1, &sampler);
    context.doneCurrent();
    return fps;
}
