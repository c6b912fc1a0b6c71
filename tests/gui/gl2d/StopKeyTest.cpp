/*
 * Checks that the 2D test window grabs the keyboard while it runs, so Escape pressed through the X
 * server stops it even when another window has the focus. It also checks that the grab is released
 * after the test, even when the test throws. Each test acts mid-run from the run context's event
 * hook.
 */
#include "support/RecordingRunContext.h"
#include "support/GuiTestApp.h"
#include "support/XTestClient.h"

#include "bench/gl2d/TTest2dFrm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{

// Pumps events in 20 ms slices until the condition holds or time runs out.
void PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(Test2dStopKey, EscapeStopsWhereverTheFocusIsAndTheGrabEndsWithTheTest)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    XTestClient user;
    ASSERT_TRUE(user.IsOpen());

    // Another window of ours has the focus, as the main window would.
    QWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    PumpUntil([&] { return other.isExposed(); }, 3000);

    TTest2dFrm window(5, 2);
    RecordingRunContext context;
    bool grabbedDuringTest = false;
    // Acts only on the first event pump, while the test is running.
    context.onProcessEvents = [&](int call) {
        if (call != 1)
            return;
        grabbedDuringTest = user.KeyboardGrabbedElsewhere();
        user.PressEscape();
        // Lets the key arrive and request a stop before drawing resumes.
        PumpUntil([&] { return context.stop; }, 3000);
    };
    window.ShowWindow();
    window.StartTest(context);

    EXPECT_TRUE(grabbedDuringTest);
    EXPECT_EQ(context.stopRequests, 1);
    // The stop requested during the first frame ends drawing after it.
    EXPECT_EQ(window.FramesDrawn(), 1);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 16);

    // After the test the keyboard is free again and Escape means nothing to it.
    // (the release reaches the server once pending requests are flushed)
    PumpUntil([&] { return !user.KeyboardGrabbedElsewhere(); }, 2000);
    EXPECT_FALSE(user.KeyboardGrabbedElsewhere());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered straight to the window, so a count still at 1 shows Escape no longer requests a
    // stop.
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_EQ(context.stopRequests, 1);
    window.HideWindow();
}

TEST(Test2dStopKey, AnErrorInsideTheTestGivesTheKeyboardBack)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    XTestClient user;
    ASSERT_TRUE(user.IsOpen());
    TTest2dFrm window(5, 2);
    RecordingRunContext context;
    // Throwing from the first event pump simulates an error mid-test.
    context.onProcessEvents = [](int) { throw std::runtime_error("run ended"); };
    window.ShowWindow();
    EXPECT_THROW(window.StartTest(context), std::runtime_error);

    PumpUntil([&] { return !user.KeyboardGrabbedElsewhere(); }, 2000);
    EXPECT_FALSE(user.KeyboardGrabbedElsewhere());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
    EXPECT_EQ(context.stopRequests, 0);
    // The window also leaves the maximised state it takes while drawing.
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    window.HideWindow();
}
