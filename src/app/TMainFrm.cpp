/*
 * Builds the borderless main window from skin pictures and hands behaviour to other objects:
 * RunSequencer drives a run and calls back through RunView, OnlineSession talks to the user
 * through message-box prompts, and page classes fill the tab stack. The constructor's order
 * matters: the key store before the session, then buttons built before they are connected,
 * FormCreate for the idle state, and WatchBackground last so it finds every child made by then.
 * The event filter turns presses on passive controls and locked buttons into window dragging, and
 * pointer movement over passive controls into hover resets. Closing stops all workers and can end
 * the process at once.
 */
#include "app/TMainFrm.h"

#include "app/Dialogs.h"
#include "app/Navigation.h"
#include "app/ResultsPage.h"
#include "app/SkinSource.h"
#include "app/SkinStyle.h"
#include "app/TestPage.h"
#include "common/ProgramNames.h"
#include "common/Version.h"
#include "platform/UserRegistry.h"
#include "run/WorkerHandles.h"
#include "online/KeychainKeyStore.h"
#include "online/AccountPage.h"
#include "online/OnlineSession.h"
#include "sysinfo/SystemSurvey.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <cstdio>
#include <unistd.h>

namespace {

// kMainNames and kMainHints are read together by index, one entry for each of the five main
// buttons.
const char* const kMainNames[] = {"RozpocznijTestyBtn", "MojeWynikiBtn", "MojKomputerBtn", "MojeKontoBtn",
                                  "InformacjeBtn"};
const char* const kMainHints[] = {"Rozpoczyna testowanie wydajności komputera", "Wyświetla przeprowadzone testy",
                                  "Wyświetla informacje o komputerze", "Pozwala na zalogowanie się na konto",
                                  "Wyświetla informacje o programie"};
// kTopNames and kTopX are parallel: the name and left edge of each of the seven top buttons.
const char* const kTopNames[] = {"InfoBtn", "CpuBtn", "RamBtn", "HddBtn", "Gpu2dBtn", "Gpu3dBtn", "WynikiBtn"};
const int kTopX[] = {228, 313, 397, 481, 565, 649, 732};

// Picture-collection entries for the window buttons' normal, hovered and pressed states, passed to
// SetPicture.
constexpr int kMinimizeNormal = 61, kExitNormal = 62, kMinimizeHovered = 63, kExitHovered = 64;
constexpr int kStopNormal = 78, kStopHovered = 79, kStopPressed = 80;

// The online features talk to the user through the window's message boxes
// (standard error when unattended).
UserPrompt WindowPrompt(QWidget* owner)
{
    // Each lambda keeps the owner pointer; online_ is a member, so it is destroyed before the
    // window's QWidget base goes away.
    UserPrompt prompt;
    prompt.Inform = [owner](const QString& text) {
        Dialogs::Tell(owner, QString::fromLatin1(ProgramNames::kProduct), text);
    };
    prompt.Ask = [owner](const QString& text) { return Dialogs::Ask(owner, QStringLiteral("Potwierdzenie"), text); };
    prompt.NoBrowser = [owner](const QString& address) { Dialogs::ShowAddress(owner, address); };
    return prompt;
}

} // namespace

TMainFrm::TMainFrm(const SkinSource& skin, Options options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window), skin_(skin), options_(std::move(options))
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QString::fromLatin1(ProgramNames::kProduct));
    // The size matches the background label below, which covers the whole window.
    setFixedSize(844, 577);

    survey_ = std::make_unique<SystemSurvey>();
    keys_ = std::make_unique<KeychainKeyStore>();
    const ServiceSettings settings = ServiceSettings::Load();
    // A settings file that cannot be used is said so; the service it would
    // have named is not swapped silently for the built-in one.
    if (!settings.Problem.isEmpty())
        Dialogs::Tell(nullptr, QString::fromLatin1(ProgramNames::kProduct),
                      QStringLiteral("Nie można użyć pliku ustawień: %1 Połączenie z serwisem jest wyłączone.")
                          .arg(settings.Problem));
    // The session takes *keys_, so the key store must already exist; swapping these two lines
    // would dereference an empty pointer.
    online_ = std::make_unique<OnlineSession>(settings, *keys_, UserRegistry::DefaultPath(), WindowPrompt(this));
    // The sequencer starts with no test units; they arrive later through Sequencer().SetUnits.
    sequencer_ = std::make_unique<RunSequencer>(*this, TestUnits{}, this);
    sequencer_->SetProgramFolder(options_.programFolder);
    // The picture is fetched through the lambda each time the sequencer asks for it.
    sequencer_->SetTestPicture([this] { return skin_.TestPicture(); });
    // Signal-to-signal connection: every runFinished is re-emitted as runEnded, which the
    // unattended start waits on.
    connect(sequencer_.get(), &RunSequencer::runFinished, this, &TMainFrm::runEnded);

    // Created first, so every later child stacks above it.
    tloImg_ = new QLabel(this);
    tloImg_->setObjectName(QStringLiteral("TloImg"));
    tloImg_->setGeometry(0, 0, 844, 577);
    tloImg_->setPixmap(skin_.Art(QStringLiteral("TloImg")));
    SkinStyle::MarkPassive(tloImg_);

    BuildMenus();
    BuildPages();
    BuildAccountPage();
    ConnectButtons();

    infoTimer_.setObjectName(QStringLiteral("InfoTimer"));
    infoTimer_.setInterval(1);
    connect(&infoTimer_, &QTimer::timeout, this, &TMainFrm::InfoTimerTimer);

    // With no primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
    WatchBackground(this);
}

TMainFrm::~TMainFrm() = default;

PictureButton* TMainFrm::MakeButton(const QString& name, const QRect& geometry, const QString& hint)
{
    // Pictures are fetched through skin_, so the skin object must outlive the window.
    auto* button = new PictureButton(name, geometry, [this](int entry) { return skin_.Picture(entry); }, this);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

void TMainFrm::BuildMenus()
{
    // The buttons stack 56 pixels apart: i = 2 gives y = 120 + 112 = 232.
    for (int i = 0; i < 5; ++i) {
        mainMenu_[i] = MakeButton(QString::fromLatin1(kMainNames[i]), QRect(14, 120 + 56 * i, 191, 48),
                                  QString::fromUtf8(kMainHints[i]));
        mainMenu_[i]->SetPicture(i);
    }
    // The stop button takes the first main button's exact rectangle and stays hidden until a run
    // shows it.
    stopBtn_ = MakeButton(QStringLiteral("StopBtn"), QRect(14, 120, 191, 48), QStringLiteral("Zatrzymuje testy"));
    stopBtn_->SetPicture(kStopNormal);
    stopBtn_->hide();

    trwaAnulowanieLbl_ = SkinStyle::MakeLabel(QStringLiteral("TrwaAnulowanieLbl"),
                                              QStringLiteral("trwa anulowanie testów..."), this, SkinStyle::Body);
    trwaAnulowanieLbl_->setGeometry(25, 96, 200, 18);
    trwaAnulowanieLbl_->hide();

    for (int j = 0; j < 7; ++j) {
        // The first top button is one pixel larger each way; j = 3 places HddBtn at (481, 84) with
        // size 89 x 33.
        const QSize size = j == 0 ? QSize(90, 34) : QSize(89, 33);
        topMenu_[j] = MakeButton(QString::fromLatin1(kTopNames[j]), QRect(QPoint(kTopX[j], 84), size), QString());
        // Navigation numbers the top buttons from 1, hence j + 1.
        topMenu_[j]->SetPicture(Navigation::TopNormal(j + 1));
    }
    minimizeBtn_ = MakeButton(QStringLiteral("MinimizeBtn"), QRect(780, 3, 29, 31),
                              QStringLiteral("Minimalizuje aplikację"));
    minimizeBtn_->SetPicture(kMinimizeNormal);
    exitBtn_ = MakeButton(QStringLiteral("ExitBtn"), QRect(810, 2, 30, 30), QStringLiteral("Zamyka aplikację"));
    exitBtn_->SetPicture(kExitNormal);

    versionLbl_ = SkinStyle::MakeLabel(QStringLiteral("VersionLbl"), QString(), this, SkinStyle::Small);
    versionLbl_->setGeometry(235, 557, 200, 16);
    // The small print is pale blue elsewhere; the version is white.
    QPalette versionPalette = versionLbl_->palette();
    versionPalette.setColor(QPalette::WindowText, Qt::white);
    versionLbl_->setPalette(versionPalette);
}

void TMainFrm::ConnectButtons()
{
    for (int i = 0; i < 5; ++i) {
        // Locked buttons forward hovering to TloImgMouseMove, so passing over them resets pictures
        // as the background does.
        connect(mainMenu_[i], &PictureButton::hovered, this, [this, i] { OdswiezStanMenu(i + 1); });
        connect(mainMenu_[i], &PictureButton::hoveredWhileLocked, this, &TMainFrm::TloImgMouseMove);
    }
    connect(mainMenu_[0], &PictureButton::clicked, this, [this] { sequencer_->RozpocznijTestyBtnClick(); });
    connect(mainMenu_[1], &PictureButton::clicked, this, &TMainFrm::MojeWynikiBtnClick);
    connect(mainMenu_[2], &PictureButton::clicked, this, &TMainFrm::MojKomputerBtnClick);
    connect(mainMenu_[3], &PictureButton::clicked, this, &TMainFrm::MojeKontoBtnClick);
    connect(mainMenu_[4], &PictureButton::clicked, this, &TMainFrm::InformacjeBtnClick);

    for (int j = 0; j < 7; ++j) {
        connect(topMenu_[j], &PictureButton::hovered, this, [this, j] {
            // Top-menu hover pictures follow the pointer only while currentStage_ is 7; in stage 1
            // with no top selection, only the first button gets its hover picture.
            if (currentStage_ == 7)
                OdswiezKarte(j + 1);
            if (j == 0 && currentStage_ == 1 && topSelection_ == 0)
                topMenu_[0]->SetPicture(Navigation::TopHovered(1));
        });
        connect(topMenu_[j], &PictureButton::hoveredWhileLocked, this, &TMainFrm::TloImgMouseMove);
        if (j == 0)
            connect(topMenu_[j], &PictureButton::clicked, this, &TMainFrm::InfoBtnClick);
        else
            connect(topMenu_[j], &PictureButton::clicked, this, [this, j] { TopMenuClick(j + 1); });
    }

    connect(stopBtn_, &PictureButton::hovered, this, [this] {
        // Once a stop has been requested, hovering no longer overwrites the picture the sequencer
        // set.
        if (!sequencer_->StopRequested())
            stopBtn_->SetPicture(kStopHovered);
    });
    connect(stopBtn_, &PictureButton::clicked, this, [this] { sequencer_->StopBtnClick(); });

    // Each hover resets the other button, because the pointer can go straight from the minimize
    // button (ending at x 809) to exit (starting at x 810) without crossing the background.
    connect(minimizeBtn_, &PictureButton::hovered, this, [this] {
        minimizeBtn_->SetPicture(kMinimizeHovered);
        exitBtn_->SetPicture(kExitNormal);
    });
    connect(exitBtn_, &PictureButton::hovered, this, [this] {
        minimizeBtn_->SetPicture(kMinimizeNormal);
        exitBtn_->SetPicture(kExitHovered);
    });
    connect(minimizeBtn_, &PictureButton::clicked, this, &TMainFrm::MinimizeBtnClick);
    connect(exitBtn_, &PictureButton::clicked, this, &TMainFrm::ExitBtnClick);
}

void TMainFrm::FormCreate()
{
    versionLbl_->setText(QStringLiteral("v.") + GetVersionString());
    sequencer_->Table().Reset();

    // The idle information state.
    OdblokujMenuGorne();
    // Unlock the top menu before selecting the information page, then refresh the menu and switch
    // to stage 1.
    InfoBtnClick();
    OdswiezStanMenu(1);
    ZmienKarte(1);

    accountPage_->WczytajLogin();
    GetComputerInfo();
    mainSelection_ = 0;
    ReadOptimizerFlag();
    // Must follow ReadOptimizerFlag; when the flag is set the Dralmin link on the results page is
    // hidden.
    sequencer_->SetOptimizerFlag(optimizerFlag_);
    results_->SetDralminVisible(!optimizerFlag_);
}

void TMainFrm::ReadOptimizerFlag()
{
    // The optimisation product leaves "Opt" = "1" when it has tuned the
    // computer. The key is created when missing; any failure reads as false.
    UserRegistry registry;
    const QString key = QStringLiteral("Software\\Dralmin");
    optimizerFlag_ = false;
    // The second argument creates the key; a missing "Opt" value becomes an empty string and so
    // reads as false.
    if (registry.OpenKey(key, true))
        optimizerFlag_ = registry.ReadString(key, QStringLiteral("Opt")).value_or(QString()) == QLatin1String("1");
}

void TMainFrm::WatchBackground(QWidget* root)
{
    // Every passive control acts as the background: pointer movement resets
    // the hover pictures and a press with any button drags the window. So do
    // locked buttons, which are watched for dragging only.
    const auto children = root->findChildren<QWidget*>();
    // Only children existing at this moment are watched; widgets added later get no filter.
    for (QWidget* widget : children)
        if (SkinStyle::IsPassive(widget) || qobject_cast<PictureButton*>(widget))
            widget->installEventFilter(this);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<PictureButton*>(watched);
    // A usable button handles its own presses; a locked one hands the pointer
    // to the background itself (hoveredWhileLocked), so only dragging is done here.
    const bool background = button ? button->Locked() : true;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Moving stops as soon as no button is held, even if the release was never seen here.
        if (dragging_ && mouse->buttons() != Qt::NoButton) {
            // Example: a press at global (500, 300) with the frame at (400, 200) stores offset
            // (100, 100); the pointer at (520, 310) moves the window to (420, 210).
            move(mouse->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        // Buttons report hovering through their own signals, so only passive widgets reset here.
        if (!button)
            TloImgMouseMove();
        break;
    }
    case QEvent::MouseButtonPress: {
        // A clickable control's press is the start of its click, never a drag.
        if (!background || SkinStyle::IsClickable(static_cast<QWidget*>(watched)))
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        dragging_ = true;
        dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        break;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    default:
        break;
    }
    // The base call does not consume the event, so apart from drag moves every event still reaches
    // the watched widget.
    return QWidget::eventFilter(watched, event);
}

void TMainFrm::ExitBtnClick()
{
    // close() leads to closeEvent and FormClose only after the user answers Yes.
    if (Dialogs::Ask(this, QStringLiteral("Potwierdzenie"), QStringLiteral("Czy na pewno chcesz wyjść z aplikacji?")))
        close();
}

void TMainFrm::MinimizeBtnClick()
{
    showMinimized();
}

void TMainFrm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMainFrm::FormClose()
{
    WorkerHandles::StopAllWorkers();
    // Workers are stopped either way; with exitOnClose off the ordinary close goes on. _exit skips
    // destructors and atexit handlers, which is why every C stream is flushed just before it.
    if (!options_.exitOnClose)
        return;
    // End at once, also in the middle of a run: workers may still be running,
    // and nothing of a run is kept. Buffered output is flushed first.
    std::fflush(nullptr);
    ::_exit(0);
}
