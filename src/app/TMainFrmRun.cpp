// The main window's side of a run: slots, progress, run controls, results.
#include "app/Dialogs.h"
#include "app/ResultsPage.h"
#include "app/TMainFrm.h"
#include "app/TestPage.h"
#include "run/ResultSlots.h"

#include <QApplication>
#include <QCoreApplication>

TestPage* TMainFrm::PageOfSlot(int slot) const
{
    // For an unknown slot number this returns null, so the Show* methods below do nothing for it.
    const ResultSlots::SlotInfo* info = ResultSlots::Find(slot);
    return info ? testPages_[info->group - 1] : nullptr;
}

void TMainFrm::WyczyscWyniki(int group)
{
    // Groups outside 1 to 5 are ignored. Otherwise every slot on that group's page is reset.
    if (group < 1 || group > 5)
        return;
    for (const auto& [number, slot] : testPages_[group - 1]->Slots())
        slot->Reset();
}

void TMainFrm::ShowResultSlot(int slot)
{
    if (TestPage* page = PageOfSlot(slot))
        page->Slot(slot)->Show();
}

void TMainFrm::ShowSlotResult(int slot, std::int32_t score, const QString& detail)
{
    if (TestPage* page = PageOfSlot(slot))
        page->Slot(slot)->Report(score, detail);
}

void TMainFrm::ShowSlotFailure(int slot, const QString& reason)
{
    if (TestPage* page = PageOfSlot(slot))
        page->Slot(slot)->ReportFailure(reason);
}

void TMainFrm::ShowProgress(int stage, bool visible)
{
    // Only stages 2 and 3 have a bar. Stage 2 maps to testPages_[0] (group 1) and stage 3 to
    // testPages_[1] (group 2), the two pages for which TestPage creates a progress bar.
    if (stage == 2 || stage == 3)
        testPages_[stage - 2]->Progress()->setVisible(visible);
}

void TMainFrm::SetProgress(int stage, int value)
{
    if (stage == 2 || stage == 3)
        testPages_[stage - 2]->Progress()->setValue(value);
}

void TMainFrm::SetHddInfo(const QString& text)
{
    // testPages_[2] is the group 3 page, the only one that creates its info label; on every other
    // page Info() is null.
    testPages_[2]->Info()->setText(text);
}

void TMainFrm::SetArrowCursor()
{
    // restoreOverrideCursor undoes only one setOverrideCursor, so the loop pops every stacked
    // override until none remains.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TMainFrm::ShowStopButton(bool running)
{
    // While a run is going, the stop button takes the place of main button 1.
    stopBtn_->setVisible(running);
    mainMenu_[0]->setVisible(!running);
}

void TMainFrm::SetStopButtonPicture(int entry)
{
    stopBtn_->SetPicture(entry);
}

void TMainFrm::ShowCancelling(bool visible)
{
    trwaAnulowanieLbl_->setVisible(visible);
}

void TMainFrm::HideUploadNote()
{
    results_->HideUploadNote();
}

void TMainFrm::FillResults(std::int32_t cpu, std::int32_t ram, std::int32_t hdd, std::int32_t gfx2d,
                           std::int32_t gfx3d, std::int32_t overall)
{
    results_->Fill(cpu, ram, hdd, gfx2d, gfx3d, overall);
}

bool TMainFrm::AskStartConfirmation()
{
    // In unattended mode no dialog is shown and the answer counts as yes.
    if (options_.unattended)
        return true;
    return Dialogs::Ask(this, QStringLiteral("Potwierdzenie"),
                        QStringLiteral("W celu uzyskania najbardziej optymalnych wyników, przed rozpoczęciem analizy "
                                       "należy zamknąć wszystkie aplikacje działające w tle. Test zajmie od 3 do 5 "
                                       "minut w zależności od szybkości komputera. Czy chcesz rozpocząć "
                                       "testowanie?"));
}

void TMainFrm::ShowError(const QString& text)
{
    Dialogs::Error(this, text);
}

void TMainFrm::ProcessEvents()
{
    // Runs every pending event, so the window stays redrawn and clickable while the caller keeps
    // the thread busy.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
