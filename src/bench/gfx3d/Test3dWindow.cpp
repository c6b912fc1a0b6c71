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
    : QWidget(nullptr, Qt::Window), m_settings(settings), m_scene(std::move(scene))
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);
    resize(kWidth, kHeight);
    m_displayPanel = new QWidget(this);
    m_displayPanel->setObjectName(QStringLiteral("DisplayPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_displayPanel);
    m_finishedTimer.setObjectName(QStringLiteral("FinishedTimer"));
    m_finishedTimer.setInterval(settings.finishedIntervalMs);
    connect(&m_finishedTimer, &QTimer::timeout, this, &Test3dWindow::FinishedTimerTimer);
    // Ticks from creation on; a tick acts only once sampling is done.
    m_finishedTimer.start();
}

Test3dWindow::~Test3dWindow()
{
    m_sampler.Stop();
    if (m_kit)
        m_kit->Shutdown();
    m_kit.reset();
    m_renderWnd.reset();
}

void Test3dWindow::ShowWindow()
{
    show();
    raise();
}

void Test3dWindow::StartTest(RunContext& context, std::function<void()> finished)
{
    if (m_context)
        return;
    m_context = &context;
    m_finished = std::move(finished);

    m_renderWnd = std::make_unique<kit::RenderWindow>(windowHandle());
    connect(m_renderWnd.get(), &kit::RenderWindow::escapeReleased, this, &Test3dWindow::EscapeReleased);
    connect(m_renderWnd.get(), &kit::RenderWindow::closeRequested, this, &Test3dWindow::RenderWindowCloseRequested);
    if (!m_scene) {
        StopTest();
        return;
    }
    m_kit = std::make_unique<kit::RenderKit>(*m_renderWnd, *m_scene);
    if (m_adjustCaps)
        m_kit->SetCapsAdjuster(m_adjustCaps);
    m_scene->InitScene();
    m_finishedTimer.start();
    m_scene->StartSampling();
    Test3dScene* scene = m_scene.get();
    m_sampler.Start(
        m_kit->FrameRateSource(), [scene](int index) { scene->BeforeSample(index); }, m_settings.sampling);
    if (!m_kit->CreateDevice(false, 1024, 768))
        StopTest();
}

void Test3dWindow::FinishedTimerTimer()
{
    if (m_context && m_sampler.SamplingDone()) {
        m_finishedTimer.stop();
        StopTest();
    }
}

void Test3dWindow::OnToggleFullscreen()
{
    if (m_kit)
        m_kit->ToggleFullScreen();
}

void Test3dWindow::EscapeReleased()
{
    if (!m_context)
        return;
    m_context->RequestStop();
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
        ScoreRules::RateScore(r.fps, ScoreTable::ScoreScales[index], ScoreTable::ScoreReferences[index], optimizer);
    // The measured rate, before any improvement by the score rule.
    r.detail = QString::number(r.fps) + QStringLiteral(" fps");
    return r;
}

void Test3dWindow::StopTest()
{
    if (!m_context)
        return;
    RunContext& context = *m_context;
    m_finishedTimer.stop();
    // The sampler first: afterwards nothing reads the sum or the kit's rate.
    m_sampler.Stop();
    const Result result =
        ScoreResult(m_sampler.FpsSum(), m_settings.sampling.samples, m_settings.slot, context.OptimizerFlag());
    context.ReportResult(m_settings.slot, result.score, result.detail, result.fps);

    // The kit closes the render window (which hides this window) while its
    // device still exists, then releases the scene's device objects.
    if (m_kit)
        m_kit->Shutdown();
    else if (m_renderWnd && m_renderWnd->handle())
        m_renderWnd->close();
    // A refused device never made the render window whose closing hides this
    // one: the test window goes in any case.
    close();
    if (m_scene && m_kit)
        m_scene->CleanupScene();
    // This may run inside one of the render window's own events: it goes later.
    if (m_kit)
        m_kit.release()->deleteLater();
    if (m_renderWnd)
        m_renderWnd.release()->deleteLater();
    m_context = nullptr;
    // The next test (or the end of the run) starts from the event loop, never
    // from inside this call.
    std::function<void()> finished = std::move(m_finished);
    m_finished = nullptr;
    QTimer::singleShot(0, this, [finished] {
        if (finished)
            finished();
    });
}
