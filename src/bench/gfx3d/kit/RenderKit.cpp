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
    : QObject(parent), m_window(window), m_callbacks(callbacks)
{
    m_loop.setInterval(0);
    m_loop.setTimerType(Qt::PreciseTimer);
    connect(&m_loop, &QTimer::timeout, this, &RenderKit::RenderFrame);
    m_clock.start();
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
    const bool clipControl =
        context->hasExtension(QByteArrayLiteral("GL_ARB_clip_control")) || got.version() >= qMakePair(4, 5);
    m_context = std::move(context);
    m_probeSurface = std::move(probe);
    m_gl = gl;
    m_caps = DeviceCaps::Probe(*gl, clipControl && m_context->getProcAddress("glClipControl") != nullptr);
    if (m_adjustCaps)
        m_adjustCaps(m_caps);
    m_settings = DeviceSettings{};
    m_settings.windowed = windowed;
    return true;
}

bool RenderKit::CreateDevice(bool windowed, int width, int height)
{
    // A kit makes one device; the next test starts from a fresh kit.
    if (m_context || m_shuttingDown)
        return false;
    m_accepted = false;
    if (!MakeContext(windowed))
        return false;
    m_settings.width = width;
    m_settings.height = height;
    m_accepted = m_callbacks.AcceptDevice(m_caps, windowed);
    if (!m_accepted || !m_callbacks.AdjustDeviceSettings(m_settings, m_caps) ||
        !m_caps.Supports(m_settings.depthStencil)) {
        DestroyContext();
        return false;
    }

    // Vertical sync is a property of the window surface: set before it exists.
    m_window.setFormat(ContextFormat(m_settings.presentInterval));
    m_window.create();
    if (!MakeCurrent() || !m_backBuffer.Create(*m_gl, m_settings.width, m_settings.height, RenderTarget::Colour::Rgba8,
                                               true, m_settings.depthStencil)) {
        DestroyContext();
        return false;
    }
    m_device = std::make_unique<RenderDevice>(*m_gl, m_caps, m_settings, m_backBuffer);
    if (m_caps.clipControl) {
        auto clipControl = reinterpret_cast<ClipControlFn>(m_context->getProcAddress("glClipControl"));
        clipControl(kLowerLeft, kZeroToOne);
    }
    m_device->ApplyDefaultState();
    m_statsSuffix = QStringLiteral("(%1x%2), %3, RGBA8 (%4), %5")
                        .arg(m_settings.width)
                        .arg(m_settings.height)
                        .arg(m_settings.presentInterval == 0 ? QStringLiteral("vsync off") : QStringLiteral("vsync on"))
                        .arg(QString::fromLatin1(DepthStencilName(m_settings.depthStencil)))
                        .arg(m_caps.renderer);
    m_device->SetFrameStats(FrameStats());

    ShowWindow(m_settings.windowed);
    MakeCurrent();
    m_createCalled = true;
    bool ok = m_callbacks.DeviceCreated(*m_device, m_device->BackBuffer());
    m_created = ok;
    if (ok) {
        m_resetCalled = true;
        ok = m_callbacks.DeviceReset(*m_device, m_device->BackBuffer());
    }
    m_ready = ok;
    if (!m_ready) {
        Shutdown();
        return false;
    }
    m_device->ApplyDefaultState();
    m_frames = 0;
    m_intervalFrames = 0;
    m_intervalStart = m_clock.nsecsElapsed() / 1e9;
    m_lastFrameTime = Now();
    m_loop.setInterval(0);
    m_loop.start();
    return true;
}

void RenderKit::ShowWindow(bool windowed)
{
    if (windowed)
        m_window.ShowWindowed(m_settings.width, m_settings.height);
    else
        m_window.ShowFullScreen();
}

bool RenderKit::MakeCurrent()
{
    if (!m_context)
        return false;
    if (m_window.handle())
        return m_context->makeCurrent(&m_window);
    return m_probeSurface && m_context->makeCurrent(m_probeSurface.get());
}

double RenderKit::Now() const
{
    const double wall = m_clock.nsecsElapsed() / 1e9;
    return (m_pauseTime > 0 ? m_pausedAt : wall) - m_pausedTotal;
}

void RenderKit::Pause(bool pauseTime, bool pauseRendering)
{
    const double wall = m_clock.nsecsElapsed() / 1e9;
    if (pauseTime) {
        if (m_pauseTime++ == 0)
            m_pausedAt = wall;
    } else if (m_pauseTime > 0) {
        if (--m_pauseTime == 0)
            m_pausedTotal += wall - m_pausedAt;
    }
    if (pauseRendering)
        ++m_pauseRendering;
    else if (m_pauseRendering > 0)
        --m_pauseRendering;
}

void RenderKit::RenderFrame()
{
    if (!m_device || !m_ready || m_pauseRendering > 0)
        return;
    // Nothing to show on: look again a little later instead of spinning.
    if (!m_window.isExposed()) {
        m_loop.setInterval(kHiddenPollMs);
        return;
    }
    m_loop.setInterval(0);
    if (!MakeCurrent())
        return;
    const double now = Now();
    const auto elapsed = static_cast<float>(now - m_lastFrameTime);
    m_lastFrameTime = now;
    m_device->SetRenderTarget(nullptr);
    m_callbacks.FrameMove(*m_device, now, elapsed);
    m_callbacks.FrameRender(*m_device, now, elapsed);
    Present();
    ++m_frames;

    ++m_intervalFrames;
    const double wall = m_clock.nsecsElapsed() / 1e9;
    if (wall - m_intervalStart >= kStatsInterval) {
        m_frameRate->Set(m_intervalFrames / (wall - m_intervalStart));
        m_intervalStart = wall;
        m_intervalFrames = 0;
        m_device->SetFrameStats(FrameStats());
    }
    emit frameRendered();
}

void RenderKit::Present()
{
    const qreal ratio = m_window.devicePixelRatio();
    const int w = qRound(m_window.width() * ratio);
    const int h = qRound(m_window.height() * ratio);
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backBuffer.Framebuffer());
    m_gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_context->defaultFramebufferObject());
    m_gl->glDisable(GL_SCISSOR_TEST);
    m_gl->glBlitFramebuffer(0, 0, m_backBuffer.Width(), m_backBuffer.Height(), 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                            GL_LINEAR);
    m_context->swapBuffers(&m_window);
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_backBuffer.Framebuffer());
}

QString RenderKit::FrameStats() const
{
    return QStringLiteral("%1 fps %2").arg(m_frameRate->Get(), 0, 'f', 2).arg(m_statsSuffix);
}

void RenderKit::ToggleFullScreen()
{
    if (!m_device || !m_created || !MakeCurrent())
        return;
    if (m_resetCalled)
        m_callbacks.DeviceLost();
    m_resetCalled = false;
    m_ready = false;
    m_settings.windowed = !m_settings.windowed;
    ShowWindow(m_settings.windowed);
    if (!MakeCurrent())
        return;
    m_device->SetRenderTarget(nullptr);
    m_resetCalled = true;
    m_ready = m_callbacks.DeviceReset(*m_device, m_device->BackBuffer());
    if (m_ready)
        m_device->ApplyDefaultState();
}

void RenderKit::Shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    m_loop.stop();
    // The window's owner hears of the close while the device still exists.
    if (m_window.handle())
        m_window.close();
    if (m_device && MakeCurrent()) {
        // Also after a failed call: the scene releases what it made.
        if (m_resetCalled)
            m_callbacks.DeviceLost();
        if (m_createCalled)
            m_callbacks.DeviceDestroyed();
    }
    m_resetCalled = m_createCalled = m_created = m_ready = false;
    DestroyContext();
}

void RenderKit::DestroyContext()
{
    if (m_context && MakeCurrent())
        m_backBuffer.Release();
    m_device.reset();
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
    m_probeSurface.reset();
    m_gl = nullptr;
}

} // namespace kit
