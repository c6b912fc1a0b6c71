#include "bench/gl2d/Test2dWindow.h"

#include "common/TickCounter.h"
#include "run/RunContext.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>

#include <GL/glu.h>

namespace
{

// Maximising and the first exposure are awaited before the clock starts.
constexpr int kMaximiseWaitMs = 500;
constexpr int kExposeWaitMs = 2000;

} // namespace

Test2dWindow::Test2dWindow(const Settings& settings) : settings_(settings)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(RequestedFormat());
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(settings.caption);
    setObjectName(settings.caption);
    resize(kWidth, kHeight);
    CentreOnScreen();
}

Test2dWindow::~Test2dWindow()
{
    FormDestroy();
}

QSurfaceFormat Test2dWindow::RequestedFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // Immediate mode, the matrix stack and GLU need the legacy pipeline.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSamples(0);
    // The frame time is what is measured: never wait for the display.
    format.setSwapInterval(0);
    return format;
}

void Test2dWindow::CentreOnScreen()
{
    if (QScreen* s = screen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(s->availableGeometry().center());
        setPosition(frame.topLeft());
    }
}

void Test2dWindow::ShowWindow()
{
    if (!isVisible()) {
        resize(kWidth, kHeight);
        CentreOnScreen();
    }
    show();
    raise();
    requestActivate();
}

void Test2dWindow::HideWindow()
{
    hide();
    // The next showing starts from a fresh context, as on activation.
    gl_.reset();
}

bool Test2dWindow::SetupPixelFormat()
{
    if (!handle())
        create();
    return handle() != nullptr;
}

void Test2dWindow::FormActivate()
{
    gl_.reset();
    if (!SetupPixelFormat())
        return;
    auto gl = std::make_unique<QOpenGLContext>();
    gl->setFormat(format());
    if (!gl->create())
        return;
    gl_ = std::move(gl);
    if (!MakeCurrent())
        return;
    GLInit();
    // A fresh context starts with an identity projection; give it this size's.
    const qreal ratio = devicePixelRatio();
    FormResize(qRound(width() * ratio), qRound(height() * ratio));
}

bool Test2dWindow::MakeCurrent()
{
    return gl_ && handle() && gl_->makeCurrent(this);
}

void Test2dWindow::FormResize(int width, int height)
{
    if (!MakeCurrent())
        return;
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / height, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Test2dWindow::GenerateSpheres(int count)
{
    ::GenerateSpheres(spheres_, count);
}

void Test2dWindow::DrawSpheres(GLUquadric* quadric)
{
    for (const SphereRecord& s : spheres_) {
        glPushMatrix();
        glColor3f(s.red, s.green, s.blue);
        glTranslatef(s.x, s.y, s.z);
        gluSphere(quadric, s.radius, 64, 64);
        glPopMatrix();
        ProcessPendingEvents();
    }
}

void Test2dWindow::ProcessPendingEvents()
{
    if (!context_)
        return;
    context_->ProcessEvents();
    // Another window may have drawn with its own context meanwhile.
    if (gl_ && QOpenGLContext::currentContext() != gl_.get())
        MakeCurrent();
}

bool Test2dWindow::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const std::uint32_t start = TickCounter::Milliseconds();
    while (!condition()) {
        if (TickCounter::Elapsed(start, TickCounter::Milliseconds()) >= static_cast<std::uint32_t>(timeoutMs))
            return false;
        // Window-system events only; the run's own event handling is per sphere.
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

void Test2dWindow::Maximise()
{
    normalGeometry_ = geometry();
    QScreen* s = screen();
    const QRect target = s ? s->availableGeometry() : geometry();
    setWindowState(Qt::WindowMaximized);
    const auto covers = [&] { return geometry() == target && isExposed(); };
    if (!WaitFor(covers, kMaximiseWaitMs)) {
        // No window manager honours the request (a bare X server): size it ourselves.
        setGeometry(target);
        WaitFor(covers, kExposeWaitMs);
    }
}

void Test2dWindow::Restore()
{
    setWindowState(Qt::WindowNoState);
    if (normalGeometry_.isValid())
        setGeometry(normalGeometry_);
}

void Test2dWindow::ReleaseStopKey()
{
    if (stopKeyGrabbed_)
        setKeyboardGrabEnabled(false);
    stopKeyGrabbed_ = false;
    if (qApp)
        qApp->removeEventFilter(this);
}

void Test2dWindow::FormDestroy()
{
    ReleaseStopKey();
    gl_.reset();
}

void Test2dWindow::StartTest(RunContext& context)
{
    context_ = &context;
    framesDrawn_ = 0;
    // Even when an error ends the run inside the test, the keyboard is given back.
    struct EndOfTest {
        Test2dWindow* window;
        ~EndOfTest()
        {
            window->Restore();
            window->ReleaseStopKey();
            window->context_ = nullptr;
        }
    } endOfTest{this};
    if (!isVisible())
        ShowWindow();
    // Our stand-in for a system-wide hot key: the filter sees Escape whichever
    // of our windows Qt hands it to, and once the window is on screen the
    // keyboard grab brings every key to this program.
    qApp->installEventFilter(this);
    Maximise();
    stopKeyGrabbed_ = setKeyboardGrabEnabled(true);
    // Without an activation (no window manager) the context is made here.
    if (!gl_)
        FormActivate();

    const std::uint32_t start = TickCounter::Milliseconds();
    for (int frame = 0; frame < settings_.frames; ++frame) {
        if (context.StopRequested())
            continue;
        GenerateSpheres(settings_.spheresPerFrame);
        if (MakeCurrent()) {
            DrawScene();
            if (gl_)
                gl_->swapBuffers(this);
            ++framesDrawn_;
        }
    }
    const std::uint32_t elapsed = TickCounter::Elapsed(start, TickCounter::Milliseconds());

    context.ReportResult(settings_.slot, TimeScore(settings_.slot, elapsed, context.OptimizerFlag()),
                         QString::number(elapsed) + QStringLiteral(" ms"), elapsed);
    close(); // refused by closeEvent: the window stays until the run hides it
}

QImage Test2dWindow::ReadBackBuffer()
{
    if (!MakeCurrent())
        return {};
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2];
    const int h = viewport[3];
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL rows run bottom-up.
    return image.mirrored();
}

bool Test2dWindow::event(QEvent* event)
{
    // A context switch in the middle of a test would lose the frame drawn so far.
    if (event->type() == QEvent::WindowActivate && !context_)
        FormActivate();
    return QWindow::event(event);
}

void Test2dWindow::resizeEvent(QResizeEvent* event)
{
    QWindow::resizeEvent(event);
    if (!gl_)
        return;
    const qreal ratio = devicePixelRatio();
    FormResize(qRound(event->size().width() * ratio), qRound(event->size().height() * ratio));
}

void Test2dWindow::closeEvent(QCloseEvent* event)
{
    // Closing neither hides nor destroys the window; the run hides it.
    event->ignore();
}

bool Test2dWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (context_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        context_->RequestStop();
        return true;
    }
    return QWindow::eventFilter(watched, event);
}

std::int32_t Test2dWindow::TimeScore(int slot, std::uint32_t elapsed, bool optimizer)
{
    const auto index = static_cast<std::size_t>(slot);
    return ScoreRules::TimeScore(static_cast<std::int32_t>(elapsed), ScoreTable::kScoreReferences[index],
                                 ScoreTable::kScoreScales[index], ScoreRules::Graphics2d, optimizer);
}
