#include "support/GuiTestApp.h"
#include "support/RecordingRunContext.h"
#include "support/XTestClient.h"

#include "bench/gfx3d/RenderUnit.h"
#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/TTest3dFrm.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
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
    int character = 0;
    for (int y = 200; y < 568; ++y)
        character += rgb(512, y) != clear ? 1 : 0;
    EXPECT_GT(character, 100);
    // The yellow statistics line in the top-left corner.
    int yellow = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 200; ++x) {
            const QColor c = frame.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 60 ? 1 : 0;
        }
    EXPECT_GT(yellow, 20);
    // At the default blend capacity of four matrices every group of the character is drawn on the GPU.
    auto* scene = static_cast<RenderUnit*>(window.Scene());
    ASSERT_NE(scene->FrameRoot(), nullptr);
    ASSERT_EQ(window.Kit()->Caps().maxVertexBlendMatrices, 4u);
    const GroupCount count = CountGroups(scene->FrameRoot(), 4);
    ASSERT_GT(count.groups, 0);
    EXPECT_EQ(count.fitting, count.groups);
    EXPECT_EQ(scene->HardwareDraws(), count.groups);
    EXPECT_EQ(scene->SoftwareDraws(), 0);

    window.StopTest();
    EXPECT_EQ(finished, 0); // the run goes on from the event loop
    PumpUntil([&] { return finished > 0; }, 2000);
    ASSERT_EQ(finished, 1);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 18);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(context.stop);
}

TEST_F(Test3dWindowTest, GroupsBeyondTheBlendCapacityAreDrawnInTheProcessorPass)
{
    TTest3dFrm window(ProgramFolder(), kUntilStopped, kQuickTimerMs);
    window.SetCapsAdjuster([](kit::DeviceCaps& caps) { caps.maxVertexBlendMatrices = 1; });
    window.ShowWindow();
    window.StartTest(context, [&] { ++finished; });
    ASSERT_NE(window.Kit(), nullptr);
    PumpUntil([&] { return window.Kit() && window.Kit()->FramesRendered() >= 2; }, 10000);
    // With one matrix per draw only groups of a single bone stay on the GPU.
    auto* scene = static_cast<RenderUnit*>(window.Scene());
    SkinnedFrame* root = scene->FrameRoot();
    ASSERT_NE(root, nullptr);
    const GroupCount count = CountGroups(root, 1);
    ASSERT_LT(count.fitting, count.groups) << "the character has groups of several bones";
    EXPECT_EQ(scene->HardwareDraws(), count.fitting);
    EXPECT_EQ(scene->SoftwareDraws(), count.groups - count.fitting);
    window.StopTest();
    PumpUntil([&] { return finished > 0; }, 2000);
    EXPECT_EQ(finished, 1);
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
    QFile character(media.filePath(QStringLiteral("tiny.x")));
    ASSERT_TRUE(character.open(QIODevice::WriteOnly));
    character.write(text);
    character.close();

    TTest3dFrm window(media.path() + u'/', kUntilStopped, kQuickTimerMs);
    window.ShowWindow();
    window.StartTest(context, [&] { ++finished; });
    auto* scene = static_cast<RenderUnit*>(window.Scene());
    ASSERT_NE(scene->FrameRoot(), nullptr);
    const TD3DXMeshContainerDerived* skinned = nullptr;
    std::function<void(SkinnedFrame*)> find = [&](SkinnedFrame* frame) {
        for (; frame; frame = frame->pFrameSibling.get()) {
            if (frame->pMeshContainer && frame->pMeshContainer->HasSkin())
                skinned = frame->pMeshContainer.get();
            find(frame->pFrameFirstChild.get());
        }
    };
    find(scene->FrameRoot());
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(skinned->textures.size(), 1u);
    ASSERT_NE(skinned->textures[0], nullptr) << "the skin texture was not found";
    EXPECT_EQ(skinned->textures[0]->Width(), 256);
    EXPECT_EQ(skinned->textures[0]->Height(), 256);
    window.StopTest();
    PumpUntil([&] { return finished > 0; }, 2000);
    EXPECT_EQ(finished, 1);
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
    // Readings every 0.5 s after 0.5 s: about three are in when Escape comes.
    TTest3dFrm window(ProgramFolder(), FpsSampler::Timing{500, 500, 10}, kQuickTimerMs);
    window.ShowWindow();
    window.StartTest(context, [&] { ++finished; });
    ASSERT_TRUE(window.Running());
    QElapsedTimer clock;
    clock.start();
    PumpUntil([] { return false; }, 2000);
    user.PressEscape();
    PumpUntil([&] { return finished > 0; }, 3000);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(context.stop);
    ASSERT_EQ(context.reports.size(), 1u);
    const int samples = window.Sampler().SampleCount();
    EXPECT_GE(samples, 2);
    EXPECT_LT(samples, 10);
    const Test3dWindow::Result expected = Test3dWindow::ScoreResult(window.Sampler().FpsSum(), 10, 18, false);
    EXPECT_EQ(context.reports[0].detail, expected.detail);
    EXPECT_EQ(finished, 1);
    // Nothing more happens afterwards: no second report, the timer does not stop it again.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(finished, 1);
}
