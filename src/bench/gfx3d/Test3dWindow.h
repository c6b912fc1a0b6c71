#pragma once

#include "bench/gfx3d/FpsSampler.h"
#include "bench/gfx3d/Test3dScene.h"
#include "run/TestUnits.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class RunContext;

namespace kit
{
class RenderKit;
class RenderWindow;
struct DeviceCaps;
} // namespace kit

// The window all three 3D tests share. StartTest opens a full-screen render
// window, creates the kit's device for the scene and returns; the kit renders
// from the event loop while the sampling thread adds up frame rates. The
// first tick of FinishedTimer after the sampling is done stops the test:
// average fps → score into the test's slot, the kit shut down, and the run
// carried on by a queued call. Escape on the render window stops at once
// (partial sum ÷ samples) and asks the run to stop.
//
// Without a scene, or when the scene refuses the device or fails to create
// it, no frame is drawn and the test scores 0 fps at once.
class Test3dWindow : public QWidget, public Test3dUnit
{
    Q_OBJECT

public:
    struct Settings {
        QString caption;
        QString objectName;
        int slot = 18;
        int finishedIntervalMs = 10000;
        FpsSampler::Timing sampling;

        static Settings Make(const QString& caption, const QString& objectName, int slot, FpsSampler::Timing sampling,
                             int finishedIntervalMs)
        {
            return Settings{caption, objectName, slot, finishedIntervalMs, sampling};
        }
    };

    static constexpr int kWidth = 443;
    static constexpr int kHeight = 343;

    Test3dWindow(const Settings& settings, std::unique_ptr<Test3dScene> scene);
    ~Test3dWindow() override;

    // Test3dUnit
    void ShowWindow() override;
    void StartTest(RunContext& context, std::function<void()> finished) override;

    void StopTest();
    void FinishedTimerTimer();
    void OnToggleFullscreen();

    // What a test reports: fps = ⌊sum ÷ samples⌋ (a partial sum still counts
    // as that many samples), its score for the slot and the detail "N fps".
    struct Result {
        std::int32_t fps = 0;
        std::int32_t score = 0;
        QString detail;
    };
    static Result ScoreResult(double fpsSum, int samples, int slot, bool optimizer);

    // Tests stand for other hardware with it; applied at every StartTest.
    void SetCapsAdjuster(std::function<void(kit::DeviceCaps&)> adjust) { adjustCaps_ = std::move(adjust); }

    bool Running() const { return context_ != nullptr; }
    Test3dScene* Scene() const { return scene_.get(); }
    kit::RenderKit* Kit() const { return kit_.get(); }
    const FpsSampler& Sampler() const { return sampler_; }
    QTimer& FinishedTimer() { return finishedTimer_; }
    QWidget* DisplayPanel() const { return displayPanel_; }

private:
    void EscapeReleased();
    void RenderWindowCloseRequested();

    Settings settings_;
    std::unique_ptr<Test3dScene> scene_;
    QWidget* displayPanel_ = nullptr;
    QTimer finishedTimer_;
    FpsSampler sampler_;
    std::unique_ptr<kit::RenderWindow> renderWnd_;
    std::unique_ptr<kit::RenderKit> kit_;
    std::function<void(kit::DeviceCaps&)> adjustCaps_;
    RunContext* context_ = nullptr; // set while a test runs
    std::function<void()> finished_;
};
