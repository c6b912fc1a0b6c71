#include "support/GuiTestApp.h"
#include "support/PixelProbe.h"
#include "support/RecordingRunContext.h"
#include "support/TimeDetail.h"

#include "bench/gl2d/TTest2d2Frm.h"
#include "bench/gl2d/TTest2dFrm.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

class Test2dWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
    }

    // Shows the window and waits until it is on screen with a current context.
    static void ShowAndActivate(Test2dWindow& window)
    {
        window.ShowWindow();
        QElapsedTimer timer;
        timer.start();
        while (!window.isExposed() && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(window.isExposed());
        if (!window.HasGlContext())
            window.FormActivate();
        ASSERT_TRUE(window.HasGlContext());
        ASSERT_TRUE(window.MakeCurrent());
    }

    static QRgb CentrePixel(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
};

int Count(const QImage& image, const std::function<bool(QRgb)>& match)
{
    return PixelProbe::CountPixels(image, image.rect(), match);
}

bool Near(QRgb pixel, int r, int g, int b, int tolerance = 3)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

SphereRecord Sphere(float x, float y, float z, float radius, float r, float g, float b)
{
    return SphereRecord{x, y, z, radius, r, g, b};
}

// Scores an elapsed time the way the two units must, worked out independently.
std::int64_t ExpectedScore(std::int64_t reference, std::int64_t elapsed)
{
    return reference * 5000 / elapsed;
}

} // namespace

TEST_F(Test2dWindowTest, WindowsAreBorderlessStayOnTopAndCentred)
{
    TTest2dFrm first(1, 1);
    TTest2d2Frm second(1, 1);
    const std::array<std::pair<Test2dWindow*, const char*>, 2> windows = {
        {{&first, "Test 2D"}, {&second, "Test 2D 2"}}};
    for (const auto& [window, caption] : windows) {
        ShowAndActivate(*window);
        EXPECT_EQ(window->title(), QString::fromUtf8(caption));
        EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window->size(), QSize(551, 396));
        EXPECT_EQ(window->geometry().center(), window->screen()->availableGeometry().center());

        const QSurfaceFormat format = window->GlContext()->format();
        EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::DoubleBuffer);
        EXPECT_GE(format.depthBufferSize(), 24) << "asked for 32";
        EXPECT_GE(format.redBufferSize(), 8);
        // A core profile would refuse the fixed-function calls the tests draw with.
        EXPECT_NE(format.profile(), QSurfaceFormat::CoreProfile);
        EXPECT_EQ(window->GlContext()->isOpenGLES(), false);

        // Closing is refused: only the run hides the window.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        window->HideWindow();
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(Test2dWindowTest, ResizeWithZeroHeightCountsAsOne)
{
    TTest2dFrm window(1, 1);
    ShowAndActivate(window);
    window.FormResize(551, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 551);
    EXPECT_EQ(viewport[3], 1);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f); // 45° vertical field of view
    EXPECT_NEAR(projection[5], f, 1e-4);
    EXPECT_NEAR(projection[0], f / 551.0f, 1e-6);
    // near 1, far 100
    EXPECT_NEAR(projection[10], -101.0f / 99.0f, 1e-5);
    EXPECT_NEAR(projection[14], -200.0f / 99.0f, 1e-5);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(Test2dWindowTest, FirstTestDrawsFlatColouredSpheresOnGrey)
{
    TTest2dFrm window(1, 1);
    ShowAndActivate(window);
    // A red sphere in front of a larger green one drawn after it (the depth
    // test keeps the red in front), and a blue one to the right.
    window.Spheres() = {Sphere(0, 0, 0, 0.4f, 1, 0, 0), Sphere(0, 0, -1.5f, 0.9f, 0, 1, 0),
                        Sphere(1.0f, 0, 0, 0.3f, 0, 0, 1)};
    window.DrawScene();
    EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
    const QImage image = window.ReadBackBuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(CentrePixel(image), 255, 0, 0)) << std::hex << CentrePixel(image);
    EXPECT_TRUE(Near(image.pixel(2, 2), 51, 51, 51)) << std::hex << image.pixel(2, 2);
    const int green = Count(image, [](QRgb p) { return Near(p, 0, 255, 0); });
    const int blue = Count(image, [](QRgb p) { return Near(p, 0, 0, 255); });
    EXPECT_GT(green, 100); // the ring of the far sphere around the near one
    EXPECT_GT(blue, 100);
    // Unlit: every sphere pixel is exactly its colour, nothing shaded in between.
    const int other = Count(image, [](QRgb p) {
        return !Near(p, 255, 0, 0) && !Near(p, 0, 255, 0) && !Near(p, 0, 0, 255) && !Near(p, 51, 51, 51);
    });
    EXPECT_LT(other, image.width() * image.height() / 100); // edge pixels only
}

TEST_F(Test2dWindowTest, SecondTestIsLitByLightZeroThenBrighterWhereLightOneAdds)
{
    TTest2d2Frm window(1, 1);
    ShowAndActivate(window);
    window.Spheres() = {Sphere(0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f)};
    std::array<QRgb, 3> centre{};
    QImage first;
    for (QRgb& pixel : centre) {
        window.DrawScene();
        const QImage image = window.ReadBackBuffer();
        ASSERT_FALSE(image.isNull());
        if (first.isNull())
            first = image;
        pixel = CentrePixel(image);
    }
    // Frame 1, light 0 only: global ambient 0.2 and a head-on white light on grey 0.5.
    EXPECT_TRUE(Near(centre[0], 153, 153, 153, 4)) << std::hex << centre[0];
    EXPECT_TRUE(Near(first.pixel(2, 2), 0, 0, 0)) << std::hex << first.pixel(2, 2);
    // Frame 2 adds light 1's red ambient and light 2's green one.
    EXPECT_GT(qRed(centre[1]), qRed(centre[0]) + 60) << std::hex << centre[1];
    EXPECT_GT(qGreen(centre[1]), qGreen(centre[0]) + 40);
    // Frame 3: light 1 off again, light 2 still on.
    EXPECT_NEAR(qRed(centre[2]), qRed(centre[0]), 4) << std::hex << centre[2];
    EXPECT_GT(qGreen(centre[2]), qGreen(centre[0]) + 40);
}

TEST_F(Test2dWindowTest, LightSwitchSequenceOverFiveFramesAndAgainNextRun)
{
    TTest2d2Frm window(5, 1);
    // Lights 0..3 in use while each frame's single sphere is drawn.
    using Lights = std::array<bool, 4>;
    const std::vector<Lights> expected = {
        {true, false, false, false}, {true, true, true, false},  {true, false, true, false},
        {true, true, true, false},   {true, false, true, false},
    };
    for (int run = 0; run < 2; ++run) {
        RecordingRunContext context;
        std::vector<Lights> seen;
        context.onProcessEvents = [&](int) {
            seen.push_back({glIsEnabled(GL_LIGHT0) == GL_TRUE, glIsEnabled(GL_LIGHT1) == GL_TRUE,
                            glIsEnabled(GL_LIGHT2) == GL_TRUE, glIsEnabled(GL_LIGHT3) == GL_TRUE});
        };
        window.ShowWindow();
        window.StartTest(context);
        EXPECT_EQ(window.FramesDrawn(), 5);
        EXPECT_EQ(seen, expected) << "run " << run;
        window.HideWindow();
    }
}

TEST_F(Test2dWindowTest, StopDuringFrameTwoSkipsTheRestAndStillReports)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Test2dWindow>()> make;
        int slot;
        std::int64_t reference;
    };
    const Case cases[] = {
        {"test 1", [] { return std::make_unique<TTest2dFrm>(5, 3); }, 16, 22100},
        {"test 2", [] { return std::make_unique<TTest2d2Frm>(5, 3); }, 17, 35800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Test2dWindow> window = c.make();
        RecordingRunContext context;
        // The first sphere of frame 2 asks to stop; the frame still completes.
        context.onProcessEvents = [&](int call) {
            if (call == 4)
                context.RequestStop();
        };
        window->ShowWindow();
        window->StartTest(context);

        EXPECT_EQ(window->FramesDrawn(), 2);
        EXPECT_EQ(context.events, 6); // one per sphere of frames 1 and 2
        ASSERT_EQ(context.reports.size(), 1u);
        const RecordingRunContext::Report& report = context.reports[0];
        EXPECT_EQ(report.slot, c.slot);
        ExpectTimeScore(report.detail, report.score,
                        [&c](std::int64_t elapsed) { return ExpectedScore(c.reference, elapsed); });

        // Back at its normal size, still shown, until the run hides it.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowState(), Qt::WindowNoState);
        EXPECT_EQ(window->size(), QSize(551, 396));
        window->HideWindow();
    }
}

TEST_F(Test2dWindowTest, TestMaximisesWhileDrawing)
{
    TTest2dFrm window(1, 1);
    RecordingRunContext context;
    QSize drawingSize;
    context.onProcessEvents = [&](int) { drawingSize = window.size(); };
    window.ShowWindow();
    window.StartTest(context);
    EXPECT_EQ(drawingSize, window.screen()->availableGeometry().size());
    EXPECT_EQ(window.size(), QSize(551, 396));
}

TEST_F(Test2dWindowTest, StopAlreadyRequestedDrawsNothingButReports)
{
    TTest2dFrm window(5, 2);
    RecordingRunContext context;
    context.stop = true;
    window.ShowWindow();
    window.StartTest(context);
    EXPECT_EQ(window.FramesDrawn(), 0);
    EXPECT_EQ(context.events, 0);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 16);
    // Scored by the time rule like any run: the elapsed time against the
    // reference, or the small fallback score for 0 ms.
    ExpectTimeScore(context.reports[0].detail, context.reports[0].score,
                    [](std::int64_t elapsed) { return ExpectedScore(22100, elapsed); });
    window.HideWindow();
}
