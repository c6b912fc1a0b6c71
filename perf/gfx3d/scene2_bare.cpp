/*
 * Draws the shadow-mapped frame with direct OpenGL 3.3 core calls. Create makes the context,
 * compiles three programs from the effect file's techniques, loads the meshes and render targets,
 * and sets the fixed state and uniforms. Each RenderFrame then moves the scene, renders from the
 * light into shadowMap_, renders the lit scene and the light model into backBuffer_, and blits
 * that into the window. DrawPass and DrawMesh serve both passes, and the shadow flag picks the
 * program. Create must have returned true before RenderFrame runs, because RenderFrame uses gl_,
 * the meshes and the programs that Create set up.
 */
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
// Arguments for glClipControl. That function lies outside GL 3.3, so its pointer is looked up by
// name at run time instead of being called through QOpenGLFunctions_3_3_Core.
constexpr GLenum kLowerLeft = 0x8CA1;
constexpr GLenum kZeroToOne = 0x935F;

// GL_TRUE makes GL transpose the sixteen floats from Data() on upload, so the shaders receive the
// matrix laid out as the kit stores it, row by row.
void SetMatrix(QOpenGLFunctions_3_3_Core& gl, int location, const kit::Matrix& m)
{
    gl.glUniformMatrix4fv(location, 1, GL_TRUE, m.Data());
}

} // namespace

BareShadowLoop::BareShadowLoop(const QString& mediaRoot) : mediaRoot_(mediaRoot), scene_(mediaRoot) {}

BareShadowLoop::~BareShadowLoop()
{
    // Release returns early when it cannot make the context current, so an object whose Create
    // failed before the context existed releases nothing on the GL side.
    Release();
}

bool BareShadowLoop::Fail(const QString& message)
{
    // Keeps the reason for Error(), and returns false so callers can write return Fail(...).
    error_ = message;
    return false;
}

bool BareShadowLoop::Create(QWindow& window, int width, int height)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // The window surface gets no depth or stencil, because all depth-tested drawing goes into
    // backBuffer_ and shadowMap_ and the window only receives a colour blit. Swap interval 0 keeps
    // the frame rate from being tied to the display refresh.
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapInterval(0);
    // Stored before any step that can fail, so Release can make the context current on this window
    // later.
    window_ = &window;
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    if (!context_->create() || !context_->makeCurrent(&window))
        return Fail(QStringLiteral("no GL 3.3 core context"));
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_.get());
    if (!gl_ || !gl_->initializeOpenGLFunctions())
        return Fail(QStringLiteral("no GL 3.3 functions"));
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    // A null pointer means the driver has no glClipControl. remapDepth_ then records this so the
    // vertex shaders are compiled with the depth remap instead.
    auto clipControl = reinterpret_cast<ClipControlFn>(context_->getProcAddress("glClipControl"));
    if (clipControl)
        clipControl(kLowerLeft, kZeroToOne);

    QFile file(QDir(mediaRoot_).filePath(QString::fromLatin1(RenderUnit2::kEffectFile)));
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("no effect file"));
    kit::EffectDescription effect;
    QString error;
    if (!kit::EffectParser::Parse(file.fileName(), QString::fromUtf8(file.readAll()), effect, error))
        return Fail(error);
    // Must be set before MakeProgram, which passes it to the vertex-stage compile.
    remapDepth_ = clipControl == nullptr;
    // MakeProgram already stores the reason through Fail, so this path only returns false.
    if (!MakeProgram(effect, "RenderShadow", shadow_) || !MakeProgram(effect, "RenderScene", lit_) ||
        !MakeProgram(effect, "RenderLight", light_))
        return false;

    scene_.InitScene();
    const auto& table = RenderUnit2::ObjectTable();
    // Each entry of the object table gets one mesh in meshes_, which has kObjectCount slots, so
    // the table must not be longer than that.
    for (std::size_t i = 0; i < table.size(); ++i) {
        meshes_[i] = std::make_unique<kit::Mesh>();
        if (!meshes_[i]->Create(gl, QDir(mediaRoot_).filePath(QString::fromUtf8(table[i].file))))
            return Fail(meshes_[i]->LastError());
    }
    if (!lightModel_.Create(gl, QDir(mediaRoot_).filePath(QString::fromLatin1(RenderUnit2::kLightModelFile))))
        return Fail(lightModel_.LastError());
    scene_.ResetObjects();
    // white_ is one opaque white texel. DrawMesh binds it for materials without a texture, so
    // sampling it leaves the material colour unchanged.
    if (!white_.CreateSolid(gl, 1, 1, 0xFFFFFFFFu) ||
        !backBuffer_.Create(gl, width, height, kit::RenderTarget::Colour::Rgba8, true) ||
        !shadowMap_.Create(gl, RenderUnit2::kShadowMapSize, RenderUnit2::kShadowMapSize,
                            kit::RenderTarget::Colour::R32F, true))
        return Fail(QStringLiteral("render targets"));

    // The state every pass of the effect uses.
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glFrontFace(GL_CW);
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(GL_BACK);
    gl.glDisable(GL_BLEND);

    // For example, 1024×768 gives an aspect of 1.333. The caller must pass a positive height.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Despite its name, this holds only the projection, with a 45° field of view and a clip range
    // of 0.1 to 100. The view matrix is applied per frame in DrawPass.
    viewProj_ = kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, aspect, 0.1f, 100.0f);
    // A square 90° frustum for rendering from the light.
    shadowProj_ = kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1.0f, 0.01f, 100.0f);
    // Constant for the whole run.
    const float cosTheta = std::cos(std::numbers::pi_v<float> / 4);
    // Uniform values stay in their program object, so values that never change are set here once.
    // glUseProgram must come first because glUniform* writes to the program in use.
    gl.glUseProgram(lit_.id);
    gl.glUniform4f(lit_.lightDiffuse, 1, 1, 1, 1);
    gl.glUniform1f(lit_.cosTheta, cosTheta);
    gl.glUniform1i(lit_.txScene, 0);
    // These sampler units match RenderFrame, which binds the shadow map to unit 1 and leaves unit
    // 0 for the mesh textures.
    gl.glUniform1i(lit_.txShadow, 1);
    gl.glUseProgram(light_.id);
    gl.glUniform1i(light_.txScene, 0);
    return true;
}

bool BareShadowLoop::MakeProgram(const kit::EffectDescription& effect, const char* technique, Program& out)
{
    // Takes the first pass of the matching technique. If several techniques share the name, the
    // last one that has passes wins.
    const kit::PassDescription* pass = nullptr;
    for (const kit::TechniqueDescription& t : effect.techniques)
        if (t.name == technique && !t.passes.empty())
            pass = &t.passes.front();
    if (!pass)
        return Fail(QStringLiteral("no technique %1").arg(QString::fromLatin1(technique)));
    std::vector<const kit::ShaderSource*> vertex;
    for (const kit::ShaderSource& s : effect.common)
        vertex.push_back(&s);
    // The copy is taken before the vertex body is appended, so both stages share the common
    // sections and each gets only its own body.
    std::vector<const kit::ShaderSource*> fragment = vertex;
    vertex.push_back(effect.FindVertex(pass->vertexShader));
    fragment.push_back(effect.FindFragment(pass->fragmentShader));
    QString error;
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    const unsigned vs = kit::ShaderCompiler::Compile(gl, kit::ShaderCompiler::Stage::Vertex, vertex, effect.fileName,
                                                     remapDepth_, error);
    // The steps are chained: the fragment shader is compiled only if the vertex shader compiled,
    // and linking happens only if both did. error therefore holds the message of the first step
    // that failed.
    const unsigned fs = vs ? kit::ShaderCompiler::Compile(gl, kit::ShaderCompiler::Stage::Fragment, fragment,
                                                          effect.fileName, false, error)
                           : 0;
    out.id = fs ? kit::ShaderCompiler::Link(gl, vs, fs, effect.fileName, pass->line, error) : 0;
    // The shader objects can go as soon as linking has been tried. The linked program keeps its
    // code.
    if (vs)
        gl.glDeleteShader(vs);
    if (fs)
        gl.glDeleteShader(fs);
    if (!out.id)
        return Fail(error);
    // A name the program does not use yields -1, and GL ignores glUniform* calls at location -1.
    // This is why one Program layout serves all three programs.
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
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    // Objects move before the cameras are read, so both passes see the same positions.
    scene_.MoveObjects(elapsed);
    const kit::Matrix& lightView = scene_.LightCamera().GetViewMatrix();
    const kit::Matrix& view = scene_.ViewCamera().GetViewMatrix();

    gl.glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.Framebuffer());
    gl.glViewport(0, 0, shadowMap_.Width(), shadowMap_.Height());
    DrawPass(true, lightView, shadowProj_);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, backBuffer_.Framebuffer());
    gl.glViewport(0, 0, backBuffer_.Width(), backBuffer_.Height());
    // The shadow map is bound to unit 1, and unit 0 is made active again so DrawMesh's
    // glBindTexture calls land on the g_txScene unit.
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, shadowMap_.ColourTexture());
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glUseProgram(lit_.id);
    // In the kit's row-vector order this takes a view-space point back to world space, then into
    // the light's view, then into its projection. It is set after glUseProgram(lit_), and DrawPass
    // keeps that program.
    SetMatrix(gl, lit_.viewToLightProj, kit::MatrixInverse(view) * lightView * shadowProj_);
    DrawPass(false, view, viewProj_);
    // Unbinds the shadow map's texture so it is not bound for sampling while the next frame
    // renders into it.
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE0);

    // The window size is in logical units, so it is scaled to pixels. For example, 1280×720 at a
    // ratio of 1.5 gives a 1920×1080 destination, and GL_LINEAR filters the scaled blit.
    const qreal ratio = window_->devicePixelRatio();
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_.Framebuffer());
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->defaultFramebufferObject());
    gl.glBlitFramebuffer(0, 0, backBuffer_.Width(), backBuffer_.Height(), 0, 0, qRound(window_->width() * ratio),
                         qRound(window_->height() * ratio), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    context_->swapBuffers(window_);
}

void BareShadowLoop::DrawPass(bool shadow, const kit::Matrix& view, const kit::Matrix& proj)
{
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    // The shadow map's R32F target keeps only the red channel of this clear colour, so its texels
    // start at 0.
    gl.glClearColor(0, 0, 1, 0);
    gl.glClearDepth(1.0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Program& program = shadow ? shadow_ : lit_;
    gl.glUseProgram(program.id);
    SetMatrix(gl, program.proj, proj);
    // The light's eye point is moved into this pass's view space as a point, and its ahead vector
    // as a direction with translation ignored. They are uploaded with w set to 1 and 0
    // respectively.
    const kit::Vector3 lightPos = kit::Vec3TransformCoord(scene_.LightCamera().GetEyePt(), view);
    const kit::Vector3 lightDir =
        kit::Vec3Normalize(kit::Vec3TransformNormal(scene_.LightCamera().GetWorldAhead(), view));
    gl.glUniform4f(program.lightPos, lightPos.x, lightPos.y, lightPos.z, 1.0f);
    gl.glUniform4f(program.lightDir, lightDir.x, lightDir.y, lightDir.z, 0.0f);
    for (int i = 0; i < RenderUnit2::kObjectCount; ++i) {
        SetMatrix(gl, program.worldView, scene_.Object(i).World() * view);
        DrawMesh(program, *meshes_[static_cast<std::size_t>(i)], white_.Id());
    }
    // Only the scene objects go into the shadow map. The light model is drawn in the lit pass
    // alone.
    if (shadow)
        return;
    gl.glUseProgram(light_.id);
    SetMatrix(gl, light_.proj, proj);
    SetMatrix(gl, light_.worldView, scene_.LightCamera().GetWorldMatrix() * view);
    // Fallback 0 leaves no texture bound for light-model subsets that have none of their own.
    DrawMesh(light_, lightModel_, 0);
}

void BareShadowLoop::DrawMesh(const Program& program, const kit::Mesh& mesh, unsigned fallbackTexture)
{
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    // Draws each material subset with its own diffuse colour, and its own texture or else the
    // fallback, on whichever texture unit is active.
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
    if (!context_ || !window_ || !context_->makeCurrent(window_))
        return;
    // Meshes, textures, targets and programs are freed while the context is current. The context
    // is released only after that.
    for (auto& mesh : meshes_)
        mesh.reset();
    lightModel_.Destroy();
    white_.Release();
    backBuffer_.Release();
    shadowMap_.Release();
    for (Program* p : {&shadow_, &lit_, &light_})
        if (p->id)
            gl_->glDeleteProgram(p->id);
    context_->doneCurrent();
}
