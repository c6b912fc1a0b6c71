#pragma once

#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/ScoreTable.h"
#include "run/TestUnits.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class RunView;

// The spine of a run: one click runs every test once, in a fixed order, stage
// after stage, on the GUI thread. Each stage calls the next; waiting is done by
// processing events (CPU, RAM, 2D), by a one-second timer (the disk program)
// or by the 3D windows calling back. A stop request is honoured at the next
// test or stage boundary, and every run reaches EndTests exactly once.
class RunSequencer : public QObject, public RunContext
{
    Q_OBJECT

public:
    RunSequencer(RunView& view, TestUnits units, QObject* parent = nullptr);

    // The tests are plugged in after the windows exist.
    void SetUnits(TestUnits units) { units_ = std::move(units); }
    const TestUnits& Units() const { return units_; }
    // The folder that holds the data folder (with a trailing '/').
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    // The test picture written as data/logo0..7.png at each run start.
    void SetTestPicture(std::function<QImage()> picture) { testPicture_ = std::move(picture); }
    void SetOptimizerFlag(bool flag) { optimizerFlag_ = flag; }
    // The groups (1..5 of ResultSlots) a run goes through, bit (group - 1)
    // each; the others pass straight on. All of them unless told otherwise.
    static constexpr unsigned kAllGroups = 0x1F;
    void SelectGroups(unsigned groups) { groups_ = groups & kAllGroups; }
    bool GroupSelected(int group) const { return group >= 1 && group <= 5 && (groups_ >> (group - 1) & 1u) != 0; }
    bool FullRun() const { return groups_ == kAllGroups; }
    unsigned Groups() const { return groups_; }

    // One result the current (or last) run reported, in report order.
    struct SlotResult {
        int slot;
        std::int32_t score;
        QString detail;
        double value; // in the slot's unit; NaN when not measured
        bool failed = false; // the test failed: no score, detail says why
    };
    const std::vector<SlotResult>& Results() const { return results_; }

    ScoreTable& Table() { return table_; }
    const ScoreTable& Table() const { return table_; }
    LineBuffer& Memo1() { return memo1_; }
    bool Running() const { return running_; }
    // Whether the last run ended complete (false after a stop or an error).
    bool EndedComplete() const { return endedComplete_; }

    // Start button: data files, confirmation, reset, CPU stage. False when the
    // run did not start (declined, or the logo files could not be written).
    bool RozpocznijTestyBtnClick();
    void StopBtnClick();

    void CpuStartTests();
    void RamStartTests();
    void HddStartTests();
    void HddCheckTimer();
    void GpuStartTests();
    void GpuStart2Tests();
    void gfx2dTest();
    void gfx2d2Test();
    void gfx3dTest();
    void gfx3d2Test();
    void gfx3d3Test();
    void EndTests();

    // RunContext
    bool StopRequested() const override { return stopRequested_; }
    void RequestStop() override { stopRequested_ = true; }
    bool OptimizerFlag() const override { return optimizerFlag_; }
    void ShowResultSlot(int slot) override;
    void ReportResult(int slot, std::int32_t score, const QString& detail, double value) override;
    void ReportFailure(int slot, const QString& reason) override;
    void SetProgress(int value) override;
    void ProcessEvents() override;
    void ShowMessage(const QString& text) override;

signals:
    void runFinished(bool complete);
    // A slot's test begins (its controls are shown).
    void slotStarted(int slot);

private:
    void PrepareDataFiles();
    void FinishDiskStage();
    void Start3d(int index);
    // Runs one step; a RunError ends the run in its stopped form after its message.
    bool Guard(const std::function<void()>& step);
    void AbortRun(const QString& message);

    RunView& view_;
    TestUnits units_;
    ScoreTable table_;
    LineBuffer memo1_;
    QTimer hddCheck_;
    QString programFolder_;
    std::function<QImage()> testPicture_;
    std::vector<SlotResult> results_;
    unsigned groups_ = kAllGroups;
    bool optimizerFlag_ = false;
    bool stopRequested_ = false;
    bool running_ = false;
    bool endedComplete_ = false;
    int stage_ = 0;
};
