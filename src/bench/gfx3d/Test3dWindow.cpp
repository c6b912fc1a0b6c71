#include "bench/gfx3d/Test3dWindow.h"

#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "run/RunContext.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

Test3dWindow::Test3dWindow(const Settings& settings, std::unique_ptr<Test3dScene> scene)
    : QWidget(nullptr, Qt::Window), settings_(settings), scene_(std::move(scene))
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);
    resize(kWidth, kHeight);
    displayPanel_ = new QWidget(this);
    displayPanel_->setObjectName(QStringLiteral("DisplayPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(displayPanel_);
    finishedTimer_.setObjectName(QStringLiteral("FinishedTimer"));
    finishedTimer_.setInterval(settings.finishedIntervalMs);
    connect(&finishedTimer_, &QTimer::timeout, this, &Test3dWindow::FinishedTimerTimer);
    // Ticks from creation on; a tick acts only once sampling is done.
    finishedTimer_.start();
}

Test3dWindow::~Test3dWindow()
{
    sampler_.Stop();
    if (kit_)
        kit_->Shutdown();
    kit_.reset();
    renderWnd_.reset();
}

void Test3dWindow::ShowWindow()
{
    show();
    raise();
}

void Test3dWindow::StartTest(RunContext& context, std::function<void()> finished)
{
    if (context_)
        return;
    context_ = &context;
    finished_ = std::move(finished);

    renderWnd_ = std::make_unique<kit::RenderWindow>(windowHandle());
    connect(renderWnd_.get(), &kit::RenderWindow::escapeReleased, this, &Test3dWindow::EscapeReleased);
    connect(renderWnd_.get(), &kit::RenderWindow::closeRequested, this, &Test3dWindow::RenderWindowCloseRequested);
    if (!scene_) {
        StopTest();
        return;
    }
    kit_ = std::make_unique<kit::RenderKit>(*renderWnd_, *scene_);
    if (adjustCaps_)
        kit_->SetCapsAdjuster(adjustCaps_);
    scene_->InitScene();
    finishedTimer_.start();
    scene_->StartSampling();
    Test3dScene* scene = scene_.get();
    sampler_.Start(
        kit_->FrameRateSource(), [scene](int index) { scene->BeforeSample(index); }, settings_.sampling);
    if (!kit_->CreateDevice(false, 1024, 768))
        StopTest();
}

void Test3dWindow::FinishedTimerTimer()
{
    if (context_ && sampler_.SamplingDone()) {
        finishedTimer_.stop();
        StopTest();
    }
}

void Test3dWindow::OnToggleFullscreen()
{
    if (kit_)
        kit_->ToggleFullScreen();
}

void Test3dWindow::EscapeReleased()
{
    if (!context_)
        return;
    context_->RequestStop();
    StopTest();
}

void Test3dWindow::RenderWindowCloseRequested()
{
    OnToggleFullscreen();
    close(); // the test window hides; the test goes on until its timer ends it
}

Test3dWindow::Result Test3dWindow::ScoreResult(double fpsSum, int samples, int slot, bool optimizer)
{
    Result r;
    r.fps = samples > 0 ? static_cast<std::int32_t>(std::floor(fpsSum / samples)) : 0;
    const auto index = static_cast<std::size_t>(slot);
    r.score =
        ScoreRules::RateScore(r.fps, ScoreTable::kScoreScales[index], ScoreTable::kScoreReferences[index], optimizer);
    // The measured rate, before any improvement by the score rule.
    r.detail = QString::number(r.fps) + QStringLiteral(" fps");
    return r;
}

void Test3dWindow::StopTest()
{
    if (!context_)
        return;
    RunContext& context = *context_;
    finishedTimer_.stop();
    // The sampler first: afterwards nothing reads the sum or the kit's rate.
    sampler_.Stop();
    const Result result =
        ScoreResult(sampler_.FpsSum(), settings_.sampling.samples, settings_.slot, context.OptimizerFlag());
    context.ReportResult(settings_.slot, result.score, result.detail, result.fps);

    // The kit closes the render window (which hides this window) while its
    // device still exists, then releases the scene's device objects.
    if (kit_)
        kit_->Shutdown();
    else if (renderWnd_ && renderWnd_->handle())
        renderWnd_->close();
    // A refused device never made the render window whose closing hides this
    // one: the test window goes in any case.
    close();
    if (scene_ && kit_)
        scene_->CleanupScene();
    // This may run inside one of the render window's own events: it goes later.
    if (kit_)
        kit_.release()->deleteLater();
    if (renderWnd_)
        renderWnd_.release()->deleteLater();
    context_ = nullptr;
    // The next test (or the end of the run) starts from the event loop, never
    // from inside this call.
    std::function<void()> finished = std::move(finished_);
    finished_ = nullptr;
    QTimer::singleShot(0, this, [finished] {
        if (finished)
            finished();
    });
}
