/*
 * Drives one run as a chain of stage methods on the GUI thread. The start click prepares the data
 * files and resets state, then the CPU, RAM, disk, 2D and 3D stages each call the next, and the
 * chain ends in EndTests. The CPU, RAM and 2D work runs inside the call. The disk stage returns to
 * the event loop and resumes from the one-second hddCheck_ timer. The 3D tests continue through a
 * callback handed to each unit. Steps that can throw RunError run under Guard, which turns the
 * error into AbortRun. The object is also the tests' RunContext, recording every reported score in
 * table_ and results_.
 */
#include "run/RunSequencer.h"

#include "common/DataFolder.h"
#include "common/WholeWrite.h"
#include "run/ResultSlots.h"
#include "run/RunError.h"
#include "run/RunView.h"
#include "run/WorkerBatch.h"
#include "run/WorkerHandles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>

#include <limits>

namespace {

// Stage numbers passed to ZmienKarte, ShowProgress and SetProgress. stage_ holds the current one,
// so a test's SetProgress reaches the right bar.
constexpr int kStageInfo = 1;
constexpr int kStageCpu = 2;
constexpr int kStageRam = 3;
constexpr int kStageHdd = 4;
constexpr int kStage2d = 5;
constexpr int kStage3d = 6;
constexpr int kStageResults = 7;

// The normal picture is set again at each start, so a run after a stopped one does not keep the
// pressed picture.
constexpr int kStopPicture = 78;
constexpr int kStopPressedPicture = 80;

} // namespace

RunSequencer::RunSequencer(RunView& view, TestUnits units, QObject* parent)
    : QObject(parent), view_(view), units_(std::move(units))
{
    // The timer is started only by HddStartTests. It is stopped by HddCheckTimer, AbortRun and
    // EndTests.
    hddCheck_.setInterval(1000);
    connect(&hddCheck_, &QTimer::timeout, this, &RunSequencer::HddCheckTimer);
}

// Only RunError is caught; other exceptions reach the caller. A false result tells the caller the
// run has already ended, so it must return instead of going on to the next stage.
bool RunSequencer::Guard(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const RunError& error) {
        AbortRun(error.Message());
        return false;
    }
}

void RunSequencer::AbortRun(const QString& message)
{
    // The error is shown, then the run ends as if stopped, so the window is
    // usable again instead of staying locked until it is closed.
    hddCheck_.stop();
    view_.ShowError(message);
    // Set before EndTests, so EndTests takes the stopped branch and EndedComplete reports false.
    stopRequested_ = true;
    EndTests();
}

void RunSequencer::PrepareDataFiles()
{
    // Any RunError thrown here is caught by RozpocznijTestyBtnClick before anything has been
    // reset, so the previous run's results stay shown.
    const DataFolder folder = DataFolder::ForProgram(programFolder_);
    QString reason;
    if (!folder.MakeFolders(folder.Path(QStringLiteral("hdd/")), &reason))
        throw RunError(reason);
    // A run that was stopped or killed leaves its files behind; they go
    // before this run writes anything.
    if (units_.removeTemporaryData)
        units_.removeTemporaryData();
    // Without a picture source no logo files are written, but the folders exist and old temporary
    // data is already gone.
    if (!testPicture_)
        return;
    // One encoding serves all eight files: each is a standard PNG of the picture.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(testPicture_()))
        throw RunError(QStringLiteral("Cannot encode the test picture. %1").arg(writer.errorString()));
    // Files are replaced in turn. The first failure throws and leaves the earlier ones written.
    for (int n = 0; n < 8; ++n) {
        const QString path = folder.Path(QStringLiteral("logo%1.png").arg(n));
        if (!folder.Replace(
                path,
                [&png](QFile& file) {
                    // The && means a failed write skips the flush, and Replace then reports the
                    // failure through reason.
                    return WholeWrite::Write(file, png.constData(), png.size()) && WholeWrite::Flush(file);
                },
                &reason))
            throw RunError(reason);
    }
}

bool RunSequencer::RozpocznijTestyBtnClick()
{
    // A second click during a run is refused, so runs never nest.
    if (running_)
        return false;
    try {
        // Found at the disk stage it would cost the minutes of the tests before.
        if (const QString problem = units_.disk && GroupSelected(3) ? units_.disk->StoreProblem() : QString();
            !problem.isEmpty())
            throw RunError(problem + QStringLiteral("\n\nTest dysku zapisuje tam swoje wyniki, więc testy nie "
                                                    "zostały rozpoczęte."));
        PrepareDataFiles();
    } catch (const RunError& error) {
        view_.ShowError(error.Message());
        return false;
    }
    // Asked only after the data files are prepared, so declining returns false with the files
    // already written.
    if (!view_.AskStartConfirmation())
        return false;

    // Set before anything else of the run. EndTests uses it to act once per run.
    running_ = true;
    for (int group = 1; group <= 5; ++group)
        view_.WyczyscWyniki(group);
    table_.Reset();
    // Cleared so that Results and RunSummary describe this run alone.
    results_.clear();
    endedComplete_ = false;

    view_.SetTopSelection(1);
    view_.ZmienKarte(kStageInfo);
    view_.SetMainSelection(1);
    view_.ShowPage(1);
    view_.ZmienKarte(kStageCpu);
    stage_ = kStageCpu;

    view_.SetArrowCursor();
    view_.ZablokujMenuGlowne();
    view_.ClearResultsUploaded();
    // Cleared here, so a stop left over from the previous run does not end this one at once.
    stopRequested_ = false;
    view_.ShowCancelling(false);
    view_.SetStopButtonPicture(kStopPicture);
    view_.ShowStopButton(true);
    view_.HideUploadNote();
    view_.WyczyscMenuGorne();
    // The call runs synchronously until the chain reaches something that waits: the disk timer, a
    // 3D window's callback, or EndTests.
    CpuStartTests();
    return true;
}

void RunSequencer::CpuStartTests()
{
    stage_ = kStageCpu;
    view_.ShowProgress(kStageCpu, true);
    for (const CpuTestDefinition& test : units_.cpuTests) {
        // Checked before each test. With group 1 off no test runs, but ComputeCpu and the
        // following stages still run.
        if (stopRequested_ || !GroupSelected(1))
            break;
        // When Guard returns false the run has already ended, so the stage stops here instead of
        // calling RamStartTests.
        if (!Guard([&] { WorkerBatch::Run(test, *this); }))
            return;
    }
    table_.ComputeCpu();
    view_.ShowProgress(kStageCpu, false);
    view_.ZmienKarte(kStageRam);
    RamStartTests();
}

void RunSequencer::RamStartTests()
{
    stage_ = kStageRam;
    view_.ShowProgress(kStageRam, true);
    // Called even when the RAM test is skipped or a stop is pending.
    WorkerHandles::StopAllWorkers();
    if (!stopRequested_ && units_.ram && GroupSelected(2)) {
        if (!Guard([&] { units_.ram->Run(*this); }))
            return;
    }
    table_.ComputeRam();
    view_.ShowProgress(kStageRam, false);
    view_.ZmienKarte(kStageHdd);
    HddStartTests();
}

void RunSequencer::HddStartTests()
{
    stage_ = kStageHdd;
    // A stop made during the CPU or RAM stage ends the run here, skipping the disk, 2D and 3D
    // stages.
    if (stopRequested_) {
        EndTests();
        return;
    }
    // Group 3 off: the stage finishes at once, without the timer.
    if (!GroupSelected(3)) {
        FinishDiskStage();
        return;
    }
    // Without a disk unit the timer still starts; its first tick finds nothing running and
    // finishes the stage a second later.
    if (units_.disk) {
        ShowResultSlot(14);
        ShowResultSlot(15);
        ShowResultSlot(ResultSlots::kSeek);
        view_.SetHddInfo(QStringLiteral("Testowany dysk: ") + (units_.diskModel ? units_.diskModel() : QString()));
        units_.disk->Start();
    }
    // Back to the event loop; the timer takes over from here.
    hddCheck_.start();
}

void RunSequencer::HddCheckTimer()
{
    // Still running: wait for the next tick.
    if (units_.disk && units_.disk->IsRunning())
        return;
    hddCheck_.stop();
    // After a stop the disk results are not read. FinishDiskStage and the later stages still run,
    // and they see the stop.
    if (!stopRequested_ && units_.disk) {
        try {
            units_.disk->ReadResults(*this);
        } catch (const RunError& error) {
            // Without its disk results the run cannot be complete; its data
            // files go all the same.
            if (units_.removeTemporaryData)
                units_.removeTemporaryData();
            // AbortRun ends the run, so FinishDiskStage is not reached.
            AbortRun(error.Message());
            return;
        }
    }
    FinishDiskStage();
}

void RunSequencer::FinishDiskStage()
{
    // The run's data files go here whether the disk was tested or not.
    if (units_.removeTemporaryData)
        units_.removeTemporaryData();
    // Computed even when the disk was not tested, from whatever entries 14, 15 and the seek entry
    // hold.
    table_.ComputeDisk();
    view_.ZmienKarte(kStage2d);
    GpuStartTests();
}

void RunSequencer::GpuStartTests()
{
    stage_ = kStage2d;
    if (!stopRequested_)
        gfx2dTest();
    // gfx2dTest drops Guard's result, so running_ is the only sign that an error ended the run
    // inside it.
    if (!running_)
        return; // an error inside the first test has ended the run
    if (!stopRequested_)
        gfx2d2Test();
    if (!running_)
        return;
    table_.Compute2d();
    // The first 2D window stays shown after its test and is hidden only here, after the second
    // test.
    if (units_.test2d[0])
        units_.test2d[0]->HideWindow();
    view_.ZmienKarte(kStage3d);
    GpuStart2Tests();
}

void RunSequencer::gfx2dTest()
{
    Test2dUnit* unit = units_.test2d[0];
    if (!unit || !GroupSelected(4))
        return;
    ShowResultSlot(16);
    // The slot is shown even when a stop is pending; only the test itself is skipped.
    if (stopRequested_)
        return;
    unit->ShowWindow();
    Guard([&] { unit->StartTest(*this); });
}

void RunSequencer::gfx2d2Test()
{
    Test2dUnit* unit = units_.test2d[1];
    if (!unit || !GroupSelected(4))
        return;
    ShowResultSlot(17);
    if (stopRequested_)
        return;
    unit->ShowWindow();
    // The window is hidden only when the test returned without a RunError.
    if (Guard([&] { unit->StartTest(*this); }))
        unit->HideWindow();
}

void RunSequencer::GpuStart2Tests()
{
    stage_ = kStage3d;
    if (stopRequested_)
        EndTests();
    else
        gfx3dTest();
}

// Each 3D unit gets next and calls it when its test is done. Index 0 uses slot 18 and its next
// starts index 1 (slot 19). Index 2 (slot 20) is last, so its next ends the run.
void RunSequencer::Start3d(int index)
{
    Test3dUnit* unit = units_.test3d[index];
    const int slot = 18 + index;
    // this and index are captured by value, because the unit calls this after Start3d has
    // returned.
    auto next = [this, index] {
        if (stopRequested_ || index == 2)
            EndTests();
        else
            Start3d(index + 1);
    };
    if (!unit || !GroupSelected(5)) {
        // Not built or not chosen: pass straight on.
        next();
        return;
    }
    ShowResultSlot(slot);
    if (stopRequested_) {
        EndTests();
        return;
    }
    unit->ShowWindow();
    // If StartTest throws, Guard ends the run and next is never called for this index.
    Guard([&] { unit->StartTest(*this, next); });
}

void RunSequencer::gfx3dTest() { Start3d(0); }
void RunSequencer::gfx3d2Test() { Start3d(1); }
void RunSequencer::gfx3d3Test() { Start3d(2); }

void RunSequencer::EndTests()
{
    // Makes repeated calls harmless; AbortRun and the stop checks can both reach EndTests.
    if (!running_)
        return;
    running_ = false;
    hddCheck_.stop();
    if (stopRequested_) {
        view_.ShowCancelling(false);
        view_.ShowStopButton(false);
        view_.WyczyscMenuGlowne();
        view_.OdblokujMenuGlowne();
        view_.SetTopSelection(1);
        view_.ZmienKarte(kStageInfo);
        stage_ = kStageInfo;
        view_.EnableInfoTimer();
        view_.RunEnded(false, table_.Score3d());
    } else {
        view_.ZmienKarte(kStageResults);
        stage_ = kStageResults;
        view_.SetTopSelection(7);
        view_.OdswiezKarte0();
        view_.ShowCancelling(false);
        view_.ShowStopButton(false);
        // The 3D score has no stored entry. It is computed once here and used for both FillResults
        // and RunEnded.
        const std::int32_t score3d = table_.Score3d();
        view_.FillResults(table_.Scores[ScoreTable::kCpuComponent], table_.Scores[ScoreTable::kRamComponent],
                          table_.Scores[ScoreTable::kDiskComponent], table_.Scores[ScoreTable::k2dComponent],
                          score3d, table_.Overall());
        view_.OdblokujMenuGlowne();
        view_.RunEnded(true, score3d);
    }
    // False after a stop and after an error, because AbortRun also sets stopRequested_.
    endedComplete_ = !stopRequested_;
    emit runFinished(endedComplete_);
}

// Does not end the run itself; the next test or stage boundary sees the flag. Stopping the disk
// unit lets the timer find it no longer running.
void RunSequencer::StopBtnClick()
{
    view_.SetStopButtonPicture(kStopPressedPicture);
    if (units_.disk)
        units_.disk->Stop();
    stopRequested_ = true;
    view_.ShowCancelling(true);
}

void RunSequencer::ShowResultSlot(int slot)
{
    view_.ShowResultSlot(slot);
    emit slotStarted(slot);
}

void RunSequencer::ReportResult(int slot, std::int32_t score, const QString& detail, double value)
{
    // A slot outside Scores is ignored and is not recorded in results_ either.
    if (slot < 0 || slot >= ScoreTable::kScoreCount)
        return;
    table_.Scores[slot] = score;
    results_.push_back({slot, score, detail, value});
    view_.ShowSlotResult(slot, score, detail);
}

void RunSequencer::ReportFailure(int slot, const QString& reason)
{
    if (slot < 0 || slot >= ScoreTable::kScoreCount)
        return;
    table_.Scores[slot] = 0;
    // The entry is zeroed, so the component averages count a failed test as 0. The result is
    // recorded with a NaN value and failed set.
    results_.push_back({slot, 0, reason, std::numeric_limits<double>::quiet_NaN(), true});
    view_.ShowSlotFailure(slot, reason);
}

void RunSequencer::SetProgress(int value)
{
    // stage_ selects the bar, so a call made during the RAM test goes to stage 3.
    view_.SetProgress(stage_, value);
}

void RunSequencer::ProcessEvents()
{
    view_.ProcessEvents();
    // Worker appends to memo1_ are served on each call. This works because memo1_ was constructed
    // with the sequencer on the serving thread.
    memo1_.ServePending();
}

void RunSequencer::ShowMessage(const QString& text)
{
    view_.ShowError(text);
}
