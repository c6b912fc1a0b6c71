#pragma once

#include <QString>

#include <cstdint>

// The window side of a run: everything the sequencer changes on the main
// window. The main window implements it by handing each call to the page or
// menu that owns the controls.
class RunView
{
public:
    virtual ~RunView() = default;

    // Page and menus.
    virtual void ZmienKarte(int stage) = 0;
    virtual void SetTopSelection(int selection) = 0;
    virtual void SetMainSelection(int selection) = 0;
    virtual void ShowPage(int index) = 0;
    virtual void WyczyscMenuGlowne() = 0;
    virtual void WyczyscMenuGorne() = 0;
    virtual void ZablokujMenuGlowne() = 0;
    virtual void OdblokujMenuGlowne() = 0;
    virtual void OdswiezKarte0() = 0;
    virtual void EnableInfoTimer() = 0;
    virtual void SetArrowCursor() = 0;

    // Run controls: StopBtn shown in place of RozpocznijTestyBtn while running.
    virtual void ShowStopButton(bool running) = 0;
    // StopBtn pictures: 78 normal, 80 pressed.
    virtual void SetStopButtonPicture(int entry) = 0;
    virtual void ShowCancelling(bool visible) = 0;
    virtual void HideUploadNote() = 0;
    // A new run has not been uploaded yet.
    virtual void ClearResultsUploaded() = 0;
    // CpuProgress (stage 2) and RamProgress (stage 3).
    virtual void ShowProgress(int stage, bool visible) = 0;
    virtual void SetProgress(int stage, int value) = 0;
    virtual void SetHddInfo(const QString& text) = 0;

    // Result slots.
    virtual void WyczyscWyniki(int group) = 0;
    virtual void ShowResultSlot(int slot) = 0;
    virtual void ShowSlotResult(int slot, std::int32_t score, const QString& detail) = 0;
    // The slot's test failed: no score, the reason as its detail.
    virtual void ShowSlotFailure(int slot, const QString& reason) = 0;
    // The component labels and the overall score of the results page.
    virtual void FillResults(std::int32_t cpu, std::int32_t ram, std::int32_t hdd, std::int32_t gfx2d,
                             std::int32_t gfx3d, std::int32_t overall) = 0;

    // Talking to the user.
    virtual bool AskStartConfirmation() = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual void ProcessEvents() = 0;

    // The end of a run: true after a complete one. The complete form then
    // uploads the five component scores.
    virtual void RunEnded(bool complete, std::int32_t score3d) = 0;
};
