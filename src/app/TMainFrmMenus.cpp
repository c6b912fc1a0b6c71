// The main window's menus, page switching and hover pictures.
#include "app/Navigation.h"
#include "app/TMainFrm.h"

// The stage is stored before it is checked, so an unknown stage is still recorded in
// currentStage_, which TloImgMouseMove reads, while the buttons and the page stay as they were.
void TMainFrm::ZmienKarte(int stage)
{
    currentStage_ = stage;
    if (!Navigation::IsKnownStage(stage))
        return;
    // Navigation numbers buttons from 1 and topMenu_ is indexed from 0, hence j - 1. A button that
    // the stage does not enable is locked as well as redrawn.
    for (int j = 1; j <= Navigation::kTopButtons; ++j) {
        topMenu_[j - 1]->SetPicture(Navigation::TopPictureForStage(stage, j));
        topMenu_[j - 1]->SetLocked(!Navigation::TopEnabledForStage(stage, j));
    }
    tabs_->setCurrentIndex(Navigation::PageForStage(stage));
    // At stage 7 the top selection is dropped, so later OdswiezKarte calls pass a selection of 0.
    if (stage == 7)
        topSelection_ = 0;
}

void TMainFrm::ShowPage(int index)
{
    tabs_->setCurrentIndex(index);
}

void TMainFrm::WyczyscMenuGlowne()
{
    for (int i = 1; i <= Navigation::kMainButtons; ++i)
        mainMenu_[i - 1]->SetPicture(Navigation::MainNormal(i));
    // A selection of 0 means no main button is selected. OdswiezStanMenu and TloImgMouseMove both
    // read it.
    mainSelection_ = 0;
}

void TMainFrm::ZablokujMenuGlowne()
{
    for (int i = 1; i <= Navigation::kMainButtons; ++i) {
        // While every main button is locked, button 1 alone keeps its selected picture.
        mainMenu_[i - 1]->SetPicture(i == 1 ? Navigation::MainSelected(1) : Navigation::MainNormal(i));
        mainMenu_[i - 1]->SetLocked(true);
    }
}

void TMainFrm::OdblokujMenuGlowne()
{
    for (int i = 1; i <= Navigation::kMainButtons; ++i) {
        mainMenu_[i - 1]->SetPicture(Navigation::MainNormal(i));
        mainMenu_[i - 1]->SetLocked(false);
    }
    mainSelection_ = 0;
}

void TMainFrm::WyczyscMenuGorne()
{
    // The range check stops a selection of 0 from reaching topMenu_[-1]. Only the previously
    // selected button is redrawn; the others keep their pictures.
    if (topSelection_ >= 1 && topSelection_ <= Navigation::kTopButtons)
        topMenu_[topSelection_ - 1]->SetPicture(Navigation::TopNormal(topSelection_));
    topSelection_ = 0;
}

void TMainFrm::OdblokujMenuGorne()
{
    for (int j = 1; j <= Navigation::kTopButtons; ++j)
        topMenu_[j - 1]->SetLocked(j > 2);
}

void TMainFrm::OdswiezStanMenu(int hovered)
{
    for (int i = 1; i <= Navigation::kMainButtons; ++i)
        mainMenu_[i - 1]->SetPicture(Navigation::MainPicture(i, hovered, mainSelection_));
}

void TMainFrm::OdswiezKarte(int hovered)
{
    for (int j = 1; j <= Navigation::kTopButtons; ++j)
        topMenu_[j - 1]->SetPicture(Navigation::TopPicture(j, hovered, topSelection_));
}

void TMainFrm::TloImgMouseMove()
{
    // The loop starts at 1, so with mainSelection_ 0 it resets every main button to its normal
    // picture.
    for (int i = 1; i <= Navigation::kMainButtons; ++i)
        if (i != mainSelection_)
            mainMenu_[i - 1]->SetPicture(Navigation::MainNormal(i));
    if (currentStage_ == 7)
        OdswiezKarte(0);
    // At stage 1 with no top selection, only top button 1 is reset.
    if (currentStage_ == 1 && topSelection_ == 0)
        topMenu_[0]->SetPicture(Navigation::TopNormal(1));
    minimizeBtn_->SetPicture(61);
    exitBtn_->SetPicture(62);
    // Each page pushes its own reset callback into hoverResets_ (BuildPages, BuildAccountPage), so
    // this loop clears hover on pages it does not know by name.
    for (const auto& resetHover : hoverResets_)
        resetHover();
    StartInfoTimer();
    // The stop button's picture depends on whether the sequencer has a stop request pending.
    stopBtn_->SetPicture(sequencer_->StopRequested() ? 80 : 78);
}

void TMainFrm::InfoBtnClick()
{
    WyczyscMenuGlowne();
    topSelection_ = 1;
    // Before stage 2, ZmienKarte(1) redraws the top buttons and picks the page. From stage 2 on,
    // only the info page is shown and currentStage_ is left unchanged.
    if (currentStage_ < 2)
        ZmienKarte(1);
    else
        ShowPage(InfoTab);
    StartInfoTimer();
}

void TMainFrm::EnableInfoTimer()
{
    StartInfoTimer();
}

void TMainFrm::StartInfoTimer()
{
    // A running timer is left alone, so repeated mouse moves do not push its next tick back.
    if (!infoTimer_.isActive())
        infoTimer_.start();
}

void TMainFrm::InfoTimerTimer()
{
    // The first page shows at once, then the panel turns every five seconds.
    infoTimer_.setInterval(5000);
    // showInfoPage_ is assigned in BuildPages and stays empty until then.
    if (showInfoPage_)
        showInfoPage_();
}

void TMainFrm::InformacjeBtnClick()
{
    mainSelection_ = 5;
    ShowPage(InformacjeTab);
    OdswiezStanMenu(5);
    // mainSelection_ is set before OdswiezStanMenu runs, so the redraw already sees button 5 as
    // selected.
    WyczyscMenuGorne();
}

void TMainFrm::TopMenuClick(int button)
{
    WyczyscMenuGlowne();
    topSelection_ = button;
    ShowPage(Navigation::PageForTopButton(button));
}
