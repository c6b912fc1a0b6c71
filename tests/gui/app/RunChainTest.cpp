/*
 * Drives whole runs in the main window and checks what they leave behind: result slots, component
 * scores, menu states, the text report and JSON, the data folder, and messages on standard error.
 * Most tests change the fixture's quick units or hook a callback into a stage through before,
 * after, during or onStart, then call Plug and RunToEnd. These callbacks run inside the stage, so
 * they can check the window at that moment. Messages are captured by pointing descriptor 2 at a
 * file or a pipe while the step runs.
 */
#include "MainWindowFixture.h"

#include "app/AutoRunReport.h"
#include "app/ResultSlotView.h"
#include "app/ResultsJson.h"
#include "app/ResultsPage.h"
#include "bench/cpu/CpuTests.h"
#include "bench/cpu/DataFiles.h"
#include "bench/memdisk/DiskTest.h"
#include "common/PolishSystemError.h"
#include "run/RunError.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Sends a move event at (2, 2) inside the control straight to it with no button held, so hover
// handling runs without a real pointer.
void MainWindowFixture::MoveOver(QWidget* widget) const
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

namespace
{

bool SlotShown(const MainWindowFixture& f, const QString& n)
{
    // A slot counts as shown when its score label is not hidden; isHidden ignores whether the
    // window itself is visible.
    return !f.Label(QStringLiteral("WynikLbl") + n)->isHidden();
}

// The fake skin's hourglass frames are greys of level 10 * frame.
int ShownFrameLevel(const MainWindowFixture& f, const QString& n)
{
    // Reads the red channel of the top-left pixel, which for a grey hourglass frame equals the
    // frame's level.
    return f.Label(QStringLiteral("WynikImg") + n)->pixmap().toImage().pixelColor(0, 0).red();
}

bool SlotFinished(const MainWindowFixture& f, const QString& n)
{
    // A slot counts as finished when its picture label records picture 66; a pending slot records
    // 65.
    return f.Label(QStringLiteral("WynikImg") + n)->property("picture").toInt() == 66;
}

// What the program writes to standard error (its unattended messages) while
// step runs.
QByteArray StandardError(const std::function<void()>& step)
{
    // Flushes first, so text that is already buffered goes to the real standard error and not into
    // the capture.
    std::fflush(stderr);
    QTemporaryFile capture;
    if (!capture.open())
        return {};
    // Keeps a copy of descriptor 2 so it can be put back after the step.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    step();
    // Flushes again before restoring; otherwise text buffered during the step would come out on
    // the real standard error.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Rewinds, because the writes through the shared descriptor left the position at their end.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

TEST_F(MainWindowFixture, CompleteRunFillsTheResultsPage)
{
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(window->CurrentStage(), 7);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::WynikiTab);
    // Samples the first, a middle and the last CPU slot, and takes every slot of the other stages.
    for (const char* n : {"0", "5", "11", "12", "14", "15", "15b", "16", "17", "18", "19", "20"}) {
        EXPECT_TRUE(SlotShown(*this, QString::fromLatin1(n))) << n;
        EXPECT_TRUE(SlotFinished(*this, QString::fromLatin1(n))) << n;
    }
    // The fakes' scores (FakeUnits.h); the CPU tests are timed for real.
    const ScoreTable& table = window->Sequencer().Table();
    // The CPU component comes from timed work, so the checks read it back instead of fixing a
    // number.
    const std::int32_t cpu = table.Scores[ScoreTable::kCpuComponent];
    EXPECT_EQ(Label(QStringLiteral("CpuWynikLbl"))->text(), QStringLiteral("CPU: %1").arg(cpu));
    EXPECT_EQ(Label(QStringLiteral("RamWynikLbl"))->text(), QStringLiteral("RAM: 3000"));
    EXPECT_EQ(Label(QStringLiteral("HddWynikLbl"))->text(), QStringLiteral("HDD: 4560"));  // (8000 + 8800 + 6000) / 5
    EXPECT_EQ(Label(QStringLiteral("Gpu2dWynikLbl"))->text(), QStringLiteral("2D: 2145")); // (2080 + 2210) / 2
    EXPECT_EQ(Label(QStringLiteral("Gpu3dWynikLbl"))->text(), QStringLiteral("3D: 1900")); // (1800 + 1900 + 2000) / 3
    // The overall score is the integer mean of the five components; for example, with cpu 5000 it
    // is (5000 + 3000 + 4560 + 2145 + 1900) / 5 = 3321.
    EXPECT_EQ(Label(QStringLiteral("OgolnyWynikLbl"))->text(), QString::number((cpu + 3000 + 4560 + 2145 + 1900) / 5));
    EXPECT_EQ(Label(QStringLiteral("WynikLblMore12"))->text(), QStringLiteral("2900.29 MB/s"));
    EXPECT_TRUE(Label(QStringLiteral("WynikLblMore0"))->text().endsWith(QStringLiteral(" ms")));
    EXPECT_EQ(Label(QStringLiteral("HddInfoLbl"))->text(), QStringLiteral("Testowany dysk: Dysk testowy"));

    // All seven top buttons usable, the start button back, the menus unlocked.
    for (const char* name : {"InfoBtn", "CpuBtn", "RamBtn", "HddBtn", "Gpu2dBtn", "Gpu3dBtn", "WynikiBtn"})
        EXPECT_FALSE(Button(QString::fromLatin1(name))->Locked()) << name;
    EXPECT_TRUE(Button(QStringLiteral("RozpocznijTestyBtn"))->isVisibleTo(window.get()));
    EXPECT_FALSE(Button(QStringLiteral("StopBtn"))->isVisibleTo(window.get()));
    EXPECT_FALSE(Button(QStringLiteral("MojeKontoBtn"))->Locked());
    EXPECT_EQ(cleanUps, 2); // at the start and after the disk stage
    EXPECT_EQ(disk.reads, 1);

    // The run prepared the data folder and the eight pictures.
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("data/logo%1.png").arg(n)))) << n;
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("data/hdd"))).isDir());
}

TEST_F(MainWindowFixture, SecondRunResetsSlotsAndScores)
{
    // The first run fills every slot, so the checks at the start of the second run show a reset
    // and not just a fresh window.
    ASSERT_TRUE(RunToEnd());
    // In the second run, check the state at the first CPU test: slots reset, scores zeroed.
    bool checked = false;
    units.cpuTests[0].before = [this, &checked](RunContext&) {
        checked = true;
        EXPECT_FALSE(SlotShown(*this, QStringLiteral("20")));
        EXPECT_EQ(Label(QStringLiteral("WynikLbl20"))->text(), QStringLiteral("w trakcie"));
        EXPECT_EQ(Label(QStringLiteral("WynikLblMore20"))->text(), QStringLiteral("..."));
        // Slot 20 was finished after the first run, so picture 65 here proves it was reset to
        // pending.
        EXPECT_EQ(Label(QStringLiteral("WynikImg20"))->property("picture").toInt(), 65);
        for (std::int32_t s : window->Sequencer().Table().Scores)
            EXPECT_EQ(s, 0);
    };
    // Plugs the units again so the sequencer takes the new before hook.
    Plug();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(checked);
    // The last 3D unit ran once in each run.
    EXPECT_EQ(gfx3[2].runs, 2);
}

TEST_F(MainWindowFixture, RunningSlotsHourglassMovesWhileTheWorkersBusyWait)
{
    // The workers of the first CPU test run until the hourglass has been looked
    // at twice, so both looks fall inside the batch's busy wait.
    std::atomic<bool> looked{false};
    std::vector<int> levels;
    // Records the level at the start, then schedules two more looks on the window's event loop at
    // 4 and 9 frame intervals, far enough apart that the frame must have changed.
    units.cpuTests[0].before = [this, &looked, &levels](RunContext&) {
        levels.push_back(ShownFrameLevel(*this, QStringLiteral("0")));
        for (int delay : {4, 9})
            QTimer::singleShot(delay * ResultSlotView::kFrameIntervalMs, window.get(), [this, &looked, &levels] {
                levels.push_back(ShownFrameLevel(*this, QStringLiteral("0")));
                // looked becomes true only after the third level is recorded, and that releases
                // the workers.
                looked = levels.size() == 3;
            });
    };
    // Workers poll looked every 5 ms, at most 1000 times, so they give up after about 5 seconds if
    // the timers never fire.
    units.cpuTests[0].work = [&looked](int) {
        for (int i = 0; i < 1000 && !looked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    Plug();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], 0);
    EXPECT_NE(levels[1], levels[0]);
    EXPECT_NE(levels[2], levels[1]);
    // Reported: the tick stays, no frame comes over it.
    EXPECT_TRUE(SlotFinished(*this, QStringLiteral("0")));
    const QImage tick = Label(QStringLiteral("WynikImg0"))->pixmap().toImage();
    QTest::qWait(3 * ResultSlotView::kFrameIntervalMs);
    // The picture taken three frame intervals later must be identical, so no animation frame is
    // drawn over a finished slot.
    EXPECT_EQ(Label(QStringLiteral("WynikImg0"))->pixmap().toImage(), tick);
}

TEST_F(MainWindowFixture, StopDuringCpuTestLetsItFinishAndSkipsTheRest)
{
    // The stop button is pressed while test 4 (slot 3) runs its workers.
    units.cpuTests[3].before = [this](RunContext&) {
        // A zero delay puts the stop on the event loop, so it arrives while test 4's workers sleep
        // their 30 ms; that test still finishes.
        QTimer::singleShot(0, window.get(), [this] { window->Sequencer().StopBtnClick(); });
    };
    units.cpuTests[3].work = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    Plug();
    EXPECT_FALSE(RunToEnd());

    EXPECT_TRUE(SlotFinished(*this, QStringLiteral("3")));
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("4")));
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("11")));
    // CPU score over all twelve entries, skipped tests counting 0.
    const ScoreTable& table = window->Sequencer().Table();
    std::int64_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += table.Scores[i];
    // The component divides by 12 however many tests ran; for example, four scores summing to 4800
    // give 400.
    EXPECT_EQ(table.Scores[ScoreTable::kCpuComponent], sum / 12);
    // Slot 4 never ran, so its entry stays 0.
    EXPECT_EQ(table.Scores[4], 0);
    EXPECT_EQ(ram.runs, 0);
    EXPECT_EQ(disk.starts, 0);
    EXPECT_EQ(gfx1.runs, 0);
    EXPECT_EQ(cleanUps, 1); // only the one at the start

    // The text and the JSON say the same: the CPU component, no overall score.
    const QStringList lines = AutoRunReport::Lines(*window);
    // Four slot lines, for slots 0 to 3, and the CPU line, with no overall line.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3\tKompresowanie danych graficznych\t")));
    EXPECT_EQ(lines[4], QStringLiteral("CPU: %1").arg(sum / 12));
    const QDateTime now = QDateTime::currentDateTime();
    // The last argument is whether the run was complete; it is false because the run was stopped.
    const QJsonObject json = ResultsJson::Build(ResultsJson::Collect(*window, now, now, false));
    EXPECT_EQ(json.value(QStringLiteral("components")).toObject(),
              QJsonObject({{QStringLiteral("cpu"), static_cast<int>(sum / 12)}}));
    EXPECT_FALSE(json.contains(QStringLiteral("overall")));

    // Stopped form: information page, main menu usable, top menu locked but Info.
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_EQ(window->CurrentPage(), TMainFrm::InfoTab);
    EXPECT_FALSE(Button(QStringLiteral("RozpocznijTestyBtn"))->Locked());
    EXPECT_TRUE(Button(QStringLiteral("RozpocznijTestyBtn"))->isVisibleTo(window.get()));
    EXPECT_FALSE(Label(QStringLiteral("TrwaAnulowanieLbl"))->isVisibleTo(window.get()));
    EXPECT_FALSE(Button(QStringLiteral("InfoBtn"))->Locked());
    EXPECT_TRUE(Button(QStringLiteral("WynikiBtn"))->Locked());
    // No overall score is shown after a stop: the label reads five zeros, unlike the plain 0 of a
    // complete run that had no units.
    EXPECT_EQ(Label(QStringLiteral("OgolnyWynikLbl"))->text(), QStringLiteral("00000"));
}

TEST_F(MainWindowFixture, StopDuringDiskTestClosesItAndLeavesSlotsPending)
{
    // A hundred polls pass before the disk unit reports finished, so the stop scheduled 1.5 s
    // after Start comes first.
    disk.ticksToRun = 100;
    disk.onStart = [this] { QTimer::singleShot(1500, window.get(), [this] { window->Sequencer().StopBtnClick(); }); };
    EXPECT_FALSE(RunToEnd());
    // The stop closes the disk unit through Stop and never calls ReadResults.
    EXPECT_EQ(disk.stops, 1);
    EXPECT_EQ(disk.reads, 0);
    EXPECT_EQ(cleanUps, 2); // the clean-up after the stage still runs
    for (const char* n : {"14", "15", "15b"}) {
        EXPECT_TRUE(SlotShown(*this, QString::fromLatin1(n))) << n;
        EXPECT_EQ(Label(QStringLiteral("WynikLbl") + QString::fromLatin1(n))->text(), QStringLiteral("w trakcie"));
    }
    EXPECT_EQ(window->Sequencer().Table().Scores[ScoreTable::kDiskComponent], 0);
    // The run is over: the pending hourglasses stand still on the plain picture.
    EXPECT_EQ(Label(QStringLiteral("WynikImg14"))->pixmap().toImage(), skin.Picture(65).toImage());
    QTest::qWait(3 * ResultSlotView::kFrameIntervalMs);
    EXPECT_EQ(Label(QStringLiteral("WynikImg14"))->pixmap().toImage(), skin.Picture(65).toImage());
    EXPECT_EQ(gfx1.runs, 0);
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("16")));
    EXPECT_EQ(window->CurrentStage(), 1);
}

TEST_F(MainWindowFixture, DiskResultsThatCannotBeReadEndTheRunStopped)
{
    // ReadResults throws this text before reporting any disk result.
    disk.failure = QStringLiteral("Failed to get data for 'wynik1'\n\nZa mało wolnego miejsca na dysku.");
    EXPECT_FALSE(RunToEnd());
    EXPECT_EQ(disk.reads, 1);
    EXPECT_EQ(cleanUps, 2); // at the start, and after the disk stage all the same
    for (const char* n : {"14", "15", "15b"})
        EXPECT_EQ(Label(QStringLiteral("WynikLbl") + QString::fromLatin1(n))->text(), QStringLiteral("w trakcie")) << n;
    EXPECT_EQ(gfx1.runs, 0);
    EXPECT_EQ(gfx3[0].runs, 0);
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_EQ(Label(QStringLiteral("OgolnyWynikLbl"))->text(), QStringLiteral("00000"));
    EXPECT_FALSE(Button(QStringLiteral("RozpocznijTestyBtn"))->Locked());
}

TEST_F(MainWindowFixture, EscapeInTheSecond3dWindowEndsTheRun)
{
    // The second 3D unit asks to stop before reporting its result, so slot 19 still finishes but
    // the third 3D unit never runs.
    gfx3[1].pressEscape = true;
    EXPECT_FALSE(RunToEnd());
    EXPECT_TRUE(SlotFinished(*this, QStringLiteral("19")));
    EXPECT_EQ(gfx3[2].runs, 0);
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("20")));
    EXPECT_EQ(window->CurrentStage(), 1);
}

TEST_F(MainWindowFixture, EscapeInTheFirst2dWindowSkipsTheSecond)
{
    // Asks to stop from inside the first 2D test, before its result is reported.
    gfx1.during = [](RunContext& context) { context.RequestStop(); };
    EXPECT_FALSE(RunToEnd());
    EXPECT_TRUE(SlotFinished(*this, QStringLiteral("16")));
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("17")));
    EXPECT_EQ(gfx3[0].runs, 0);
}

TEST_F(MainWindowFixture, MissingTestsPassStraightOn)
{
    // An empty set of units, with no CPU tests and no unit objects; the run still reaches stage 7.
    window->Sequencer().SetUnits(TestUnits{});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(window->CurrentStage(), 7);
    // All components are 0, so the overall score shows as a plain 0.
    EXPECT_EQ(Label(QStringLiteral("OgolnyWynikLbl"))->text(), QStringLiteral("0"));
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("18")));
}

TEST_F(MainWindowFixture, ChosenGroupsRunAloneAndReportNoOverallScore)
{
    struct Case {
        unsigned groups;
        std::vector<int> reportedSlots; // in run order
        int ram, diskStarts, gfx2d, gfx3d;
        QStringList scoreLines; // after the slot lines
    };
    const std::vector<int> cpuSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // groups is a bit mask, and the expected slots show which bit is which: 0x1 is CPU, 0x2 RAM,
    // 0x4 disk, 0x8 2D and 0x10 3D.
    const Case cases[] = {
        {0x2 | 0x8, {12, 16, 17}, 1, 0, 1, 0, {"RAM: 3000", "2D: 2145"}},
        {0x4 | 0x10, {14, 15, 25, 18, 19, 20}, 0, 1, 0, 1, {"HDD: 4560", "3D: 1900"}},
        {0x1, cpuSlots, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        // A fresh window and fresh counters for each case.
        ram.runs = disk.starts = gfx1.runs = gfx3[2].runs = cleanUps = 0;
        // Counters are zeroed on the line before because SetUp does not touch them; SetUp then
        // replaces the window, so each case starts at stage 1 with no results.
        SetUp();
        window->Sequencer().SelectGroups(c.groups);
        // A partial selection is not a full run, which is why no overall line is expected.
        EXPECT_FALSE(window->Sequencer().FullRun());
        ASSERT_TRUE(RunToEnd());
        std::vector<int> reported;
        for (const RunSequencer::SlotResult& r : window->Sequencer().Results())
            reported.push_back(r.slot);
        EXPECT_EQ(reported, c.reportedSlots);
        EXPECT_EQ(ram.runs, c.ram);
        EXPECT_EQ(disk.starts, c.diskStarts);
        EXPECT_EQ(gfx1.runs, c.gfx2d);
        EXPECT_EQ(gfx3[2].runs, c.gfx3d);
        // The data files go after the disk stage, tested or not.
        EXPECT_EQ(cleanUps, 2);

        const QStringList lines = AutoRunReport::Lines(*window);
        // One line per reported slot plus one score line per chosen group: one for the CPU case
        // and two for the others.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.reportedSlots.size()) + (c.groups == 0x1 ? 1 : 2));
        if (c.groups == 0x1) {
            EXPECT_EQ(lines.last(),
                      QStringLiteral("CPU: %1").arg(window->Sequencer().Table().Scores[ScoreTable::kCpuComponent]));
        } else {
            EXPECT_EQ(lines.mid(lines.size() - 2), c.scoreLines);
        }
    }
}

TEST_F(MainWindowFixture, ResultsKeepTheMeasurementsOfTheRun)
{
    ASSERT_TRUE(RunToEnd());
    const auto& results = window->Sequencer().Results();
    // 21 results: 12 CPU, 1 RAM, 3 disk (slots 14, 15 and 25), 2 for 2D and 3 for 3D.
    ASSERT_EQ(results.size(), 21u);
    EXPECT_EQ(results[12].slot, 12);
    EXPECT_EQ(results[12].score, 3000);
    EXPECT_EQ(results[12].detail, QStringLiteral("2900.29 MB/s"));
    EXPECT_DOUBLE_EQ(results[12].value, 2900.29);
    // Results follow run order (slots 0 to 11, then 12, 14, 15 and 25), so index 15 holds the disk
    // seek result from slot 25.
    EXPECT_EQ(results[15].slot, 25);
    EXPECT_DOUBLE_EQ(results[15].value, 10.0);
    // A CPU slot's value is the time its detail shows.
    EXPECT_EQ(results[0].detail, QString::number(results[0].value) + QStringLiteral(" ms"));
    EXPECT_TRUE(window->Sequencer().FullRun());
    EXPECT_EQ(AutoRunReport::Lines(*window).last(),
              QStringLiteral("Ogólny wynik: %1").arg(window->Sequencer().Table().Overall()));
}

TEST_F(MainWindowFixture, ErrorInsideAStageEndsTheRunUsable)
{
    // The prime test's files cannot be written: its slot has no score but the
    // reason, no later test starts, and the window is usable again.
    units.cpuTests[9].after = [](RunContext&) {
        // Of the two texts, the slot's detail label shows the second.
        throw RunError(QStringLiteral("Cannot create file \"x\". full"),
                       QStringLiteral("Nie można utworzyć pliku \"x\". pełny"));
    };
    Plug();
    EXPECT_FALSE(RunToEnd());
    EXPECT_FALSE(SlotFinished(*this, QStringLiteral("9")));
    // The score label shows the error word and the detail label shows the reason, in place of a
    // score.
    EXPECT_EQ(Label(QStringLiteral("WynikLbl9"))->text(), QStringLiteral("błąd"));
    EXPECT_EQ(Label(QStringLiteral("WynikLblMore9"))->text(), QStringLiteral("Nie można utworzyć pliku \"x\". pełny"));
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("10")));
    EXPECT_EQ(ram.runs, 0);
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_FALSE(Button(QStringLiteral("RozpocznijTestyBtn"))->Locked());
    EXPECT_FALSE(Button(QStringLiteral("StopBtn"))->isVisibleTo(window.get()));
}

TEST_F(MainWindowFixture, JsonOfARunEndedByAnErrorScoresTheGroupThatRan)
{
    // The run ends inside the CPU stage, before the stage has computed its
    // component: the JSON's CPU component still counts the nine tests that
    // scored (the failed tenth counts 0).
    units.cpuTests[9].after = [](RunContext&) { throw RunError(QStringLiteral("Cannot create file \"x\". full")); };
    Plug();
    EXPECT_FALSE(RunToEnd());
    std::int64_t sum = 0;
    for (const RunSequencer::SlotResult& r : window->Sequencer().Results())
        sum += r.score;
    // Nine scored slots and the failed tenth, so sum covers everything the component should count.
    ASSERT_EQ(window->Sequencer().Results().size(), 10u);
    EXPECT_TRUE(window->Sequencer().Results().back().failed);
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonObject json = ResultsJson::Build(ResultsJson::Collect(*window, now, now, false));
    const QJsonObject components = json.value(QStringLiteral("components")).toObject();
    EXPECT_EQ(components.keys(), QStringList{QStringLiteral("cpu")});
    // Guards against a vacuous match: if every score were 0, the component check would pass
    // trivially.
    EXPECT_NE(sum / 12, 0);
    EXPECT_EQ(components.value(QStringLiteral("cpu")).toInt(), sum / 12);
    EXPECT_FALSE(json.contains(QStringLiteral("overall")));
    // The text lines say the same.
    const QStringList lines = AutoRunReport::Lines(*window);
    // Ten slot lines and one CPU line.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.last(), QStringLiteral("CPU: %1").arg(sum / 12));
}

TEST_F(MainWindowFixture, AFailedCpuTestHasNoScoreAndStopsTheRun)
{
    const QString reason = QStringLiteral("Brak archiwum \"gfx2.7z\".");
    // Only the worker given 2 throws; the other workers finish normally.
    units.cpuTests[4].numberedWorkers = true;
    units.cpuTests[4].work = [reason](int n) {
        if (n == 2)
            throw RunError(reason);
    };
    Plug();
    QByteArray said;
    bool complete = true;
    // Captures standard error, where unattended messages go, for the whole run.
    said = StandardError([&] { complete = RunToEnd(); });
    EXPECT_FALSE(complete);
    // The slot says why, without a score; no later test runs.
    EXPECT_EQ(Label(QStringLiteral("WynikLbl4"))->text(), QStringLiteral("błąd"));
    EXPECT_EQ(Label(QStringLiteral("WynikLblMore4"))->text(), reason);
    EXPECT_FALSE(SlotFinished(*this, QStringLiteral("4")));
    EXPECT_EQ(window->Sequencer().Table().Scores[4], 0);
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("5")));
    EXPECT_EQ(ram.runs, 0);
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_FALSE(Button(QStringLiteral("RozpocznijTestyBtn"))->Locked());
    EXPECT_TRUE(said.contains(
        QStringLiteral("Test \"Dekompresowanie danych graficznych\" nie powiódł się. %1").arg(reason).toUtf8()))
        << said.constData();

    std::int64_t sum = 0;
    for (int slot = 0; slot < 4; ++slot)
        sum += window->Sequencer().Table().Scores[slot];
    const QStringList lines = AutoRunReport::Lines(*window);
    // Slots 0 to 3, the failed slot 4 with its reason in place of a score, and the CPU line.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[4], QStringLiteral("4\tDekompresowanie danych graficznych\tbłąd\t") + reason);
    EXPECT_EQ(lines[5], QStringLiteral("CPU: %1").arg(sum / 12));
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonObject json = ResultsJson::Build(ResultsJson::Collect(*window, now, now, complete));
    // Five slot objects: slots 0 to 3 and the failed slot 4.
    const QJsonArray slotArray = json.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(slotArray.size(), 5);
    // A failed slot's score is JSON null, not 0.
    EXPECT_EQ(slotArray[4].toObject().value(QStringLiteral("score")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(slotArray[4].toObject().value(QStringLiteral("detail")).toString(), reason);
    EXPECT_EQ(json.value(QStringLiteral("components")).toObject(),
              QJsonObject({{QStringLiteral("cpu"), static_cast<int>(sum / 12)}}));
    EXPECT_FALSE(json.contains(QStringLiteral("overall")));
    EXPECT_EQ(json.value(QStringLiteral("complete")), QJsonValue(false));
}

TEST_F(MainWindowFixture, UnpackingIntoAPlantedLinkFailsTheTestAndWritesNothingThere)
{
    // The real CPU tests, with small counts, over the run's own data folder.
    CpuWorkloadCounts counts;
    counts.integrationIntervals = 1000;
    counts.needleThrows = 1000;
    counts.mathIterations = 1000;
    counts.loopLast = 1000;
    counts.randomLines = 10;
    counts.primes = 10;
    counts.packPictureRepetitions = counts.unpackPictureRepetitions = counts.conversionRepetitions = 1;
    counts.jpegRepetitions = counts.packTextRepetitions = counts.unpackTextRepetitions = 1;
    // The real CPU tests, given tiny workloads, write their data under the fixture folder.
    units.cpuTests = CpuTests::Make(window->Sequencer().Memo1(), counts, DataFiles(folder.path()));
    Plug();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data")));
    // Plants data/gfx as a symbolic link to another temporary folder before the run starts.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(folder.filePath(QStringLiteral("data/gfx"))).constData()),
              0);
    bool complete = true;
    StandardError([&] { complete = RunToEnd(); });
    EXPECT_FALSE(complete);
    // Nothing may be unpacked through the link, so the linked folder must stay empty.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // Tests up to slot 3 finish; the unpacking test in slot 4 reports the refusal and ends the
    // run.
    EXPECT_TRUE(SlotFinished(*this, QStringLiteral("3")));
    EXPECT_EQ(Label(QStringLiteral("WynikLbl4"))->text(), QStringLiteral("błąd"));
    EXPECT_TRUE(Label(QStringLiteral("WynikLblMore4"))
                    ->text()
                    .startsWith(QStringLiteral("Nie można rozpakować archiwum \"gfx0.7z\". ")))
        << Label(QStringLiteral("WynikLblMore4"))->text().toStdString();
    EXPECT_FALSE(SlotShown(*this, QStringLiteral("5")));
    EXPECT_EQ(window->CurrentStage(), 1);
}

TEST_F(MainWindowFixture, LogoFilesThatCannotBeWrittenStopTheStart)
{
    // A folder where a logo file should go.
    QDir(folder.path()).mkpath(QStringLiteral("data/logo3.png"));
    // A folder named like logo3.png makes that file impossible to write, so the start is refused
    // and the window stays usable at stage 1.
    EXPECT_FALSE(window->Sequencer().RozpocznijTestyBtnClick());
    EXPECT_FALSE(window->Sequencer().Running());
    EXPECT_FALSE(Button(QStringLiteral("RozpocznijTestyBtn"))->Locked());
    EXPECT_EQ(window->CurrentStage(), 1);
}

TEST_F(MainWindowFixture, LogoFilesOnAFullDiskSayWhy)
{
    // The disk fills while the first picture is written (here a file size
    // limit): the message gives the system's reason, not an unknown error.
    // Standard error goes to a pipe, which the limit does not cut.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(pipeEnds[1], 2);
    bool started = true;
    {
        FileSizeLimit cut(100);
        EXPECT_TRUE(cut.set);
        started = window->Sequencer().RozpocznijTestyBtnClick();
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(pipeEnds[1]);
    QByteArray said;
    char buffer[4096];
    // Reads until end of file, which arrives because both write ends are gone: descriptor 2 was
    // restored and pipeEnds[1] was closed.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(pipeEnds[0]);
    EXPECT_FALSE(started);
    const QString message = QString::fromUtf8(said).trimmed();
    // The message must name the first picture and end with the system's text for EFBIG, the error
    // that writing past a file size limit raises.
    EXPECT_TRUE(message.contains(QStringLiteral("logo0.png")) &&
                message.endsWith(QStringLiteral(". ") + PolishSystemError::Of(EFBIG) + u'.'))
        << said.constData();
}

TEST_F(MainWindowFixture, StartRemovesWhatAnEarlierRunLeftBeforeWriting)
{
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    const QString logo = folder.filePath(QStringLiteral("data/logo0.png"));
    QFile old(logo);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("left by a stopped run");
    old.close();
    QStringList seen; // logo0.png's first bytes at each clean-up
    // Records the first four bytes of logo0.png at each clean-up, or "-" when the file cannot be
    // opened.
    units.removeTemporaryData = [&] {
        QFile file(logo);
        seen << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.read(4)) : QStringLiteral("-"));
    };
    Plug();
    ASSERT_TRUE(RunToEnd());
    // Before the new pictures were written, and again after the disk stage.
    EXPECT_EQ(seen, QStringList({QStringLiteral("left"), QStringLiteral("\x89PNG")}));
}

TEST_F(MainWindowFixture, DataFolderProblemsNameTheFolder)
{
    // The data folder a link to a folder elsewhere: nothing is written there.
    QTemporaryDir elsewhere;
    // This time data itself is a link, so the start must refuse before writing anything or calling
    // the clean-up.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(folder.filePath(QStringLiteral("data"))).constData()),
              0);
    bool started = true;
    QByteArray said = StandardError([&] { started = window->Sequencer().RozpocznijTestyBtnClick(); });
    EXPECT_FALSE(started);
    EXPECT_TRUE(
        said.contains(QFile::encodeName(folder.filePath(QStringLiteral("data"))) + "\" jest dowiązaniem symbolicznym"))
        << said.constData();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(cleanUps, 0);

    // A folder that cannot be created is named with the reason, not a file in it.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data")));
    // A plain file where the hdd folder would have to be created.
    QFile blocker(folder.filePath(QStringLiteral("data/hdd")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    said = StandardError([&] { started = window->Sequencer().RozpocznijTestyBtnClick(); });
    EXPECT_FALSE(started);
    EXPECT_TRUE(
        said.contains(QFile::encodeName(folder.filePath(QStringLiteral("data/hdd"))) + "\" nie jest katalogiem"))
        << said.constData();
    EXPECT_FALSE(said.contains("logo0.png")) << said.constData();
}

// A user store that cannot take the disk results is named before anything of
// the run happens, not at the disk stage minutes later; a run without the
// disk does not need it.
TEST_F(MainWindowFixture, UnusableStoreStopsTheStartOfARunThatTestsTheDisk)
{
    // The store path is built from XDG_CONFIG_HOME, which the test main points at a scratch
    // folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString store = config + QStringLiteral("/KestrovaTest/registry.sqlite3");
    const QString moved = config + QStringLiteral("/KestrovaTest/registry.sqlite3.usable");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    // Moves any existing store aside, to be put back at the end; the rename simply fails when
    // there is no store yet.
    QFile::rename(store, moved);
    // Puts a FIFO in place of the store file, which the expected message names as not a regular
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    // The real disk unit, over a folder that does not exist, replaces the quick one for this test.
    DiskTest real(folder.filePath(QStringLiteral("no-hdd")));
    units.disk = &real;
    Plug();

    bool started = true;
    const QString said =
        QString::fromUtf8(StandardError([&] { started = window->Sequencer().RozpocznijTestyBtnClick(); }));
    EXPECT_FALSE(started);
    EXPECT_TRUE(said.contains(QStringLiteral("Nie można użyć pliku ustawień „%1”: to kolejka FIFO, a nie zwykły plik."
                                             "\n\nTest dysku zapisuje tam swoje wyniki, więc testy nie zostały "
                                             "rozpoczęte.")
                                  .arg(store)))
        << said.toStdString();
    EXPECT_FALSE(window->Sequencer().Running());
    EXPECT_EQ(window->CurrentStage(), 1);
    EXPECT_EQ(cleanUps, 0);
    // No logo was written, so the store is checked before the data folder is prepared.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("data/logo0.png"))));

    // Without the disk the store is not asked about.
    window->Sequencer().SelectGroups(0x1F & ~(1u << 2));
    EXPECT_TRUE(RunToEnd());
    window->Sequencer().SelectGroups(RunSequencer::kAllGroups);

    // Removes the FIFO and restores the moved store, so later tests in the same process find it
    // again.
    ASSERT_TRUE(QFile::remove(store));
    QFile::rename(moved, store);
}
