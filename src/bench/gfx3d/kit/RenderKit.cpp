/*
 * Owns the GL context and drives a scene through its DeviceCallbacks. CreateDevice makes the
 * context, asks AcceptDevice and AdjustDeviceSettings, builds the back buffer and RenderDevice,
 * then calls DeviceCreated and DeviceReset. A zero-interval timer then calls RenderFrame, which
 * runs FrameMove and FrameRender into the back buffer, and Present blits it to the window.
 * ToggleFullScreen pairs DeviceLost with a new DeviceReset, and Shutdown calls DeviceLost and
 * DeviceDestroyed as the resetCalled_ and createCalled_ flags say they are owed.
 */
#include "bench/gfx3d/kit/RenderKit.h"

#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderWindow.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

namespace kit
{

namespace
{

// ARB_clip_control, core in 4.5; looked up at run time.
using ClipControlFn = void (*)(GLenum origin, GLenum depth);
constexpr GLenum kLowerLeft = 0x8CA1;
constexpr GLenum kZeroToOne = 0x935F;

// The rate is recomputed after at least this much time.
constexpr double kStatsInterval = 1.0;
// Looking again for an exposed window when there is none to draw into.
constexpr int kHiddenPollMs = 10;

// MakeContext asks for swap interval 0; the window later gets the scene's presentInterval.
QSurfaceFormat ContextFormat(int swapInterval)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // Depth and stencil live in the back buffer, not in the window.
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapInterval(swapInterval);
    return format;
}

} // namespace

RenderKit::RenderKit(RenderWindow& window, DeviceCallbacks& callbacks, QObject* parent)
    : QObject(parent), window_(window), callbacks_(callbacks)
{
    // Interval 0 runs RenderFrame each time the event loop is idle.
    loop_.setInterval(0);
    loop_.setTimerType(Qt::PreciseTimer);
    connect(&loop_, &QTimer::timeout, this, &RenderKit::RenderFrame);
    clock_.start();
}

RenderKit::~RenderKit()
{
    Shutdown();
}

bool RenderKit::MakeContext(bool windowed)
{
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(ContextFormat(0));
    if (!context->create())
        return false;
    const QSurfaceFormat got = context->format();
    // A context below 3.3 or not core fails; the local pointers then free the context and surface,
    // and no member changes.
    if (got.version() < qMakePair(3, 3) || got.profile() != QSurfaceFormat::CoreProfile)
        return false;
    // Capabilities are read before the window takes the context.
    auto probe = std::make_unique<QOffscreenSurface>();
    probe->setFormat(got);
    probe->create();
    if (!context->makeCurrent(probe.get()))
        return false;
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context.get());
    if (!gl || !gl->initializeOpenGLFunctions())
        return false;
    // Clip control counts only when the extension is listed or the version is 4.5 or more, and
    // below also only if glClipControl resolves.
    const bool clipControl =
        context->hasExtension(QByteArrayLiteral("GL_ARB_clip_control")) || got.version() >= qMakePair(4, 5);
    context_ = std::move(context);
    probeSurface_ = std::move(probe);
    gl_ = gl;
    caps_ = DeviceCaps::Probe(*gl, clipControl && context_->getProcAddress("glClipControl") != nullptr);
    // Optional hook that may change the probed capabilities before any callback sees them.
    if (adjustCaps_)
        adjustCaps_(caps_);
    settings_ = DeviceSettings{};
    settings_.windowed = windowed;
    return true;
}

bool RenderKit::CreateDevice(bool windowed, int width, int height)
{
    // A kit makes one device; the next test starts from a fresh kit.
    if (context_ || shuttingDown_)
        return false;
    accepted_ = false;
    if (!MakeContext(windowed))
        return false;
    settings_.width = width;
    settings_.height = height;
    accepted_ = callbacks_.AcceptDevice(caps_, windowed);
    // Any refusal, or a depth-stencil format the caps do not support, tears the context down
    // again.
    if (!accepted_ || !callbacks_.AdjustDeviceSettings(settings_, caps_) ||
        !caps_.Supports(settings_.depthStencil)) {
        DestroyContext();
        return false;
    }

    // Vertical sync is a property of the window surface: set before it exists.
    window_.setFormat(ContextFormat(settings_.presentInterval));
    window_.create();
    // The back buffer takes the settings' size, not the window's; Present scales it to the window.
    if (!MakeCurrent() || !backBuffer_.Create(*gl_, settings_.width, settings_.height, RenderTarget::Colour::Rgba8,
                                               true, settings_.depthStencil)) {
        DestroyContext();
        return false;
    }
    device_ = std::make_unique<RenderDevice>(*gl_, caps_, settings_, backBuffer_);
    // With clip control, depth runs 0…1 natively, so NeedsDepthRemap is false and shaders need no
    // rewrite.
    if (caps_.clipControl) {
        auto clipControl = reinterpret_cast<ClipControlFn>(context_->getProcAddress("glClipControl"));
        clipControl(kLowerLeft, kZeroToOne);
    }
    device_->ApplyDefaultState();
    statsSuffix_ = QStringLiteral("(%1x%2), %3, RGBA8 (%4), %5")
                        .arg(settings_.width)
                        .arg(settings_.height)
                        .arg(settings_.presentInterval == 0 ? QStringLiteral("vsync off") : QStringLiteral("vsync on"))
                        .arg(QString::fromLatin1(DepthStencilName(settings_.depthStencil)))
                        .arg(caps_.renderer);
    device_->SetFrameStats(FrameStats());

    ShowWindow(settings_.windowed);
    // Made current again on the shown window before the scene's callbacks run.
    MakeCurrent();
    // Set before the call so Shutdown still calls DeviceDestroyed when DeviceCreated fails;
    // created_ is true only on success.
    createCalled_ = true;
    bool ok = callbacks_.DeviceCreated(*device_, device_->BackBuffer());
    created_ = ok;
    if (ok) {
        resetCalled_ = true;
        ok = callbacks_.DeviceReset(*device_, device_->BackBuffer());
    }
    ready_ = ok;
    // Shutdown also sets shuttingDown_, so this kit refuses any later CreateDevice.
    if (!ready_) {
        Shutdown();
        return false;
    }
    // Applied again because the create and reset callbacks may have left other state.
    device_->ApplyDefaultState();
    frames_ = 0;
    intervalFrames_ = 0;
    // The rate interval runs on wall time; frame deltas run on Now, which leaves out paused time.
    intervalStart_ = clock_.nsecsElapsed() / 1e9;
    lastFrameTime_ = Now();
    loop_.setInterval(0);
    loop_.start();
    return true;
}

void RenderKit::ShowWindow(bool windowed)
{
    if (windowed)
        window_.ShowWindowed(settings_.width, settings_.height);
    else
        window_.ShowFullScreen();
}

bool RenderKit::MakeCurrent()
{
    if (!context_)
        return false;
    if (window_.handle())
        return context_->makeCurrent(&window_);
    return probeSurface_ && context_->makeCurrent(probeSurface_.get());
}

double RenderKit::Now() const
{
    const double wall = clock_.nsecsElapsed() / 1e9;
    // While time is paused, Now freezes at the pause moment. Example: paused at 5.0 s with 1.0 s
    // paused earlier, Now stays 4.0; resuming at 8.0 adds 3.0, so Now at 8.0 is still 4.0 and runs
    // on from there.
    return (pauseTime_ > 0 ? pausedAt_ : wall) - pausedTotal_;
}

void RenderKit::Pause(bool pauseTime, bool pauseRendering)
{
    const double wall = clock_.nsecsElapsed() / 1e9;
    if (pauseTime) {
        // Pauses nest: time resumes only when every pause has a matching unpause; an unpause with
        // no pause open is ignored, and rendering pauses count the same way.
        if (pauseTime_++ == 0)
            pausedAt_ = wall;
    } else if (pauseTime_ > 0) {
        if (--pauseTime_ == 0)
            pausedTotal_ += wall - pausedAt_;
    }
    if (pauseRendering)
        ++pauseRendering_;
    else if (pauseRendering_ > 0)
        --pauseRendering_;
}

void RenderKit::RenderFrame()
{
    if (!device_ || !ready_ || pauseRendering_ > 0)
        return;
    // Nothing to show on: look again a little later instead of spinning.
    if (!window_.isExposed()) {
        loop_.setInterval(kHiddenPollMs);
        return;
    }
    loop_.setInterval(0);
    if (!MakeCurrent())
        return;
    const double now = Now();
    // Zero while time is paused, since Now does not move.
    const auto elapsed = static_cast<float>(now - lastFrameTime_);
    lastFrameTime_ = now;
    // Each frame starts on the back buffer with its full viewport.
    device_->SetRenderTarget(nullptr);
    callbacks_.FrameMove(*device_, now, elapsed);
    callbacks_.FrameRender(*device_, now, elapsed);
    Present();
    ++frames_;

    ++intervalFrames_;
    const double wall = clock_.nsecsElapsed() / 1e9;
    if (wall - intervalStart_ >= kStatsInterval) {
        // Frames over wall seconds: 120 frames in 1.02 s give about 117.65 fps.
        frameRate_->Set(intervalFrames_ / (wall - intervalStart_));
        intervalStart_ = wall;
        intervalFrames_ = 0;
        device_->SetFrameStats(FrameStats());
    }
    emit frameRendered();
}

void RenderKit::Present()
{
    // The window's size in device pixels: 640 wide at ratio 1.5 gives 960.
    const qreal ratio = window_.devicePixelRatio();
    const int w = qRound(window_.width() * ratio);
    const int h = qRound(window_.height() * ratio);
    gl_->glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_.Framebuffer());
    gl_->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->defaultFramebufferObject());
    gl_->glDisable(GL_SCISSOR_TEST);
    // Stretches the whole back buffer over the window with linear filtering; only colour is
    // copied.
    gl_->glBlitFramebuffer(0, 0, backBuffer_.Width(), backBuffer_.Height(), 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                            GL_LINEAR);
    context_->swapBuffers(&window_);
    // Rebinds the back buffer so any drawing after Present lands there.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, backBuffer_.Framebuffer());
}

QString RenderKit::FrameStats() const
{
    return QStringLiteral("%1 fps %2").arg(frameRate_->Get(), 0, 'f', 2).arg(statsSuffix_);
}

void RenderKit::ToggleFullScreen()
{
    if (!device_ || !created_ || !MakeCurrent())
        return;
    // DeviceLost only when a DeviceReset was made; ready_ false stops RenderFrame until the new
    // reset succeeds, and it stays false if the context cannot be made current again.
    if (resetCalled_)
        callbacks_.DeviceLost();
    resetCalled_ = false;
    ready_ = false;
    settings_.windowed = !settings_.windowed;
    ShowWindow(settings_.windowed);
    if (!MakeCurrent())
        return;
    device_->SetRenderTarget(nullptr);
    resetCalled_ = true;
    // The back buffer is not recreated, so BackBuffer keeps its size after the switch and Present
    // scales it.
    ready_ = callbacks_.DeviceReset(*device_, device_->BackBuffer());
    if (ready_)
        device_->ApplyDefaultState();
}

void RenderKit::Shutdown()
{
    // Runs once; later calls, including the destructor's, do nothing.
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    loop_.stop();
    // The window's owner hears of the close while the device still exists.
    if (window_.handle())
        window_.close();
    // Without a device or a current context the scene's teardown callbacks are skipped.
    if (device_ && MakeCurrent()) {
        // Also after a failed call: the scene releases what it made.
        if (resetCalled_)
            callbacks_.DeviceLost();
        if (createCalled_)
            callbacks_.DeviceDestroyed();
    }
    resetCalled_ = createCalled_ = created_ = ready_ = false;
    DestroyContext();
}

void RenderKit::DestroyContext()
{
    // The back buffer's GL objects are released only while the context is current; the device goes
    // before the context it refers to.
    if (context_ && MakeCurrent())
        backBuffer_.Release();
    device_.reset();
    if (context_)
        context_->doneCurrent();
    context_.reset();
    probeSurface_.reset();
    gl_ = nullptr;
}

} // namespace kit
