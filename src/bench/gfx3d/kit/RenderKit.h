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
    void SetCapsAdjuster(std::function<void(DeviceCaps&)> adjust) { adjustCaps_ = std::move(adjust); }

    // Makes the context, asks AcceptDevice and AdjustDeviceSettings, shows the
    // window as asked and runs DeviceCreated and DeviceReset. True when the
    // device exists and the loop renders; false when no context could be
    // made, the scene refused it or a callback failed (all undone then).
    bool CreateDevice(bool windowed, int width, int height);
    // What the last AcceptDevice call answered.
    bool DeviceAccepted() const { return accepted_; }
    bool HasDevice() const { return device_ != nullptr; }

    // Pausing time freezes the clock the callbacks see; pausing rendering
    // stops the loop. Counts nest like the calls.
    void Pause(bool pauseTime, bool pauseRendering);
    // Between full screen and windowed: DeviceLost, the window changes, DeviceReset.
    void ToggleFullScreen();
    // Asks the window to close (its owner reacts), then DeviceLost,
    // DeviceDestroyed, and the context goes. Safe to call more than once.
    void Shutdown();

    std::shared_ptr<const FrameRate> FrameRateSource() const { return frameRate_; }
    double Fps() const { return frameRate_->Get(); }
    QString FrameStats() const;
    const DeviceCaps& Caps() const { return caps_; }
    const DeviceSettings& Settings() const { return settings_; }
    // Valid while HasDevice().
    RenderDevice* Device() const { return device_.get(); }
    int FramesRendered() const { return frames_; }
    RenderWindow& Window() const { return window_; }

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

    RenderWindow& window_;
    DeviceCallbacks& callbacks_;
    std::function<void(DeviceCaps&)> adjustCaps_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> probeSurface_;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    DeviceCaps caps_;
    DeviceSettings settings_;
    RenderTarget backBuffer_;
    std::unique_ptr<RenderDevice> device_;
    bool accepted_ = false;
    bool createCalled_ = false; // DeviceDestroyed is owed
    bool resetCalled_ = false;  // DeviceLost is owed
    bool created_ = false;      // DeviceCreated succeeded: resets may follow
    bool ready_ = false;        // created and reset: frames are drawn
    bool shuttingDown_ = false;

    QTimer loop_;
    QElapsedTimer clock_;
    int pauseTime_ = 0;
    int pauseRendering_ = 0;
    double pausedAt_ = 0.0;
    double pausedTotal_ = 0.0;
    double lastFrameTime_ = 0.0;
    int frames_ = 0;

    std::shared_ptr<FrameRate> frameRate_ = std::make_shared<FrameRate>();
    double intervalStart_ = 0.0;
    int intervalFrames_ = 0;
    QString statsSuffix_;
};

} // namespace kit
