// Frames per second of 3D test 1 on this machine, and what the kit costs: the
// skinned character is rendered through the kit (as the test does) and by a
// bare GL loop issuing the same draws on the same context, alternately in one
// process; the medians are compared. The bare loop draws no statistics line
// (one textured quad the kit's frames carry in addition).
//
// Also reported: processor time per frame of the scene's own work outside GL
// (animation, frame matrices), measured on the thread's CPU clock.

#include "../Median.h"
#include "bench/gfx3d/CAllocateHierarchy.h"
#include "bench/gfx3d/RenderUnit.h"
#include "bench/gfx3d/kit/EffectParser.h"
#include "bench/gfx3d/kit/FixedFunction.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "bench/gfx3d/kit/ShaderCompiler.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kit;

namespace
{

// Both parts are widened to 64 bits before the multiply: 5 s and 250 ns give 5000000250.
std::uint64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}


// The scene as the kit sees it, with its FrameMove timed.
class TimedScene : public DeviceCallbacks
{
public:
    // Every callback is passed to the unit unchanged; only FrameMove is also timed.
    explicit TimedScene(RenderUnit& unit) : unit_(unit) {}
    // These are running totals; main takes their differences across each kit phase.
    std::uint64_t moveNs = 0;
    int moves = 0;

    bool AcceptDevice(const DeviceCaps& c, bool w) override { return unit_.AcceptDevice(c, w); }
    bool AdjustDeviceSettings(DeviceSettings& s, const DeviceCaps& c) override
    {
        return unit_.AdjustDeviceSettings(s, c);
    }
    bool DeviceCreated(RenderDevice& d, const BackBufferDesc& b) override { return unit_.DeviceCreated(d, b); }
    bool DeviceReset(RenderDevice& d, const BackBufferDesc& b) override { return unit_.DeviceReset(d, b); }
    void DeviceLost() override { unit_.DeviceLost(); }
    void DeviceDestroyed() override { unit_.DeviceDestroyed(); }
    void FrameMove(RenderDevice& d, double t, float e) override
    {
        // The thread's CPU clock leaves out time the thread spends blocked or descheduled, so
        // machine load affects the figure less.
        const std::uint64_t start = ThreadCpuNs();
        unit_.FrameMove(d, t, e);
        moveNs += ThreadCpuNs() - start;
        ++moves;
    }
    void FrameRender(RenderDevice& d, double t, float e) override { unit_.FrameRender(d, t, e); }

private:
    RenderUnit& unit_;
};

// The same draws with plain GL calls: one program, uniforms by location.
class BareLoop
{
public:
    // Parses the kit's fixed-function effect text, compiles its "Transform" vertex and "Shade"
    // fragment sources and links them. The vertex stage gets the device's depth-remap flag and the
    // fragment stage false. Any parse, compile or link failure returns false, with program_ left
    // at 0.
    bool Create(RenderDevice& device)
    {
        gl_ = &device.Gl();
        EffectDescription d;
        QString error;
        if (!EffectParser::Parse(QStringLiteral("bare"), QString::fromLatin1(FixedFunction::EffectText()), d, error))
            return false;
        std::vector<const ShaderSource*> vs{d.FindVertex("Transform")};
        std::vector<const ShaderSource*> fs{d.FindFragment("Shade")};
        const unsigned v = ShaderCompiler::Compile(*gl_, ShaderCompiler::Stage::Vertex, vs, QStringLiteral("bare"),
                                                   device.NeedsDepthRemap(), error);
        const unsigned f = ShaderCompiler::Compile(*gl_, ShaderCompiler::Stage::Fragment, fs, QStringLiteral("bare"),
                                                   false, error);
        // Linking is tried only when both stages compiled; a 0 from either leaves program_ at 0.
        program_ = v && f ? ShaderCompiler::Link(*gl_, v, f, QStringLiteral("bare"), 0, error) : 0;
        if (!program_)
            return false;
        // loc_ keeps this order (0 g_mWorld, 3 g_iNumBlend, 9 g_vMatDiffuse, 13 g_iTexture), and
        // Frame and Material index it by position, so the list must not be reordered. A name the
        // program lacks gets -1, which GL ignores on upload.
        for (const char* name : {"g_mWorld", "g_mView", "g_mProj", "g_iNumBlend", "g_iLighting", "g_iLightOn",
                                 "g_vLightDir", "g_vLightDiffuse", "g_vAmbient", "g_vMatDiffuse", "g_vMatAmbient",
                                 "g_vMatEmissive", "g_txStage0", "g_iTexture"})
            loc_.push_back(gl_->glGetUniformLocation(program_, name));
        // One sampler with linear filtering is bound to unit 0 in Frame, and it overrides each
        // texture's own filter state.
        gl_->glGenSamplers(1, &sampler_);
        gl_->glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_->glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return true;
    }

    // Draws into the device's back-buffer framebuffer at 1024 x 768, then blits it scaled to the
    // window and swaps. All state is set again on every frame because the kit draws on the same
    // context between bare phases.
    void Frame(RenderUnit& unit, RenderDevice& device, unsigned backBuffer, QOpenGLContext& context,
               RenderWindow& window, double time, float elapsed)
    {
        QOpenGLFunctions_3_3_Core& gl = *gl_;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, backBuffer);
        gl.glViewport(0, 0, 1024, 768);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glDepthMask(GL_TRUE);
        gl.glClearColor(66 / 255.0f, 75 / 255.0f, 121 / 255.0f, 0.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(GL_BACK);
        gl.glDisable(GL_BLEND);
        unit.FrameMove(device, time, elapsed); // the scene's own work: animation and frame matrices
        gl.glUseProgram(program_);
        // The eye sits at z = -2r and looks at the origin. For radius 1, near is 1/64 = 0.015625
        // and far is 200.
        const Matrix view = MatrixLookAtLH(Vector3(0, 0, -2 * unit.ObjectRadius()), Vector3(0), Vector3(0, 1, 0));
        const Matrix proj = MatrixPerspectiveFovLH(3.14159265f / 4, 1024.0f / 768.0f, unit.ObjectRadius() / 64.0f,
                                                   unit.ObjectRadius() * 200.0f);
        gl.glUniformMatrix4fv(loc_[1], 1, GL_TRUE, view.Data());
        gl.glUniformMatrix4fv(loc_[2], 1, GL_TRUE, proj.Data());
        gl.glUniform1i(loc_[4], 1);
        gl.glUniform1i(loc_[5], 1);
        // The light direction (0, -1, 1) normalises to (0, -0.7071, 0.7071) and is sent with w =
        // 0.
        const Vector3 dir = Vec3Normalize(Vector3(0, -1, 1));
        gl.glUniform4f(loc_[6], dir.x, dir.y, dir.z, 0.0f);
        gl.glUniform4f(loc_[7], 1, 1, 1, 1);
        gl.glUniform4f(loc_[8], 0.2f, 0.2f, 0.2f, 0.2f);
        // The texture sampler reads unit 0, the unit the sampler object is bound to on the next
        // line.
        gl.glUniform1i(loc_[12], 0);
        gl.glBindSampler(0, sampler_);
        Draw(unit.FrameRoot());
        // The blit with GL_LINEAR scales the 1024 x 768 image to whatever size the window has.
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context.defaultFramebufferObject());
        gl.glBlitFramebuffer(0, 0, 1024, 768, 0, 0, window.width(), window.height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        context.swapBuffers(&window);
    }

private:
    // Uploads subset a's diffuse, ambient and emissive colours, four floats each, starting at x. A
    // subset with no texture binds 0 and sets the texture flag to 0.
    void Material(const TD3DXMeshContainerDerived& c, std::uint32_t a)
    {
        const MaterialData& m = c.materials[a];
        gl_->glUniform4fv(loc_[9], 1, &m.diffuse.x);
        gl_->glUniform4fv(loc_[10], 1, &m.ambient.x);
        gl_->glUniform4fv(loc_[11], 1, &m.emissive.x);
        const unsigned texture = c.textures[a] ? c.textures[a]->Id() : 0;
        gl_->glBindTexture(GL_TEXTURE_2D, texture);
        gl_->glUniform1i(loc_[13], texture ? 1 : 0);
    }

    // Walks siblings in a loop and children by recursion, drawing a frame's mesh containers before
    // its children, so the recursion is as deep as the hierarchy.
    void Draw(SkinnedFrame* frame)
    {
        for (; frame; frame = frame->pFrameSibling.get()) {
            for (TD3DXMeshContainerDerived* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
                DrawContainer(*c, *frame);
            Draw(frame->pFrameFirstChild.get());
        }
    }

    void DrawContainer(TD3DXMeshContainerDerived& c, SkinnedFrame& frame)
    {
        // An unskinned mesh gets blend count 0 and the frame's combined matrix as its world
        // matrix, with one draw per subset.
        if (!c.HasSkin()) {
            gl_->glUniform1i(loc_[3], 0);
            gl_->glUniformMatrix4fv(loc_[0], 1, GL_TRUE, frame.CombinedTransformationMatrix.Data());
            for (std::uint32_t i = 0; i < c.subsets.size(); ++i) {
                Material(c, i);
                c.gpu.Draw(c.subsets[i]);
            }
            return;
        }
        // Hardware pass: groups that need at most four matrices (NumBlend() + 1 <= 4) are drawn
        // with the palette world[0..n]. Larger groups are skipped here and skinned on the
        // processor below.
        Matrix world[4];
        std::uint32_t last = BoneCombination::kNoBone;
        for (const BoneCombination& g : c.blended.groups) {
            const std::uint32_t n = g.NumBlend();
            if (n + 1 > 4)
                continue;
            for (std::uint32_t i = 0; i <= n; ++i)
                if (g.boneIds[i] != BoneCombination::kNoBone)
                    world[i] = c.boneOffsets[g.boneIds[i]] * *c.boneMatrixPtrs[g.boneIds[i]];
            gl_->glUniformMatrix4fv(loc_[0], 4, GL_TRUE, world[0].Data());
            gl_->glUniform1i(loc_[3], static_cast<int>(n));
            // The material is re-sent only when this group's attribute differs from the previous
            // group's, which saves uniform and texture calls across runs of the same material.
            if (g.attribId != last) {
                Material(c, g.attribId);
                last = g.attribId;
            }
            c.gpu.Draw(g.faceStart, g.faceCount);
        }
        // Software pass: from iAttributeSW on, only groups too big for four matrices are handled.
        // Their vertices arrive already skinned, so the world matrix is identity and the blend
        // count is 0.
        last = BoneCombination::kNoBone;
        std::vector<Matrix> slotMatrices(c.NumInfl);
        const Matrix identity;
        gl_->glUniformMatrix4fv(loc_[0], 1, GL_TRUE, identity.Data());
        gl_->glUniform1i(loc_[3], 0);
        for (std::uint32_t gi = c.iAttributeSW; gi < c.NumAttributeGroups; ++gi) {
            const BoneCombination& g = c.blended.groups[gi];
            if (g.NumBlend() + 1 <= 4)
                continue;
            // Slots with no bone get the identity matrix, so every one of the NumInfl slots holds
            // a valid matrix.
            for (std::uint32_t i = 0; i < c.NumInfl; ++i)
                slotMatrices[i] = g.boneIds[i] != BoneCombination::kNoBone
                                      ? c.boneOffsets[g.boneIds[i]] * *c.boneMatrixPtrs[g.boneIds[i]]
                                      : identity;
            // SkinGroup fills the member buffers positions_ and normals_, which are kept between
            // calls; the group's vertex range of the software mesh is then replaced before the
            // draw.
            c.blended.SkinGroup(gi, slotMatrices.data(), positions_, normals_);
            c.software.UpdateVertices(g.vertexStart, g.vertexCount, positions_.data(), normals_.data());
            if (g.attribId != last) {
                Material(c, g.attribId);
                last = g.attribId;
            }
            c.software.Draw(g.faceStart, g.faceCount);
        }
    }

    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    unsigned program_ = 0;
    unsigned sampler_ = 0;
    std::vector<int> loc_;
    std::vector<Vector3> positions_;
    std::vector<Vector3> normals_;
};

// Runs the Qt event loop for ms milliseconds, at most 5 ms per call. The kit's frames come through
// this loop: main counts FramesRendered across a Pump.
void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("alternations"), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("length of each phase"), QStringLiteral("s"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("media"), QStringLiteral("media folder"), QStringLiteral("dir")});
    parser.process(app);
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    const int phaseMs = parser.value(QStringLiteral("seconds")).toInt() * 1000;

    RenderWindow window;
    RenderUnit unit(parser.value(QStringLiteral("media")));
    // The scene is initialised before the kit exists; the kit then reaches it only through
    // TimedScene.
    unit.InitScene();
    TimedScene timed(unit);
    RenderKit kit(window, timed);
    if (!kit.CreateDevice(false, 1024, 768)) {
        std::fprintf(stderr, "no device (media missing?)\n");
        return 1;
    }
    // One second of kit frames is drawn before any measurement starts.
    Pump(1000);
    RenderDevice& device = *kit.Device();
    BareLoop bare;
    // With the device's default target set, the bound framebuffer is read back and reused by
    // BareLoop as the frame it draws into.
    device.SetRenderTarget(nullptr);
    GLint backBuffer = 0;
    device.Gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &backBuffer);
    if (!bare.Create(device)) {
        std::fprintf(stderr, "bare program does not build\n");
        return 1;
    }
    // This is the context current after CreateDevice, the one the kit draws with; BareLoop swaps
    // on it.
    QOpenGLContext& context = *QOpenGLContext::currentContext();

    std::vector<double> kitFps, bareFps, moveUs;
    QElapsedTimer clock;
    clock.start();
    // Each run has a kit phase followed by a bare phase, each phaseMs long.
    for (int run = 0; run < runs; ++run) {
        const int frames0 = kit.FramesRendered();
        const std::uint64_t move0 = timed.moveNs;
        const int moves0 = timed.moves;
        QElapsedTimer phase;
        phase.start();
        Pump(phaseMs);
        // 360 frames in 3000 ms give 120 fps.
        kitFps.push_back((kit.FramesRendered() - frames0) * 1000.0 / static_cast<double>(phase.elapsed()));
        // max(1, ...) keeps the division defined when no move happened. 6,000,000 ns over 360
        // moves gives 16.7 us.
        moveUs.push_back(static_cast<double>(timed.moveNs - move0) / 1000.0 / std::max(1, timed.moves - moves0));

        // The kit is paused for the bare phase so that only BareLoop draws on the shared context;
        // the second Pause call resumes it.
        kit.Pause(false, true);
        phase.restart();
        int frames = 0;
        // Times come from the same clock across phases, so the first bare frame's elapsed time is
        // measured from the phase start.
        double last = clock.elapsed() / 1000.0;
        while (phase.elapsed() < phaseMs) {
            const double now = clock.elapsed() / 1000.0;
            bare.Frame(unit, device, static_cast<unsigned>(backBuffer), context, window, now,
                       static_cast<float>(now - last));
            last = now;
            ++frames;
            QCoreApplication::processEvents(); // as the kit's loop lets events through between frames
        }
        bareFps.push_back(frames * 1000.0 / static_cast<double>(phase.elapsed()));
        kit.Pause(false, false);
        std::printf("run %d: kit %.1f fps, bare %.1f fps\n", run + 1, kitFps.back(), bareFps.back());
        std::fflush(stdout);
    }
    std::printf("3D test 1 (kit): median %.1f fps\n", Median(kitFps));
    std::printf("bare GL loop:    median %.1f fps\n", Median(bareFps));
    // A value below 1 means the kit draws fewer frames per second than the bare loop.
    std::printf("kit / bare:      %.3f\n", Median(kitFps) / Median(bareFps));
    std::printf("scene work outside GL (animation, frame matrices): %.1f us per frame\n", Median(moveUs));
    kit.Shutdown();
    return 0;
}
