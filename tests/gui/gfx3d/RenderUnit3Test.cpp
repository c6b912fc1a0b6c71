/*
 * Checks RenderUnit3's lights, its choice of depth-stencil format, and, on a 512 × 384 GL device,
 * its behaviour while rendering. With a device it checks the sampling thread raising the active
 * light count to six, the shadow volume's tint over the shadow, failure on missing media or
 * stencil formats, and TTest3d3Frm's slot-20 report. RenderUnit3Gl owns the window, scene and kit.
 * Create rebuilds them in that order; TearDown shuts the kit down before cleaning up the scene.
 * RenderUnit3Window runs the whole test form until it reports once, keeping a pointer to the scene
 * the form owns.
 */
#include "bench/gfx3d/RenderUnit3.h"
#include "bench/gfx3d/TTest3d3Frm.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "common/ProgramFolder.h"
#include "support/GuiTestApp.h"
#include "support/PixelProbe.h"
#include "support/RecordingRunContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using kit::DepthStencilFormat;
using kit::Vector3;
using kit::Vector4;

namespace
{

// Builds caps from scratch with GL 3.3 core and every format the cases toggle switched on. The
// first stencil case is therefore an accepted baseline, and each other case changes only the
// fields it names.
kit::DeviceCaps GoodCaps()
{
    kit::DeviceCaps caps;
    caps.glMajor = 3;
    caps.glMinor = 3;
    caps.coreProfile = true;
    caps.rgba8Texture2dTarget = true;
    caps.rgba8Blending = true;
    caps.depthD24S8 = true;
    caps.depthD32FS8 = true;
    caps.depthD16 = true;
    return caps;
}

TEST(RenderUnit3Lights, TableShadowColoursAndColourRule)
{
    const auto initial = RenderUnit3::InitialLights();
    const Vector3 positions[] = {{-2, 3, -3}, {2, 3, -3}, {-2, 3, 3}, {2, 3, 3}, {-2, 3, 0}, {2, 3, 0}};
    const Vector4 colours[] = {{15, 15, 15, 1}, {15, 15, 15, 1}, {15, 15, 15, 1},
                               {15, 15, 15, 1}, {15, 0, 0, 1},   {0, 0, 15, 1}};
    // After StartSampling each colour component of 15 drops to 5, and the red and blue lights keep
    // their zeros.
    const Vector4 inUse[] = {{5, 5, 5, 1}, {5, 5, 5, 1}, {5, 5, 5, 1}, {5, 5, 5, 1}, {5, 0, 0, 1}, {0, 0, 5, 1}};
    const Vector4 shadows[] = {{0, 1, 0, 0.2f}, {1, 1, 0, 0.2f}, {1, 0, 0, 0.2f},
                               {0, 0, 1, 0.2f}, {1, 0, 1, 0.2f}, {0, 1, 1, 0.2f}};
    RenderUnit3 scene;
    scene.StartSampling();
    for (int i = 0; i < RenderUnit3::kLightCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(initial[i].position, positions[i]);
        EXPECT_EQ(initial[i].colour, colours[i]);
        EXPECT_EQ(scene.Lights()[i].colour, inUse[i]);
        EXPECT_EQ(RenderUnit3::ShadowColour(i), shadows[i]);
        // Scaled to a tenth, then moved to the light.
        const kit::Matrix& w = scene.Lights()[i].world;
        EXPECT_FLOAT_EQ(w(0, 0), 0.1f);
        EXPECT_FLOAT_EQ(w(1, 1), 0.1f);
        EXPECT_FLOAT_EQ(w(2, 2), 0.1f);
        // The translation sits in row 3, matching the row-vector layout used throughout.
        EXPECT_EQ(Vector3(w(3, 0), w(3, 1), w(3, 2)), positions[i]);
    }
    // Exactly 0.5 stays; alpha is never touched.
    EXPECT_EQ(RenderUnit3::BrightenColour({0.5f, 0.51f, 0.0f, 15.0f}), Vector4(0.5f, 5.0f, 0.0f, 15.0f));
    EXPECT_EQ(scene.ActiveLightCount(), 1);
}

TEST(RenderUnit3Caps, StencilFormatsInTheirOrders)
{
    struct Case {
        bool d24s8, d32fs8, rgba8Target;
        std::optional<DepthStencilFormat> accepted, preferred;
    };
    // D24S8 wins when present. A D32FS8 capability alone yields D24FS8. D16 alone, which has no
    // stencil, yields nothing, as does having no RGBA8 2D target.
    const Case cases[] = {
        {true, true, true, DepthStencilFormat::D24S8, DepthStencilFormat::D24S8},
        {false, true, true, DepthStencilFormat::D24FS8, DepthStencilFormat::D24FS8},
        {true, false, true, DepthStencilFormat::D24S8, DepthStencilFormat::D24S8},
        {false, false, true, std::nullopt, std::nullopt}, // depth-only D16 left
        {true, true, false, std::nullopt, std::nullopt},  // no RGBA8 target to pair with
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d24s8 << c.d32fs8 << c.rgba8Target);
        kit::DeviceCaps caps = GoodCaps();
        caps.depthD24S8 = c.d24s8;
        caps.depthD32FS8 = c.d32fs8;
        caps.rgba8Texture2dTarget = c.rgba8Target;
        EXPECT_EQ(RenderUnit3::AcceptedStencilFormat(caps), c.accepted);
        EXPECT_EQ(RenderUnit3::PreferredStencilFormat(caps), c.preferred);
        RenderUnit3 scene;
        // AcceptDevice agrees with AcceptedStencilFormat in every case.
        EXPECT_EQ(scene.AcceptDevice(caps, false), c.accepted.has_value());
        kit::DeviceSettings settings;
        settings.depthStencil = DepthStencilFormat::D16;
        // AdjustDeviceSettings returns true even when no stencil format exists. It then leaves D16
        // in place and still sets presentInterval to 0.
        EXPECT_TRUE(scene.AdjustDeviceSettings(settings, caps));
        EXPECT_EQ(settings.presentInterval, 0);
        EXPECT_EQ(settings.depthStencil, c.preferred.value_or(DepthStencilFormat::D16));
    }
    kit::DeviceCaps old = GoodCaps();
    old.glMinor = 2;
    EXPECT_FALSE(RenderUnit3().AcceptDevice(old, false));
}

// A device on a small window with the scene on it.
class RenderUnit3Gl : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no display";
    }

    // The kit is reset first because it holds references to the window and scene that are about to
    // be replaced. Any adjuster must be set before CreateDevice. The kit stays in place on
    // failure, so tests can still query DeviceAccepted and HasDevice.
    bool Create(const QString& mediaRoot = ProgramFolder())
    {
        kit.reset();
        window = std::make_unique<kit::RenderWindow>();
        scene = std::make_unique<RenderUnit3>(mediaRoot);
        scene->InitScene();
        scene->StartSampling();
        kit = std::make_unique<kit::RenderKit>(*window, *scene);
        if (adjust)
            kit->SetCapsAdjuster(adjust);
        return kit->CreateDevice(true, kWidth, kHeight);
    }

    void TearDown() override
    {
        if (kit)
            kit->Shutdown();
        if (scene)
            scene->CleanupScene();
    }

    // Lets the kit's loop render until `frames` more are done.
    bool RenderFrames(int frames)
    {
        // Counts relative to frames already drawn, and waits at most 20 s.
        const int until = kit->FramesRendered() + frames;
        QElapsedTimer timer;
        timer.start();
        while (kit->FramesRendered() < until && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return kit->FramesRendered() >= until;
    }

    // After the loop draws one frame, RenderFrame draws another directly, so the back buffer read
    // next reflects state set just before the call, such as the shadow display.
    QImage Frame()
    {
        EXPECT_TRUE(RenderFrames(1));
        kit->RenderFrame();
        return kit->Device()->ReadBackBuffer();
    }

    // Where a world point lands on the back buffer, through the view camera.
    QPoint Project(const Vector3& p) const
    {
        // Must match the scene's view camera: eye at (0, 0, −5) looking at the origin, 45° field
        // of view, aspect 512/384, depth 0.1 to 20. For example, the origin lands at (256, 192).
        const kit::Matrix viewProj =
            kit::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}) *
            kit::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, float(kWidth) / kHeight, 0.1f, 20.0f);
        const Vector4 clip = kit::Vec4Transform(Vector4(p, 1.0f), viewProj);
        return QPoint(int((clip.x / clip.w * 0.5f + 0.5f) * kWidth), int((0.5f - clip.y / clip.w * 0.5f) * kHeight));
    }

    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;
    // Made once the application exists.
    std::unique_ptr<kit::RenderWindow> window;
    std::unique_ptr<RenderUnit3> scene;
    std::unique_ptr<kit::RenderKit> kit;
    // Set by a test before Create; applied to each kit Create makes.
    std::function<void(kit::DeviceCaps&)> adjust;
};

// Mean colour of the 13 × 13 square around a point.
PixelProbe::Rgb MeanColour(const QImage& image, QPoint centre)
{
    // The 13 × 13 square starts six pixels up and left of the centre.
    return PixelProbe::MeanRgb(image, QRect(centre - QPoint(6, 6), QSize(13, 13)));
}

TEST_F(RenderUnit3Gl, LightCountRaisedBySamplingThreadWhileRendering)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(RenderFrames(2));
    EXPECT_EQ(scene->ActiveLightCount(), 1);
    // The sampling thread's steps before each of its ten readings, with
    // frames drawn between readings (at least one whole frame after each).
    std::atomic<int> frames{0};
    std::vector<int> seen;
    // The slot runs on the GUI thread at each frame and records a count only when it differs from
    // the last one recorded. seen is therefore touched on one thread only, while frames is shared
    // with the sampler thread.
    QObject::connect(kit.get(), &kit::RenderKit::frameRendered, [&] {
        const int count = scene->ActiveLightCount();
        if (seen.empty() || seen.back() != count)
            seen.push_back(count);
        ++frames;
    });
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        for (int reading = 0; reading < 10; ++reading) {
            scene->BeforeSample(reading);
            // Waits for two more frames, so at least one whole frame is drawn after each step.
            const int until = frames + 2;
            while (frames < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    // The GUI thread keeps processing events so the kit keeps rendering and emitting frameRendered
    // while the sampler thread waits on it.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sampler.join();
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(scene->ActiveLightCount(), 6);
    // Six is the most there are.
    scene->RaiseActiveLightCount();
    EXPECT_EQ(scene->ActiveLightCount(), 6);
    EXPECT_TRUE(RenderFrames(1));
}

TEST_F(RenderUnit3Gl, ShadowVolumeIsTintedAndShadowIsDarker)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(scene->HasShadowVolume());
    const ShadowVolumeBuffer& volume = scene->ShadowVolume();
    // 32-bit indices are used exactly when the vertices exceed 65535, the largest 16-bit index.
    // The count is a multiple of three, and there is at least one triangle per face of the
    // character.
    EXPECT_EQ(volume.Uses32BitIndices(), volume.VertexCount() > 65535);
    EXPECT_EQ(volume.VertexCount() % 3, 0u);
    EXPECT_GE(volume.VertexCount(), 3 * scene->Character()->Data().FaceCount());

    // Light 0 alone, up front on the left (shadow colour green): the head's
    // shadow falls on the floor behind the character on the right, while the
    // same spot mirrored to the left is lit.
    const QPoint shadowed = Project({1.31f, -0.97f, 1.96f});
    // The same floor spot mirrored across x, which the shadow does not reach.
    const QPoint lit = Project({-1.31f, -0.97f, 1.96f});
    const QImage shown = Frame();
    // The hidden frame measures the shadow itself; the shown frame measures the volume's tint over
    // it.
    scene->SetShadowDisplay(RenderUnit3::ShadowDisplay::Hidden);
    const QImage hidden = Frame();

    const PixelProbe::Rgb litColour = MeanColour(hidden, lit);
    const PixelProbe::Rgb shadowColour = MeanColour(hidden, shadowed);
    EXPECT_LT(shadowColour.Sum(), 0.5 * litColour.Sum()) << shadowColour.green << " vs " << litColour.green;

    // The volume drawn over the shadow: green raised, red and blue not.
    const PixelProbe::Rgb tinted = MeanColour(shown, shadowed);
    // Light 0's shadow colour is (0, 1, 0, 0.2), so only green should rise over the shadow.
    EXPECT_GT(tinted.green - shadowColour.green, 25.0);
    EXPECT_LE(tinted.red, shadowColour.red + 1.0);
    EXPECT_LE(tinted.blue, shadowColour.blue + 1.0);
}

TEST_F(RenderUnit3Gl, MissingEffectOrMeshFailsDeviceCreation)
{
    const QString bin = ProgramFolder();
    struct Case {
        const char* missing;
        bool created;
    };
    // An empty name keeps all three entries, and creation must then succeed.
    const Case cases[] = {{"", true}, {"ShadowVolume.fx", false}, {"misc", false}, {"dwarf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // The media root is built from symbolic links to the real entries in ProgramFolder,
        // leaving out the one being tested.
        for (const char* entry : {"ShadowVolume.fx", "misc", "dwarf"}) {
            if (std::string(entry) != c.missing) {
                ASSERT_TRUE(QFile::link(QDir(bin).filePath(entry), root.filePath(entry)));
            }
        }
        EXPECT_EQ(Create(root.path()), c.created);
        EXPECT_EQ(kit->HasDevice(), c.created);
        // Shut down each iteration so the next Create starts without a live device.
        kit->Shutdown();
        scene->CleanupScene();
    }
}

TEST_F(RenderUnit3Gl, NoStencilFormatIsRefused)
{
    // Leaves only D16, which the stencil rules above refuse.
    adjust = [](kit::DeviceCaps& caps) {
        caps.depthD24S8 = false;
        caps.depthD32FS8 = false;
    };
    EXPECT_FALSE(Create());
    EXPECT_FALSE(kit->DeviceAccepted());
    EXPECT_FALSE(kit->HasDevice());
}

// Test 3 through its window, with a short sampling: a refused or failed
// device scores 0 fps at once; a device that works renders while the
// sampling thread brings the lights up to six.
class RenderUnit3Window : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no display";
    }

    // Runs the test to its end; the scene stays reachable through `scene`.
    void Run(const QString& mediaRoot, std::function<void(kit::DeviceCaps&)> adjust = nullptr)
    {
        auto owned = std::make_unique<RenderUnit3>(mediaRoot);
        // The raw pointer stays valid as long as window, which takes ownership of the scene, is
        // alive.
        scene = owned.get();
        FpsSampler::Timing timing;
        timing.initialWaitMs = 200;
        timing.intervalMs = 100;
        window = std::make_unique<TTest3d3Frm>(std::move(owned), timing, 200);
        if (adjust)
            window->SetCapsAdjuster(std::move(adjust));
        bool finished = false;
        window->ShowWindow();
        window->StartTest(context, [&] { finished = true; });
        QElapsedTimer timer;
        timer.start();
        while (!finished && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(finished);
        ASSERT_EQ(context.reports.size(), 1u);
    }

    RecordingRunContext context;
    std::unique_ptr<TTest3d3Frm> window;
    RenderUnit3* scene = nullptr;
};

TEST_F(RenderUnit3Window, RefusedOrFailedDeviceScoresZeroFps)
{
    QTemporaryDir empty;
    const auto noStencil = [](kit::DeviceCaps& caps) {
        caps.depthD24S8 = false;
        caps.depthD32FS8 = false;
    };
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "missing media" : "no stencil format");
        // Reports are cleared so front() is the report from this run.
        context.reports.clear();
        // An empty temporary folder stands for missing media; the real folder with no stencil
        // formats stands for a refused device.
        Run(c == 0 ? empty.path() : ProgramFolder(),
            c == 0 ? nullptr : std::function<void(kit::DeviceCaps&)>(noStencil));
        const auto& report = context.reports.front();
        EXPECT_EQ(report.slot, 20);
        EXPECT_EQ(report.detail, QStringLiteral("0 fps"));
        EXPECT_GE(report.score, 1);
        EXPECT_LE(report.score, 4);
    }
}

TEST_F(RenderUnit3Window, SamplingRaisesLightsToSix)
{
    Run(ProgramFolder());
    EXPECT_EQ(scene->ActiveLightCount(), 6);
    // Ten samples were taken, and the reported rate is their floored mean.
    EXPECT_EQ(window->Sampler().SampleCount(), 10);
    const auto& report = context.reports.front();
    EXPECT_EQ(report.slot, 20);
    const int fps = static_cast<int>(std::floor(window->Sampler().FpsSum() / 10));
    EXPECT_EQ(report.detail, QString::number(fps) + QStringLiteral(" fps"));
}

} // namespace
