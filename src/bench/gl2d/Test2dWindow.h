#pragma once

#include "bench/gl2d/SphereRecord.h"
#include "run/TestUnits.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QSurfaceFormat>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QOpenGLContext;
class RunContext;
struct GLUquadric;

// The frame both 2D tests share: a borderless, stay-on-top window with a
// legacy OpenGL context that draws a number of frames of random GLU spheres in
// immediate mode and reports the time taken into its result slot.
//
// Everything runs on the GUI thread. While a test runs, pending events are
// handled after every sphere; Escape, wherever the focus is, asks the run to
// stop, and the stop is seen before the next frame.
class Test2dWindow : public QWindow, public Test2dUnit
{
    Q_OBJECT

public:
    struct Settings {
        QString caption;
        int slot = 0;
        int frames = 5;
        int spheresPerFrame = 0;
    };

    static constexpr int kWidth = 551;
    static constexpr int kHeight = 396;

    explicit Test2dWindow(const Settings& settings);
    ~Test2dWindow() override;

    // Test2dUnit
    void ShowWindow() override;
    void HideWindow() override;
    void StartTest(RunContext& context) override;

    // A fresh rendering context for the window, initialised and sized.
    void FormActivate();
    // Creates the window's surface with the requested pixel format; false when
    // no surface could be made (the test then runs without drawing).
    bool SetupPixelFormat();
    virtual void GLInit() = 0;
    // Viewport and a 45° perspective for that size; a height of 0 counts as 1.
    void FormResize(int width, int height);
    // Draws one frame into the back buffer; the context must be current.
    virtual void DrawScene() = 0;
    void GenerateSpheres(int count);
    // Releases the keyboard grab and the rendering context.
    void FormDestroy();

    // Double-buffered RGBA, 32 colour and 32 depth bits, no vertical sync.
    static QSurfaceFormat RequestedFormat();
    // The 2D tests' own time score for elapsed milliseconds in their slot (16
    // or 17), by the slot's reference and scale.
    static std::int32_t TimeScore(int slot, std::uint32_t elapsed, bool optimizer);

    const Settings& TestSettings() const { return settings_; }
    std::vector<SphereRecord>& Spheres() { return spheres_; }
    // Frames drawn by the last StartTest.
    int FramesDrawn() const { return framesDrawn_; }
    bool HasGlContext() const { return gl_ != nullptr; }
    QOpenGLContext* GlContext() const { return gl_.get(); }
    bool MakeCurrent();
    // The back buffer as it stands, top row first (for checking what was drawn).
    QImage ReadBackBuffer();

protected:
    // Push, colour, translate, sphere, pop and pending events, for every sphere.
    void DrawSpheres(GLUquadric* quadric);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ProcessPendingEvents();
    // Handles events until the condition holds or the time is up.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
    void Maximise();
    void Restore();
    void ReleaseStopKey();
    void CentreOnScreen();

    Settings settings_;
    std::unique_ptr<QOpenGLContext> gl_;
    std::vector<SphereRecord> spheres_;
    RunContext* context_ = nullptr; // set while a test runs
    bool stopKeyGrabbed_ = false;
    int framesDrawn_ = 0;
    QRect normalGeometry_;
};
