#pragma once

#include "run/RunSequencer.h"
#include "run/RunView.h"
#include "run/TestUnits.h"
#include "skin/PictureButton.h"
#include "sysinfo/ComputerSummary.h"

#include <QLabel>
#include <QPoint>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AccountPage;
class InfoPanel;
class KeychainKeyStore;
class OnlineSession;
class ReportPanel;
class ResultsPage;
class SkinSource;
class SystemSurvey;
class TestPage;

// The main window: a borderless skin of pictures with two menus and a page
// area. It is a façade: the run belongs to RunSequencer, the menu rules to
// Navigation, each page to its own class; the handlers here hand over.
class TMainFrm : public QWidget, public RunView
{
    Q_OBJECT

public:
    struct Options
    {
        // Nothing waits for a person: the start question counts as Yes.
        bool unattended = false;
        // Closing ends the process at once (off in tests).
        bool exitOnClose = true;
        // Where the data folder lives (the program folder).
        QString programFolder;
    };

    // Pages of Tabs by index.
    enum Page { InfoTab, CpuTab, RamTab, HddTab, Gpu2dTab, Gpu3dTab, WynikiTab, MojKomputerTab, MojeKontoTab,
                InformacjeTab };

    TMainFrm(const SkinSource& skin, Options options);
    ~TMainFrm() override;

    RunSequencer& Sequencer() { return *sequencer_; }
    const RunSequencer& Sequencer() const { return *sequencer_; }
    bool OptimizerFlag() const { return optimizerFlag_; }
    int CurrentStage() const { return currentStage_; }
    int TopSelection() const { return topSelection_; }
    int MainSelection() const { return mainSelection_; }
    int CurrentPage() const { return tabs_->currentIndex(); }
    ResultsPage* Results() const { return results_; }
    QStackedWidget* Tabs() const { return tabs_; }
    QTimer* InfoTimer() { return &infoTimer_; }

    // Start-up and leaving.
    void FormCreate();
    void ExitBtnClick();
    void MinimizeBtnClick();

    // Menus and hover pictures.
    void OdswiezStanMenu(int hovered);
    void OdswiezKarte(int hovered);
    void TloImgMouseMove();
    void InfoBtnClick();
    void InfoTimerTimer();
    void InformacjeBtnClick();
    void TopMenuClick(int button);
    void MojKomputerBtnClick();
    void MojeKontoBtnClick();
    void MojeWynikiBtnClick();
    // The two start-up network steps: silent login, version check.
    void Start1();
    void Start2();

    // The computer survey, filled once at start-up.
    void GetComputerInfo();
    const ComputerSummary& Summary() const { return summary_; }
    // The model of the disk that holds path (the first disk where none does).
    QString DiskModelHolding(const QString& path) const;
    void OdblokujMenuGorne();

    // RunView
    void ZmienKarte(int stage) override;
    void SetTopSelection(int selection) override { topSelection_ = selection; }
    void SetMainSelection(int selection) override { mainSelection_ = selection; }
    void ShowPage(int index) override;
    void WyczyscMenuGlowne() override;
    void WyczyscMenuGorne() override;
    void ZablokujMenuGlowne() override;
    void OdblokujMenuGlowne() override;
    void OdswiezKarte0() override { OdswiezKarte(0); }
    void EnableInfoTimer() override;
    void SetArrowCursor() override;
    void ShowStopButton(bool running) override;
    void SetStopButtonPicture(int entry) override;
    void ShowCancelling(bool visible) override;
    void HideUploadNote() override;
    void ClearResultsUploaded() override;
    void ShowProgress(int stage, bool visible) override;
    void SetProgress(int stage, int value) override;
    void SetHddInfo(const QString& text) override;
    void WyczyscWyniki(int group) override;
    void ShowResultSlot(int slot) override;
    void ShowSlotResult(int slot, std::int32_t score, const QString& detail) override;
    void ShowSlotFailure(int slot, const QString& reason) override;
    void FillResults(std::int32_t cpu, std::int32_t ram, std::int32_t hdd, std::int32_t gfx2d, std::int32_t gfx3d,
                     std::int32_t overall) override;
    bool AskStartConfirmation() override;
    void ShowError(const QString& text) override;
    void ProcessEvents() override;
    void RunEnded(bool complete, std::int32_t score3d) override;

signals:
    void runEnded(bool complete);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureButton* MakeButton(const QString& name, const QRect& geometry, const QString& hint);
    void BuildMenus();
    void BuildPages();
    void BuildAccountPage();
    void ConnectButtons();
    void WatchBackground(QWidget* root);
    void ReadOptimizerFlag();
    // InfoTimer keeps its countdown when it is already running.
    void StartInfoTimer();
    TestPage* PageOfSlot(int slot) const;
    void FormClose();

    const SkinSource& skin_;
    Options options_;
    std::unique_ptr<RunSequencer> sequencer_;

    QLabel* tloImg_ = nullptr;
    std::array<PictureButton*, 5> mainMenu_{};
    std::array<PictureButton*, 7> topMenu_{};
    PictureButton* stopBtn_ = nullptr;
    PictureButton* minimizeBtn_ = nullptr;
    PictureButton* exitBtn_ = nullptr;
    QLabel* trwaAnulowanieLbl_ = nullptr;
    QLabel* versionLbl_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    std::array<TestPage*, 5> testPages_{};
    InfoPanel* infoPanel_ = nullptr;
    ReportPanel* reportPanel_ = nullptr;
    QWidget* accountTab_ = nullptr;
    AccountPage* accountPage_ = nullptr;
    ResultsPage* results_ = nullptr;
    QTimer infoTimer_;

    std::unique_ptr<SystemSurvey> survey_;
    ComputerSummary summary_;
    std::unique_ptr<KeychainKeyStore> keys_;
    std::unique_ptr<OnlineSession> online_;

    bool optimizerFlag_ = false;
    int mainSelection_ = 0;
    int topSelection_ = 0;
    int currentStage_ = 0;
    // Shows the information panel's next page (InfoTimer); set by the panel.
    std::function<void()> showInfoPage_;
    // Hover latches of the pages' own buttons, cleared over the background.
    std::vector<std::function<void()>> hoverResets_;
    // Uploads a complete run's scores (the 3D score is passed in); set by the online session.
    std::function<void(std::int32_t)> uploadResults_;

    // Dragging the borderless window from its background.
    bool dragging_ = false;
    QPoint dragOffset_;
};
