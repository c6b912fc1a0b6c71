#include "../app/MainWindowFixture.h"
#include "support/XTestClient.h"

#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/TTest3d3Frm.h"
#include "bench/gfx3d/TTest3dFrm.h"
#include "common/ProgramFolder.h"
#include "run/ScoreRules.h"

#include <QElapsedTimer>
#include <QFile>

namespace
{

// Readings 0.1 s apart after a wait that covers loading the character.
const FpsSampler::Timing kQuick{2500, 100, 10};

// The real 3D windows in a run whose other tests are fast stand-ins.
class RunStageTest : public MainWindowFixture
{
public:
    void SetUp() override
    {
        if (!QFile::exists(ProgramFolder() + QStringLiteral("tiny.x")))
            GTEST_SKIP() << "the 3D media are not built";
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
    TTest3d2Frm second{nullptr, kQuick, 100};
    TTest3d3Frm third{nullptr, kQuick, 100};
};

} // namespace

TEST_F(RunStageTest, TheStageChainsTheThreeTestsAndTheResultsShowARealComponent)
{
    ASSERT_TRUE(RunToEnd());
    const ScoreTable& table = window->Sequencer().Table();
    const QString first = Detail(18);
    ASSERT_TRUE(first.endsWith(QStringLiteral(" fps"))) << first.toStdString();
    const int fps = first.chopped(4).toInt();
    EXPECT_GT(fps, 0);
    EXPECT_EQ(table.Scores[18], ScoreRules::RateScore(fps, 5000, 943, false));
    // Tests 2 and 3 have no scene yet: they ran and scored no frames.
    EXPECT_EQ(Detail(19), QStringLiteral("0 fps"));
    EXPECT_EQ(Detail(20), QStringLiteral("0 fps"));
    for (int slot : {18, 19, 20})
        EXPECT_TRUE(Finished(slot)) << slot;
    EXPECT_EQ(Label(QStringLiteral("Gpu3dWynikLbl"))->text(), QStringLiteral("3D: %1").arg(table.Score3d()));
    EXPECT_GT(table.Score3d(), 4); // more than three fallback scores could give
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
    while (!first.Running() && clock.elapsed() < 20000)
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
