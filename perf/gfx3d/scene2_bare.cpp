#include "scene2_bare.h"

#include "bench/gfx3d/kit/EffectParser.h"
#include "bench/gfx3d/kit/ShaderCompiler.h"

#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace
{

using ClipControlFn = void (*)(GLenum origin, GLenum depth);
constexpr GLenum kLowerLeft = 0x8CA1;
constexpr GLenum kZeroToOne = 0x935F;

void SetMatrix(QOpenGLFunctions_3_3_Core& gl, int location, const kit::Matrix& m)
{
    gl.glUniformMatrix4fv(location, 1, GL_TRUE, m.Data());
}

} // namespace

BareShadowLoop::BareShadowLoop(const QString& mediaRoot) : m_mediaRoot(mediaRoot), m_scene(mediaRoot) {}

BareShadowLoop::~BareShadowLoop()
{
    Release();
}

bool BareShadowLoop::Fail(const QString& message)
{
    m_error = message;
    return false;
}

bool BareShadowLoop::Create(QWindow& window, int width, int height)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapInterval(0);
    m_window = &window;
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (!m_context->create() || !m_context->makeCurrent(&window))
        return Fail(QStringLiteral("no GL 3.3 core context"));
    m_gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(m_context.get());
    if (!m_gl || !m_gl->initializeOpenGLFunctions())
        return Fail(QStringLiteral("no GL 3.3 functions"));
    QOpenGLFunctions_3_3_Core& gl = *m_gl;
    auto clipControl = reinterpret_cast<ClipControlFn>(m_context->getProcAddress("glClipControl"));
    if (clipControl)
        clipControl(kLowerLeft, kZeroToOne);

    QFile file(QDir(m_mediaRoot).filePath(QString::fromLatin1(RenderUnit2::kEffectFile)));
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("no effect file"));
    kit::EffectDescription effect;
    QString error;
    if (!kit::EffectParser::Parse(file.fileName(), QString::fromUtf8(file.readAll()), effect, error))
        return Fail(error);
    m_remapDepth = clipControl == nullptr;
    if (!MakeProgram(effect, "RenderShadow", m_shadow) || !MakeProgram(effect, "RenderScene", m_lit) ||
        !MakeProgram(effect, "RenderLight", m_light))
        return false;

    m_scene.InitScene();
    const auto& table = RenderUnit2::ObjectTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        m_meshes[i] = std::make_unique<kit::Mesh>();
        if (!m_meshes[i]->Create(gl, QDir(m_mediaRoot).filePath(QString::fromUtf8(table[i].file))))
            return Fail(m_meshes[i]->LastError());
    }
    if (!m_lightModel.Create(gl, QDir(m_mediaRoot).filePath(QString::fromLatin1(RenderUnit2::kLightModelFile))))
        return Fail(m_lightModel.LastError());
    m_scene.ResetObjects();
    if (!m_white.CreateSolid(gl, 1, 1, 0xFFFFFFFFu) ||
        !m_backBuffer.Create(gl, width, height, kit::RenderTarget::Colour::Rgba8, true) ||
        !m_shadowMap.Create(gl, RenderUnit2::kShadowMapSize, RenderUnit2::kShadowMapSize,
                            kit::RenderTarget::Colour::R32F, true))
        return Fail(QStringLiteral("render targets"));

    // The state every pass of the effect uses.
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glFrontFace(GL_CW);
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(GL_BACK);
    gl.glDisable(GL_BLEND);

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    m_viewProj = kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, aspect, 0.1f, 100.0f);
    m_shadowProj = kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1.0f, 0.01f, 100.0f);
    // Constant for the whole run.
    const float cosTheta = std::cos(std::numbers::pi_v<float> / 4);
    gl.glUseProgram(m_lit.id);
    gl.glUniform4f(m_lit.lightDiffuse, 1, 1, 1, 1);
    gl.glUniform1f(m_lit.cosTheta, cosTheta);
    gl.glUniform1i(m_lit.txScene, 0);
    gl.glUniform1i(m_lit.txShadow, 1);
    gl.glUseProgram(m_light.id);
    gl.glUniform1i(m_light.txScene, 0);
    return true;
}

bool BareShadowLoop::MakeProgram(const kit::EffectDescription& effect, const char* technique, Program& out)
{
    const kit::PassDescription* pass = nullptr;
    for (const kit::TechniqueDescription& t : effect.techniques)
        if (t.name == technique && !t.passes.empty())
            pass = &t.passes.front();
    if (!pass)
        return Fail(QStringLiteral("no technique %1").arg(QString::fromLatin1(technique)));
    std::vector<const kit::ShaderSource*> vertex;
    for (const kit::ShaderSource& s : effect.common)
        vertex.push_back(&s);
    std::vector<const kit::ShaderSource*> fragment = vertex;
    vertex.push_back(effect.FindVertex(pass->vertexShader));
    fragment.push_back(effect.FindFragment(pass->fragmentShader));
    QString error;
    QOpenGLFunctions_3_3_Core& gl = *m_gl;
    const unsigned vs = kit::ShaderCompiler::Compile(gl, kit::ShaderCompiler::Stage::Vertex, vertex, effect.fileName,
                                                     m_remapDepth, error);
    const unsigned fs = vs ? kit::ShaderCompiler::Compile(gl, kit::ShaderCompiler::Stage::Fragment, fragment,
                                                          effect.fileName, false, error)
                           : 0;
    out.id = fs ? kit::ShaderCompiler::Link(gl, vs, fs, effect.fileName, pass->line, error) : 0;
    if (vs)
        gl.glDeleteShader(vs);
    if (fs)
        gl.glDeleteShader(fs);
    if (!out.id)
        return Fail(error);
    const auto at = [&](const char* name) { return gl.glGetUniformLocation(out.id, name); };
    out.worldView = at("g_mWorldView");
    out.proj = at("g_mProj");
    out.viewToLightProj = at("g_mViewToLightProj");
    out.material = at("g_vMaterial");
    out.lightPos = at("g_vLightPos");
    out.lightDir = at("g_vLightDir");
    out.lightDiffuse = at("g_vLightDiffuse");
    out.cosTheta = at("g_fCosTheta");
    out.txScene = at("g_txScene");
    out.txShadow = at("g_txShadow");
    return true;
}

void BareShadowLoop::RenderFrame(float elapsed)
{
    QOpenGLFunctions_3_3_Core& gl = *m_gl;
    m_scene.MoveObjects(elapsed);
    const kit::Matrix& lightView = m_scene.LightCamera().GetViewMatrix();
    const kit::Matrix& view = m_scene.ViewCamera().GetViewMatrix();

    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_shadowMap.Framebuffer());
    gl.glViewport(0, 0, m_shadowMap.Width(), m_shadowMap.Height());
    DrawPass(true, lightView, m_shadowProj);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_backBuffer.Framebuffer());
    gl.glViewport(0, 0, m_backBuffer.Width(), m_backBuffer.Height());
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, m_shadowMap.ColourTexture());
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glUseProgram(m_lit.id);
    SetMatrix(gl, m_lit.viewToLightProj, kit::MatrixInverse(view) * lightView * m_shadowProj);
    DrawPass(false, view, m_viewProj);
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE0);

    const qreal ratio = m_window->devicePixelRatio();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer.Framebuffer());
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->defaultFramebufferObject());
    gl.glBlitFramebuffer(0, 0, m_backBuffer.Width(), m_backBuffer.Height(), 0, 0, qRound(m_window->width() * ratio),
                         qRound(m_window->height() * ratio), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    m_context->swapBuffers(m_window);
}

void BareShadowLoop::DrawPass(bool shadow, const kit::Matrix& view, const kit::Matrix& proj)
{
    QOpenGLFunctions_3_3_Core& gl = *m_gl;
    gl.glClearColor(0, 0, 1, 0);
    gl.glClearDepth(1.0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Program& program = shadow ? m_shadow : m_lit;
    gl.glUseProgram(program.id);
    SetMatrix(gl, program.proj, proj);
    const kit::Vector3 lightPos = kit::Vec3TransformCoord(m_scene.LightCamera().GetEyePt(), view);
    const kit::Vector3 lightDir =
        kit::Vec3Normalize(kit::Vec3TransformNormal(m_scene.LightCamera().GetWorldAhead(), view));
    gl.glUniform4f(program.lightPos, lightPos.x, lightPos.y, lightPos.z, 1.0f);
    gl.glUniform4f(program.lightDir, lightDir.x, lightDir.y, lightDir.z, 0.0f);
    for (int i = 0; i < RenderUnit2::kObjectCount; ++i) {
        SetMatrix(gl, program.worldView, m_scene.Object(i).World() * view);
        DrawMesh(program, *m_meshes[static_cast<std::size_t>(i)], m_white.Id());
    }
    if (shadow)
        return;
    gl.glUseProgram(m_light.id);
    SetMatrix(gl, m_light.proj, proj);
    SetMatrix(gl, m_light.worldView, m_scene.LightCamera().GetWorldMatrix() * view);
    DrawMesh(m_light, m_lightModel, 0);
}

void BareShadowLoop::DrawMesh(const Program& program, const kit::Mesh& mesh, unsigned fallbackTexture)
{
    QOpenGLFunctions_3_3_Core& gl = *m_gl;
    for (int i = 0; i < mesh.NumMaterials(); ++i) {
        const kit::Vector4& d = mesh.Material(i).diffuse;
        gl.glUniform4f(program.material, d.x, d.y, d.z, d.w);
        const unsigned texture = mesh.TextureOf(i);
        gl.glBindTexture(GL_TEXTURE_2D, texture ? texture : fallbackTexture);
        mesh.DrawSubset(i);
    }
}

void BareShadowLoop::Release()
{
    if (!m_context || !m_window || !m_context->makeCurrent(m_window))
        return;
    for (auto& mesh : m_meshes)
        mesh.reset();
    m_lightModel.Destroy();
    m_white.Release();
    m_backBuffer.Release();
    m_shadowMap.Release();
    for (Program* p : {&m_shadow, &m_lit, &m_light})
        if (p->id)
            m_gl->glDeleteProgram(p->id);
    m_context->doneCurrent();
}
