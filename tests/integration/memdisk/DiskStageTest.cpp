#include "support/RecordingRunContext.h"

#include "bench/memdisk/DiskTest.h"
#include "common/ProgramFolder.h"
#include "platform/UserRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

// Where hdd --size reports.
const QString kKey = QStringLiteral("Software\\KestrovaTest\\hdd --size");

// The disk stage against the real hdd, copied under a name of its own into a
// program folder of its own, so that stopping it touches nothing else.
class DiskStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        program = scratch.filePath(QStringLiteral("hdd-stage%1").arg(::getpid()));
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("hdd"), program));
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("data/hdd"))));
        // The started program inherits these.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("cfg"))));
        QLocale::setDefault(QLocale::c());
    }

    QString DataFile(int n) const { return scratch.filePath(QStringLiteral("data/hdd/testdata%1.dat").arg(n)); }

    // The stage's poll, faster than once a second.
    bool WaitWhileRunning(DiskTest& test, RecordingRunContext& context, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (test.IsRunning()) {
            if (clock.elapsed() > limitMs)
                return false;
            context.ProcessEvents();
            QThread::msleep(50);
        }
        return true;
    }

    QTemporaryDir scratch;
    QString program;
};

} // namespace

TEST_F(DiskStageTest, RealRunFillsTheThreeSlotsAndConsumesTheResults)
{
    DiskTest test(program, {QStringLiteral("--size"), QStringLiteral("8")}, kKey);
    RecordingRunContext context;
    test.Start();
    ASSERT_TRUE(WaitWhileRunning(test, context, 120000));
    test.ReadResults(context);

    EXPECT_TRUE(context.messages.empty());
    ASSERT_EQ(context.reports.size(), 3u);
    const QRegularExpression rate(QStringLiteral("^\\d*\\.\\d\\d MB/s$"));
    const QRegularExpression seek(QStringLiteral("^\\d+\\.\\d\\d ms$"));
    EXPECT_EQ(context.reports[0].slot, 14);
    EXPECT_TRUE(rate.match(context.reports[0].detail).hasMatch()) << context.reports[0].detail.toStdString();
    EXPECT_EQ(context.reports[1].slot, 15);
    EXPECT_TRUE(rate.match(context.reports[1].detail).hasMatch()) << context.reports[1].detail.toStdString();
    EXPECT_EQ(context.reports[2].slot, 25);
    EXPECT_TRUE(seek.match(context.reports[2].detail).hasMatch()) << context.reports[2].detail.toStdString();
    EXPECT_GT(context.reports[2].score, 0);
    EXPECT_GT(context.table.ComputeDisk(), 0);

    UserRegistry store;
    for (const char* name : {"wynik1", "wynik2", "wynik3"})
        EXPECT_FALSE(store.Read(kKey, QString::fromLatin1(name)).has_value()) << name;
    // hdd takes its 16 MiB of files with it once it has measured.
    EXPECT_FALSE(QFileInfo::exists(DataFile(1)));
    EXPECT_FALSE(QFileInfo::exists(DataFile(2)));
}

TEST_F(DiskStageTest, StopClosesTheProgramAndTheStageReadsNothing)
{
    DiskTest test(program, {QStringLiteral("--size"), QStringLiteral("512")}, kKey);
    RecordingRunContext context;
    test.Start();
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(DataFile(1)) && clock.elapsed() < 30000)
        QThread::msleep(2);
    ASSERT_TRUE(test.IsRunning());

    // The stop button: close the program, then the next poll finds it gone.
    test.Stop();
    context.RequestStop();
    EXPECT_FALSE(test.IsRunning());
    test.ReadResults(context); // skipped: the stop is requested
    EXPECT_TRUE(context.reports.empty());
    EXPECT_TRUE(context.messages.empty());

    UserRegistry store;
    for (const char* name : {"wynik1", "wynik2", "wynik3"})
        EXPECT_FALSE(store.Read(kKey, QString::fromLatin1(name)).has_value()) << name;
}
