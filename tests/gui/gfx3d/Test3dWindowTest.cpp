#include "support/GuiTestApp.h"
#include "support/PixelProbe.h"
#include "support/RecordingRunContext.h"
#include "support/XTestClient.h"

#include "bench/gfx3d/CAllocateHierarchy.h"
#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/TTest3dFrm.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "bench/gfx3d/kit/XFileLoader.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Short measurement: ten readings 0.1 s apart, timer ticks every 0.1 s.
const FpsSampler::Timing kQuick{300, 100, 10};
// Long enough that only the test itself ends it.
const FpsSampler::Timing kUntilStopped{60000, 100, 10};
constexpr int kQuickTimerMs = 100;

void PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Test3dWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
        // Built with the tests into the program folder.
        ASSERT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("tiny.x")));
    }

    RecordingRunContext context;
    int finished = 0;
};

const QStringList kEffects = {QStringLiteral("SkinnedMesh.fx"), QStringLiteral("skinmesh1.vsh"),
                              QStringLiteral("skinmesh2.vsh"), QStringLiteral("skinmesh3.vsh"),
                              QStringLiteral("skinmesh4.vsh")};

// Test 1 on the media of mediaRoot: it scores 0 fps inside StartTest, hides
// its window and carries the run on from the event loop.
void ExpectZeroFpsAtOnce(const QString& mediaRoot)
{
    RecordingRunContext run;
    int done = 0;
    TTest3dFrm window(mediaRoot, kQuick, kQuickTimerMs);
    window.ShowWindow();
    window.StartTest(run, [&] { ++done; });
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0].detail, QStringLiteral("0 fps"));
    EXPECT_GE(run.reports[0].score, 1);
    EXPECT_LE(run.reports[0].score, 4);
    EXPECT_EQ(done, 0); // never from inside StartTest
    EXPECT_FALSE(window.Running());
    PumpUntil([&] { return done > 0; }, 2000);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(window.isVisible());
}

// Bone-combination groups of a loaded hierarchy, and how many of them use no
// more bones than the blend capacity (those are drawn on the GPU).
struct GroupCount {
    int groups = 0;
    int fitting = 0;
};

GroupCount CountGroups(SkinnedFrame* frame, unsigned capacity)
{
    GroupCount count;
    for (; frame; frame = frame->pFrameSibling.get()) {
        for (auto* c = frame->pMeshContainer.get(); c; c = c->pNextMeshContainer.get())
            for (const BoneCombination& g : c->blended.groups) {
                ++count.groups;
                count.fitting += g.UsedBones() <= capacity ? 1 : 0;
            }
        const GroupCount below = CountGroups(frame->pFrameFirstChild.get(), capacity);
        count.groups += below.groups;
        count.fitting += below.fitting;
    }
    return count;
}

// The groups of the character in the program folder at a blend capacity.
GroupCount CharacterGroups(unsigned capacity)
{
    kit::XFileData file;
    QString error;
    std::unique_ptr<SkinnedFrame> root;
    AnimationController animation;
    if (!kit::XFileLoader::Load(ProgramFolder() + QStringLiteral("tiny.x"), file, error) ||
        !CAllocateHierarchy(capacity).LoadHierarchy(file, root, &animation, error))
        return {};
    return CountGroups(root.get(), capacity);
}

// Where the character stands, away from the statistics line.
const QRect kCharacterArea(312, 100, 400, 568);
const QRgb kClear = qRgb(66, 75, 121);

int CharacterPixels(const QImage& frame)
{
    return PixelProbe::CountPixels(frame, kCharacterArea, [](QRgb p) { return (p | 0xFF000000u) != kClear; });
}

// Pixels of the character's area that differ clearly between two frames.
int DifferingCharacterPixels(const QImage& a, const QImage& b)
{
    return PixelProbe::DifferingPixels(a.copy(kCharacterArea), b.copy(kCharacterArea));
}

// The first frames test 1 draws from the media of mediaRoot, with the clock
// the scene sees stopped at the start: every such frame shows the same pose.
QImage StillFrame(const QString& mediaRoot, std::function<void(kit::DeviceCaps&)> adjustCaps = nullptr)
{
    RecordingRunContext run;
    int done = 0;
    TTest3dFrm window(mediaRoot, kUntilStopped, kQuickTimerMs);
    if (adjustCaps)
        window.SetCapsAdjuster(std::move(adjustCaps));
    window.ShowWindow();
    window.StartTest(run, [&] { ++done; });
    QImage frame;
    if (window.Kit() && window.Kit()->HasDevice()) {
        window.Kit()->Pause(true, false);
        PumpUntil([&] { return window.Kit()->FramesRendered() >= 3; }, 10000);
        if (window.Kit()->FramesRendered() >= 3)
            frame = window.Kit()->Device()->ReadBackBuffer();
    }
    window.StopTest();
    PumpUntil([&] { return done > 0; }, 2000);
    return frame;
}

} // namespace

TEST_F(Test3dWindowTest, TheCharacterIsDrawnOverTheClearColourAndTheRunGoesOn)
{
    TTest3dFrm window(ProgramFolder(), kUntilStopped, kQuickTimerMs);
    window.ShowWindow();
    window.StartTest(context, [&] { ++finished; });
    ASSERT_NE(window.Kit(), nullptr);
    ASSERT_TRUE(window.Kit()->HasDevice());
    QImage frame;
    QObject::connect(window.Kit(), &kit::RenderKit::frameRendered, [&] {
        if (frame.isNull() && window.Kit()->FramesRendered() >= 5)
            frame = window.Kit()->Device()->ReadBackBuffer();
    });
    PumpUntil([&] { return !frame.isNull(); }, 10000);
    ASSERT_FALSE(frame.isNull());
    // The clear colour has alpha 0; what reaches the screen is its red, green and blue.
    const QRgb clear = qRgb(66, 75, 121);
    const auto rgb = [&](int x, int y) { return frame.pixel(x, y) | 0xFF000000u; };
    EXPECT_EQ(rgb(1000, 740), clear);
    EXPECT_EQ(rgb(1023, 300), clear);
    // The character stands in the middle: a column of pixels through it is not all background.
    const int character =
        PixelProbe::CountPixels(frame, QRect(512, 200, 1, 368), [&](QRgb p) { return (p | 0xFF000000u) != clear; });
    EXPECT_GT(character, 100);
    // The yellow statistics line in the top-left corner.
    const int yellow = PixelProbe::CountPixels(
        frame, QRect(5, 5, 195, 15), [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60; });
    EXPECT_GT(yellow, 20);

    window.StopTest();
    EXPECT_EQ(finished, 0); // the run goes on from the event loop
    PumpUntil([&] { return finished > 0; }, 2000);
    ASSERT_EQ(finished, 1);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 18);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(context.stop);
}

TEST_F(Test3dWindowTest, GroupsBeyondTheBlendCapacityAreDrawnAsOnTheGpu)
{
    // The default capacity of four matrices takes every group of the
    // character; one matrix leaves the groups of several bones to the
    // processor pass.
    const GroupCount atFour = CharacterGroups(4);
    ASSERT_GT(atFour.groups, 0);
    ASSERT_EQ(atFour.fitting, atFour.groups);
    const GroupCount atOne = CharacterGroups(1);
    ASSERT_LT(atOne.fitting, atOne.groups) << "the character has groups of several bones";

    const QImage gpu = StillFrame(ProgramFolder());
    const QImage mixed = StillFrame(ProgramFolder(), [](kit::DeviceCaps& caps) { caps.maxVertexBlendMatrices = 1; });
    ASSERT_FALSE(gpu.isNull());
    ASSERT_FALSE(mixed.isNull());
    const int character = CharacterPixels(gpu);
    ASSERT_GT(character, 5000);
    // The same pose in the same place: a group left out or posed wrongly
    // changes thousands of pixels; rounding may change a few.
    EXPECT_LT(DifferingCharacterPixels(gpu, mixed), character / 100);
}

TEST_F(Test3dWindowTest, TheCharacterFindsATextureNamedWithAForeignFolderAndCase)
{
    QTemporaryDir media;
    for (const QString& name : kEffects + QStringList{QStringLiteral("tiny_skin.png")})
        ASSERT_TRUE(QFile::copy(ProgramFolder() + name, media.filePath(name)));
    QFile source(ProgramFolder() + QStringLiteral("tiny.x"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    ASSERT_TRUE(text.contains("\"tiny_skin.png\""));
    text.replace("\"tiny_skin.png\"", "\".\\\\Maps\\\\Tiny_Skin.PNG\"");
    QFile renamedFile(media.filePath(QStringLiteral("tiny.x")));
    ASSERT_TRUE(renamedFile.open(QIODevice::WriteOnly));
    renamedFile.write(text);
    renamedFile.close();

    // Drawn as from the program folder; without the texture the skin looks different.
    const QImage renamed = StillFrame(media.path() + u'/');
    const QImage original = StillFrame(ProgramFolder());
    ASSERT_TRUE(QFile::remove(media.filePath(QStringLiteral("tiny_skin.png"))));
    const QImage untextured = StillFrame(media.path() + u'/');
    ASSERT_FALSE(renamed.isNull());
    ASSERT_FALSE(original.isNull());
    ASSERT_FALSE(untextured.isNull());
    const int character = CharacterPixels(original);
    ASSERT_GT(character, 5000);
    EXPECT_LT(DifferingCharacterPixels(renamed, original), character / 100);
    EXPECT_GT(DifferingCharacterPixels(untextured, original), character / 10) << "the texture shows";
}

TEST_F(Test3dWindowTest, MissingMediaGiveZeroFpsAtOnceAndTheRunGoesOnFromTheEventLoop)
{
    const QStringList cases[] = {kEffects, {QStringLiteral("tiny.x"), QStringLiteral("tiny_skin.png")}};
    for (const QStringList& present : cases) {
        SCOPED_TRACE(present.join(u' ').toStdString());
        QTemporaryDir media;
        for (const QString& name : present)
            ASSERT_TRUE(QFile::copy(ProgramFolder() + name, media.filePath(name)));
        ExpectZeroFpsAtOnce(media.path() + u'/');
    }
}

TEST_F(Test3dWindowTest, ARefusedDeviceScoresZeroFpsAndHidesTheTestWindow)
{
    TTest3dFrm window(ProgramFolder(), kQuick, kQuickTimerMs);
    window.SetCapsAdjuster([](kit::DeviceCaps& caps) { caps.rgba8Blending = false; });
    window.ShowWindow();
    ASSERT_TRUE(window.isVisible());
    window.StartTest(context, [&] { ++finished; });
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].detail, QStringLiteral("0 fps"));
    EXPECT_FALSE(window.Running());
    PumpUntil([&] { return finished > 0; }, 2000);
    EXPECT_EQ(finished, 1);
    // Hidden as after every test, not left over the main window for the rest of the run.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Test3dWindowTest, BrokenMediaGiveZeroFpsAtOnce)
{
    // Every file there, one of them damaged: the character cut short, the
    // effect or a vertex shader not compiling (a failed reset).
    const struct {
        QString file;
        QByteArray contents;
    } cases[] = {{QStringLiteral("tiny.x"), QByteArray()},
                 {QStringLiteral("SkinnedMesh.fx"), QByteArrayLiteral("technique {\n")},
                 {QStringLiteral("skinmesh2.vsh"), QByteArrayLiteral("void main() { gl_Position = nonsense; }\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QTemporaryDir media;
        for (const QString& name : kEffects + QStringList{QStringLiteral("tiny.x"), QStringLiteral("tiny_skin.png")})
            ASSERT_TRUE(QFile::copy(ProgramFolder() + name, media.filePath(name)));
        QFile damaged(media.filePath(c.file));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // An empty replacement stands for a file cut off in the middle.
        const QByteArray contents = c.contents.isEmpty() ? damaged.read(damaged.size() / 2) : c.contents;
        ASSERT_TRUE(damaged.resize(0));
        damaged.seek(0);
        damaged.write(contents);
        damaged.close();
        ExpectZeroFpsAtOnce(media.path() + u'/');
    }
}

TEST_F(Test3dWindowTest, ATestWithoutASceneScoresZeroFps)
{
    TTest3d2Frm window(nullptr, kQuick, kQuickTimerMs);
    window.ShowWindow();
    window.StartTest(context, [&] { ++finished; });
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 19);
    EXPECT_EQ(context.reports[0].detail, QStringLiteral("0 fps"));
    PumpUntil([&] { return finished > 0; }, 2000);
    EXPECT_EQ(finished, 1);
}

TEST_F(Test3dWindowTest, EscapeTwoSecondsInStopsAtOnceWithThePartialSum)
{
    XTestClient user;
    ASSERT_TRUE(user.IsOpen());
    // Readings every 0.5 s after 0.5 s: the fourth is in two seconds in, when Escape comes.
    TTest3dFrm window(ProgramFolder(), FpsSampler::Timing{500, 500, 10}, kQuickTimerMs);
    window.ShowWindow();
    bool samplingDoneAtFinish = true;
    window.StartTest(context, [&] {
        ++finished;
        samplingDoneAtFinish = window.Sampler().SamplingDone();
    });
    ASSERT_TRUE(window.Running());
    PumpUntil([&] { return window.Sampler().SampleCount() >= 4; }, 10000);
    const int samplesAtEscape = window.Sampler().SampleCount();
    ASSERT_GE(samplesAtEscape, 4);
    user.PressEscape();
    PumpUntil([&] { return finished > 0; }, 10000);
    ASSERT_EQ(finished, 1);
    // Stopped by the key, not by the end of the readings.
    EXPECT_FALSE(samplingDoneAtFinish);
    EXPECT_TRUE(context.stop);
    ASSERT_EQ(context.reports.size(), 1u);
    const int samples = window.Sampler().SampleCount();
    // At once: the key's way through the event queue may let a reading or
    // two in (at most a second), a stop that waits longer lets more in.
    EXPECT_GE(samples, samplesAtEscape);
    EXPECT_LE(samples, samplesAtEscape + 2);
    EXPECT_LT(samples, 10);
    // The partial sum still counts as ten readings.
    const int fps = static_cast<int>(window.Sampler().FpsSum() / 10);
    EXPECT_EQ(context.reports[0].detail, QString::number(fps) + QStringLiteral(" fps"));
    // Nothing more happens afterwards: no second report, the timer does not stop it again.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(finished, 1);
}
