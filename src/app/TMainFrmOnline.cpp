// The main window's side of the web service: account page, start-up steps,
// online results and the upload of a complete run.
#include "app/ResultsPage.h"
#include "app/SkinSource.h"
#include "app/TMainFrm.h"
#include "common/Version.h"
#include "online/AccountPage.h"
#include "online/OnlineSession.h"

void TMainFrm::BuildAccountPage()
{
    accountPage_ = new AccountPage(*online_, [this](int entry) { return skin_.Picture(entry); }, accountTab_);
    connect(accountPage_, &AccountPage::AccountStateChanged, this, &TMainFrm::MojeKontoBtnClick);
    connect(accountPage_, &AccountPage::BackgroundMouseMoved, this, &TMainFrm::TloImgMouseMove);
    hoverResets_.push_back([this] { accountPage_->ResetHover(); });
    connect(results_, &ResultsPage::resultsClicked, this, &TMainFrm::MojeWynikiBtnClick);
    connect(results_, &ResultsPage::compareClicked, this, &TMainFrm::MojeWynikiBtnClick);
    connect(results_, &ResultsPage::dralminClicked, this, [this] { online_->DralminBtnClick(); });
}

void TMainFrm::Start1()
{
    if (!online_->LoggedIn())
        accountPage_->Start1();
}

void TMainFrm::Start2()
{
    // Yes to the download question: the page is open and the program ends.
    if (online_->Start2(GetVersionString()))
        close();
}

void TMainFrm::MojeKontoBtnClick()
{
    accountPage_->MojeKontoBtnClick();
    mainSelection_ = 4;
    ShowPage(MojeKontoTab);
    OdswiezStanMenu(4);
    WyczyscMenuGorne();
}

void TMainFrm::MojeWynikiBtnClick()
{
    if (!online_->MojeWynikiBtnClick()) {
        MojeKontoBtnClick();
        return;
    }
    mainSelection_ = 2;
    OdswiezStanMenu(2);
    WyczyscMenuGorne();
}

void TMainFrm::ClearResultsUploaded()
{
    online_->NewRun();
}

void TMainFrm::RunEnded(bool complete, std::int32_t score3d)
{
    // A run of some groups only has no overall score to send.
    if (!complete || !sequencer_->FullRun())
        return;
    const ScoreTable& table = sequencer_->Table();
    if (online_->UploadCompletedRun(table.Scores[ScoreTable::kCpuComponent], table.Scores[ScoreTable::kDiskComponent],
                                    table.Scores[ScoreTable::kRamComponent], table.Scores[ScoreTable::k2dComponent],
                                    score3d, summary_.CpuName, summary_.RamInfo, summary_.DiskInfo1,
                                    summary_.GpuName, summary_.OsName))
        results_->ShowUploadNote(online_->ResultsAssignedCaption());
}
