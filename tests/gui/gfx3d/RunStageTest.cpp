#include "../app/MainWindowFixture.h"
#include "support/XTestClient.h"

#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/RenderUnit3.h"
#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/TTest3d3Frm.h"
#include "bench/gfx3d/TTest3dFrm.h"
#include "common/ProgramFolder.h"
#include "run/ScoreRules.h"

#include <QElapsedTimer>
#include <QFile>

namespace
{

// Readings 0.2 s apart after a wait that covers loading the character (over
// a second on a busy machine) and the first statistics interval.
const FpsSampler::Timing kQuick{4000, 200, 10};

// The real 3D windows in a run whose other tests are fast stand-ins.
class RunStageTest : public MainWindowFixture
{
public:
    void SetUp() override
    {
        // Built with the tests into the program folder.
        ASSERT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("tiny.x")));
        MainWindowFixture::SetUp();
        units.test3d[0] = &first;
        units.test3d[1] = &second;
        units.test3d[2] = &third;
        Plug();
    }

    QString Detail(int slot) const { return Label(QStringLiteral("WynikLblMore%1").arg(slot))->text(); }
    bool Finished(int slot) const
    {
        return Label(QStringLiteral("WynikImg%1").arg(slot))->property("picture").toInt() == 66;
    }

    TTest3dFrm first{ProgramFolder(), kQuick, 100};
    TTest3d2Frm second{std::make_unique<RenderUnit2>(ProgramFolder()), kQuick, 100};
    TTest3d3Frm third{std::make_unique<RenderUnit3>(ProgramFolder()), kQuick, 100};
};

} // namespace

TEST_F(RunStageTest, TheStageChainsTheThreeTestsAndTheResultsShowARealComponent)
{
    // Three measured tests of about seven seconds each, longer on a busy machine.
    ASSERT_TRUE(RunToEnd(90000));
    const ScoreTable& table = window->Sequencer().Table();
    // Each test ended by its timer after the tenth reading, with frames
    // measured, and scored the whole-number mean of its readings.
    const Test3dWindow* tests[] = {&this->first, &second, &third};
    const int references[] = {943, 724, 218};
    for (int i = 0; i < 3; ++i) {
        const int slot = 18 + i;
        const FpsSampler& sampler = tests[i]->Sampler();
        EXPECT_EQ(sampler.SampleCount(), 10) << slot;
        EXPECT_GT(sampler.FpsSum(), 0.0) << slot;
        const int fps = static_cast<int>(sampler.FpsSum() / 10);
        EXPECT_EQ(Detail(slot), QStringLiteral("%1 fps").arg(fps)) << slot;
        if (fps > 0) {
            EXPECT_EQ(table.Scores[slot], ScoreRules::RateScore(fps, 5000, references[i], false)) << slot;
        } else { // a very slow machine: the fallback score
            EXPECT_GE(table.Scores[slot], 1) << slot;
            EXPECT_LE(table.Scores[slot], 4) << slot;
        }
    }
    EXPECT_GT(table.Scores[18], 4); // test 1 runs fast enough anywhere to beat the fallback scores
    EXPECT_EQ(table.Score3d(), (table.Scores[18] + table.Scores[19] + table.Scores[20]) / 3);
    for (int slot : {18, 19, 20})
        EXPECT_TRUE(Finished(slot)) << slot;
    EXPECT_EQ(Label(QStringLiteral("Gpu3dWynikLbl"))->text(), QStringLiteral("3D: %1").arg(table.Score3d()));
    EXPECT_FALSE(this->first.isVisible());
}

TEST_F(RunStageTest, EscapeInTheFirstTestEndsTheRunWithoutStartingTheOthers)
{
    XTestClient user;
    ASSERT_TRUE(user.IsOpen());
    QSignalSpy ended(window.get(), &TMainFrm::runEnded);
    ASSERT_TRUE(window->Sequencer().RozpocznijTestyBtnClick());
    QElapsedTimer clock;
    clock.start();
    while (!first.Running() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(first.Running());
    clock.restart();
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    user.PressEscape();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(ended.takeFirst().at(0).toBool()); // stopped, not complete
    EXPECT_TRUE(window->Sequencer().StopRequested());
    EXPECT_TRUE(Finished(18));
    EXPECT_TRUE(Detail(18).endsWith(QStringLiteral(" fps")));
    EXPECT_FALSE(Finished(19));
    EXPECT_FALSE(Finished(20));
}
