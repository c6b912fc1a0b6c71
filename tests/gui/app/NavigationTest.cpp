#include "MainWindowFixture.h"

#include "app/Navigation.h"
#include "app/ResultsPage.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
const char* const kTop[] = {"InfoBtn", "CpuBtn", "RamBtn", "HddBtn", "Gpu2dBtn", "Gpu3dBtn", "WynikiBtn"};
const char* const kMain[] = {"RozpocznijTestyBtn", "MojeWynikiBtn", "MojKomputerBtn", "MojeKontoBtn",
                             "InformacjeBtn"};
} // namespace

TEST_F(MainWindowFixture, ZmienKarteStageTable)
{
    // The menu's table itself is checked without a window (tests/unit/app);
    // here the window shows what it says, stage by stage.
    for (int stage = 1; stage <= 7; ++stage) {
        window->ZmienKarte(stage);
        EXPECT_EQ(window->CurrentStage(), stage);
        EXPECT_EQ(window->CurrentPage(), Navigation::PageForStage(stage)) << "stage " << stage;
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(Button(QString::fromLatin1(kTop[j]))->Picture(), Navigation::TopPictureForStage(stage, j + 1))
                << "stage " << stage << " " << kTop[j];
            EXPECT_EQ(!Button(QString::fromLatin1(kTop[j]))->Locked(), Navigation::TopEnabledForStage(stage, j + 1))
                << "stage " << stage << " " << kTop[j];
        }
    }
    // Another number only records the stage.
    window->ZmienKarte(9);
    EXPECT_EQ(window->CurrentStage(), 9);
    EXPECT_EQ(window->CurrentPage(), 6);
    EXPECT_EQ(Button(QStringLiteral("CpuBtn"))->Picture(), 20);
}

TEST_F(MainWindowFixture, StartUpStateAndHoverRules)
{
    // Right after start-up the start button shows its hovered picture.
    EXPECT_EQ(Button(QStringLiteral("RozpocznijTestyBtn"))->Picture(), 5);
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_EQ(Label(QStringLiteral("VersionLbl"))->text(), QStringLiteral("v." KESTROVA_BUILD_VERSION));
    EXPECT_EQ(Label(QStringLiteral("VersionLbl"))->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(window->InfoTimer()->isActive());

    // Until the pointer first moves over the background.
    MoveOver(Label(QStringLiteral("TloImg")));
    EXPECT_EQ(Button(QStringLiteral("RozpocznijTestyBtn"))->Picture(), 0);

    // Main menu: the hovered one glows, the others are normal.
    MoveOver(Button(QStringLiteral("MojKomputerBtn")));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Button(QString::fromLatin1(kMain[i]))->Picture(), i == 2 ? 7 : i) << kMain[i];

    // In stage 1 the locked top buttons count as background and change nothing.
    MoveOver(Button(QStringLiteral("CpuBtn")));
    EXPECT_EQ(Button(QStringLiteral("CpuBtn"))->Picture(), 40);
    EXPECT_EQ(Button(QStringLiteral("MojKomputerBtn"))->Picture(), 2);
    // InfoBtn is selected at start-up (TopSelection 1): hovering it changes nothing.
    MoveOver(Button(QStringLiteral("InfoBtn")));
    EXPECT_EQ(Button(QStringLiteral("InfoBtn"))->Picture(), 26);

    MoveOver(Button(QStringLiteral("ExitBtn")));
    EXPECT_EQ(Button(QStringLiteral("ExitBtn"))->Picture(), 64);
    EXPECT_EQ(Button(QStringLiteral("MinimizeBtn"))->Picture(), 61);
    MoveOver(Button(QStringLiteral("MinimizeBtn")));
    EXPECT_EQ(Button(QStringLiteral("ExitBtn"))->Picture(), 62);
    EXPECT_EQ(Button(QStringLiteral("MinimizeBtn"))->Picture(), 63);
    MoveOver(window->Tabs()->currentWidget());
    EXPECT_EQ(Button(QStringLiteral("MinimizeBtn"))->Picture(), 61);
}

TEST_F(MainWindowFixture, InformationButtonSelectsAndTopMenuClears)
{
    Button(QStringLiteral("InformacjeBtn"))->clicked();
    EXPECT_EQ(window->MainSelection(), 5);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::InformacjeTab);
    EXPECT_EQ(Button(QStringLiteral("InformacjeBtn"))->Picture(), 14);
    EXPECT_EQ(window->TopSelection(), 0);
    // The selected button stays green over the background.
    MoveOver(Label(QStringLiteral("TloImg")));
    EXPECT_EQ(Button(QStringLiteral("InformacjeBtn"))->Picture(), 14);
    // InfoBtn resets the main menu.
    Button(QStringLiteral("InfoBtn"))->clicked();
    EXPECT_EQ(window->MainSelection(), 0);
    EXPECT_EQ(Button(QStringLiteral("InformacjeBtn"))->Picture(), 4);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::InfoTab);
}

TEST_F(MainWindowFixture, AfterACompleteRunTopButtonsShowTheirPages)
{
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Button(QStringLiteral("WynikiBtn"))->Picture(), 32); // shown selected
    Button(QStringLiteral("RamBtn"))->clicked();
    EXPECT_EQ(window->CurrentPage(), TMainFrm::RamTab);
    EXPECT_EQ(window->TopSelection(), 3);
    EXPECT_EQ(window->MainSelection(), 0);
    // On the next hover refresh RamBtn shows selected, the hovered one glows.
    MoveOver(Button(QStringLiteral("HddBtn")));
    EXPECT_EQ(Button(QStringLiteral("RamBtn"))->Picture(), 28);
    EXPECT_EQ(Button(QStringLiteral("HddBtn"))->Picture(), 36);
    EXPECT_EQ(Button(QStringLiteral("WynikiBtn"))->Picture(), 25);
    MoveOver(Label(QStringLiteral("TloImg")));
    EXPECT_EQ(Button(QStringLiteral("HddBtn"))->Picture(), 22);
}

TEST_F(MainWindowFixture, StopButtonPictures)
{
    // During a run: hovered picture under the pointer; after a stop request the
    // pressed picture stays, also when the pointer moves away.
    units.cpuTests[0].before = [this](RunContext&) {
        MoveOver(Button(QStringLiteral("StopBtn")));
        EXPECT_EQ(Button(QStringLiteral("StopBtn"))->Picture(), 79);
        MoveOver(Label(QStringLiteral("TloImg")));
        EXPECT_EQ(Button(QStringLiteral("StopBtn"))->Picture(), 78);
        // The main menu is locked during the run: the start button shows selected.
        EXPECT_TRUE(Button(QStringLiteral("MojeKontoBtn"))->Locked());
        EXPECT_EQ(Button(QStringLiteral("RozpocznijTestyBtn"))->Picture(), 10);
        window->Sequencer().StopBtnClick();
        EXPECT_EQ(Button(QStringLiteral("StopBtn"))->Picture(), 80);
        EXPECT_TRUE(Label(QStringLiteral("TrwaAnulowanieLbl"))->isVisibleTo(window.get()));
        MoveOver(Button(QStringLiteral("StopBtn")));
        MoveOver(Label(QStringLiteral("TloImg")));
        EXPECT_EQ(Button(QStringLiteral("StopBtn"))->Picture(), 80);
        // A second click repeats the same steps.
        window->Sequencer().StopBtnClick();
        EXPECT_TRUE(window->Sequencer().StopRequested());
    };
    Plug();
    EXPECT_FALSE(RunToEnd());
}

TEST_F(MainWindowFixture, MainMenuPagesMoveTheSelection)
{
    Button(QStringLiteral("MojeKontoBtn"))->clicked();
    EXPECT_EQ(window->MainSelection(), 4);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::MojeKontoTab);
    EXPECT_EQ(Button(QStringLiteral("MojeKontoBtn"))->Picture(), 13);

    MoveOver(Button(QStringLiteral("MojKomputerBtn")));
    Button(QStringLiteral("MojKomputerBtn"))->clicked();
    EXPECT_EQ(window->MainSelection(), 3);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::MojKomputerTab);
    EXPECT_EQ(Button(QStringLiteral("MojKomputerBtn"))->Picture(), 12);
    EXPECT_EQ(Button(QStringLiteral("MojeKontoBtn"))->Picture(), 3);
    // Logged out, "my results" leads to the account page.
    Button(QStringLiteral("MojeWynikiBtn"))->clicked();
    EXPECT_EQ(window->CurrentPage(), TMainFrm::MojeKontoTab);
    EXPECT_EQ(window->MainSelection(), 4);
}

// The caption as the window system has it (what the title bar shows).
static QString SystemCaption(QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return QStringLiteral("<no X11>");
    Display* display = x11->display();
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString caption;
    if (XGetWindowProperty(display, static_cast<Window>(window.winId()), name, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
        caption = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
        XFree(data);
    }
    return caption;
}

TEST_F(MainWindowFixture, MessageBoxCaptionsAreExactlyTheirOwn)
{
    for (const QString& caption : {QStringLiteral("Potwierdzenie"), QStringLiteral("Kestrova Test")}) {
        QMessageBox box(QMessageBox::Question, caption, QStringLiteral("?"), QMessageBox::NoButton, window.get());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(SystemCaption(box), caption);
    }
}

TEST_F(MainWindowFixture, ReportIsRebuiltOnlyWhenComingFromAnotherTab)
{
    window->MojKomputerBtnClick();
    EXPECT_EQ(window->CurrentPage(), 7);
    auto* grid = Find<QTableWidget>(QStringLiteral("SystemInfoTabelka"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->item(0, 1), nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Wersja programu"));
    // A mark a rebuild would wipe out.
    grid->item(0, 1)->setText(QStringLiteral("znacznik"));
    window->MojKomputerBtnClick();
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("znacznik"));
    window->InformacjeBtnClick();
    window->MojKomputerBtnClick();
    EXPECT_NE(grid->item(0, 1)->text(), QStringLiteral("znacznik"));
}

// A left-button press, a movement with the button held and a release, sent
// as the window system would: the release goes to the pressed control.
static void PressMoveRelease(QWidget* widget, QPoint press, QPoint release)
{
    const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    if (release != press)
        send(QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
}

TEST_F(MainWindowFixture, ResultsControlsClickWithoutDraggingAndBackgroundDrags)
{
    window->ZmienKarte(7);
    auto* page = Find<ResultsPage>(QStringLiteral("WynikiTab"));
    ASSERT_NE(page, nullptr);
    QSignalSpy results(page, &ResultsPage::resultsClicked);
    QSignalSpy compare(page, &ResultsPage::compareClicked);
    const QPoint start = window->pos();

    // Press and release on the control: a click, the window stays.
    QLabel* overall = Label(QStringLiteral("OgolnyWynikLbl"));
    PressMoveRelease(overall, QPoint(10, 10), QPoint(10, 10));
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(window->pos(), start);
    // Pressed on the control and released away from it: neither a drag nor a click.
    window->ZmienKarte(7);
    PressMoveRelease(Label(QStringLiteral("Label1")), QPoint(5, 5), QPoint(60, 200));
    EXPECT_EQ(compare.size(), 0);
    EXPECT_EQ(window->pos(), start);

    // The background drags and clicks nothing.
    PressMoveRelease(Label(QStringLiteral("CpuWynikLbl")), QPoint(5, 5), QPoint(45, 35));
    EXPECT_EQ(window->pos(), start + QPoint(40, 30));
    EXPECT_EQ(results.size(), 1);
}

TEST_F(MainWindowFixture, LockedButtonsDragTheWindowLikeTheBackground)
{
    window->ZablokujMenuGlowne();
    const QPoint start = window->pos();
    PictureButton* locked = Button(QStringLiteral("MojKomputerBtn"));
    ASSERT_TRUE(locked->Locked());
    PressMoveRelease(locked, QPoint(5, 5), QPoint(25, 15));
    EXPECT_EQ(window->pos(), start + QPoint(20, 10));
    EXPECT_NE(window->CurrentPage(), 7); // and no click

    // A usable button clicks and does not drag.
    window->OdblokujMenuGlowne();
    const QPoint here = window->pos();
    PressMoveRelease(Button(QStringLiteral("MojKomputerBtn")), QPoint(5, 5), QPoint(6, 6));
    EXPECT_EQ(window->pos(), here);
    EXPECT_EQ(window->CurrentPage(), 7);
}
