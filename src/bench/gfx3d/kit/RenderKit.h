#pragma once

#include "bench/gfx3d/kit/DeviceCallbacks.h"
#include "bench/gfx3d/kit/DeviceCaps.h"
#include "bench/gfx3d/kit/DeviceSettings.h"
#include "bench/gfx3d/kit/FrameRate.h"
#include "bench/gfx3d/kit/RenderTarget.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;

namespace kit
{

class RenderDevice;
class RenderWindow;

// One device's life on a render window: an OpenGL 3.3 core context, a fixed
// back buffer (RGBA8 colour + depth-stencil) that is scaled onto the window
// before every present, the scene's callbacks in their order, and the render
// loop.
//
// The loop rides on Qt's event loop: a zero-interval timer renders one frame
// (move, render, present) each time the event queue is empty, so windows,
// timers and keys keep working and nothing sleeps while rendering. There is
// no loop of its own to enter or leave.
//
// Frame statistics: frames are counted over intervals of at least one second;
// the rate of the latest interval is published through FrameRateSource(),
// which any thread may read, also after the kit is gone.
class RenderKit : public QObject
{
    Q_OBJECT

public:
    RenderKit(RenderWindow& window, DeviceCallbacks& callbacks, QObject* parent = nullptr);
    ~RenderKit() override;

    // Changes the probed capabilities before the scene sees them (tests stand
    // for other hardware with it).
    void SetCapsAdjuster(std::function<void(DeviceCaps&)> adjust) { m_adjustCaps = std::move(adjust); }

    // Makes the context, asks AcceptDevice and AdjustDeviceSettings, shows the
    // window as asked and runs DeviceCreated and DeviceReset. True when the
    // device exists and the loop renders; false when no context could be
    // made, the scene refused it or a callback failed (all undone then).
    bool CreateDevice(bool windowed, int width, int height);
    // What the last AcceptDevice call answered.
    bool DeviceAccepted() const { return m_accepted; }
    bool HasDevice() const { return m_device != nullptr; }

    // Pausing time freezes the clock the callbacks see; pausing rendering
    // stops the loop. Counts nest like the calls.
    void Pause(bool pauseTime, bool pauseRendering);
    // Between full screen and windowed: DeviceLost, the window changes, DeviceReset.
    void ToggleFullScreen();
    // Asks the window to close (its owner reacts), then DeviceLost,
    // DeviceDestroyed, and the context goes. Safe to call more than once.
    void Shutdown();

    std::shared_ptr<const FrameRate> FrameRateSource() const { return m_frameRate; }
    double Fps() const { return m_frameRate->Get(); }
    QString FrameStats() const;
    const DeviceCaps& Caps() const { return m_caps; }
    const DeviceSettings& Settings() const { return m_settings; }
    // Valid while HasDevice().
    RenderDevice* Device() const { return m_device.get(); }
    int FramesRendered() const { return m_frames; }
    RenderWindow& Window() const { return m_window; }

    // One frame now; the loop calls it.
    void RenderFrame();

signals:
    void frameRendered();

private:
    bool MakeContext(bool windowed);
    bool MakeCurrent();
    void ShowWindow(bool windowed);
    void Present();
    void DestroyContext();
    double Now() const;

    RenderWindow& m_window;
    DeviceCallbacks& m_callbacks;
    std::function<void(DeviceCaps&)> m_adjustCaps;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_probeSurface;
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    DeviceCaps m_caps;
    DeviceSettings m_settings;
    RenderTarget m_backBuffer;
    std::unique_ptr<RenderDevice> m_device;
    bool m_accepted = false;
    bool m_createCalled = false; // DeviceDestroyed is owed
    bool m_resetCalled = false;  // DeviceLost is owed
    bool m_created = false;      // DeviceCreated succeeded: resets may follow
    bool m_ready = false;        // created and reset: frames are drawn
    bool m_shuttingDown = false;

    QTimer m_loop;
    QElapsedTimer m_clock;
    int m_pauseTime = 0;
    int m_pauseRendering = 0;
    double m_pausedAt = 0.0;
    double m_pausedTotal = 0.0;
    double m_lastFrameTime = 0.0;
    int m_frames = 0;

    std::shared_ptr<FrameRate> m_frameRate = std::make_shared<FrameRate>();
    double m_intervalStart = 0.0;
    int m_intervalFrames = 0;
    QString m_statsSuffix;
};

} // namespace kit
