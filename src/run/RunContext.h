#pragma once

#include <QString>

#include <cstdint>

// What a test sees of the main window while a run goes on. Every call is made
// on the GUI thread.
class RunContext
{
public:
    virtual ~RunContext() = default;

    virtual bool StopRequested() const = 0;
    // The Escape key of a test window.
    virtual void RequestStop() = 0;
    virtual bool OptimizerFlag() const = 0;

    // Makes the slot's four controls visible (hourglass, "w trakcie", "...").
    virtual void ShowResultSlot(int slot) = 0;
    // Tick picture, Scores[slot] = score, the score label and the detail text.
    // value is the measurement in the slot's unit (ResultSlots), NaN when the
    // test could not measure.
    virtual void ReportResult(int slot, std::int32_t score, const QString& detail, double value) = 0;
    // The test failed: no score (Scores[slot] stays 0), the slot says why.
    virtual void ReportFailure(int slot, const QString& reason) = 0;
    // The progress bar of the running stage (CpuProgress, RamProgress).
    virtual void SetProgress(int value) = 0;
    // Handles pending window events and hand-overs from worker threads once.
    virtual void ProcessEvents() = 0;
    // The standard error box with the program's title (written to standard
    // error instead when the program runs unattended). Returns when dismissed.
    virtual void ShowMessage(const QString& text) = 0;
};
