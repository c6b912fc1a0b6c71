#include "support/RecordingRunContext.h"

#include "bench/memdisk/DiskTest.h"
#include "common/ProgramFolder.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"
#include "platform/UserRegistry.h"
#include "support/TrialHdd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{

// Where the test hdd reports.
const QString kKey = QString::fromLatin1(TrialHdd::kKey);

// The test hdd copied as target.
bool CopyTrialHdd(const QString& target)
{
    return QFile::copy(ProgramFolder() + QString::fromLatin1(TrialHdd::kProgram), target);
}

// The disk stage against the test hdd, copied under a name of its own into a
// program folder of its own, so that stopping it touches nothing else.
class DiskStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        program = scratch.filePath(QStringLiteral("hdd-stage%1").arg(::getpid()));
        ASSERT_TRUE(CopyTrialHdd(program));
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
    // Every span the test hdd measures is one clock step: 10,000 ms each.
    DiskTest test(
        program,
        {QStringLiteral("--size"), QStringLiteral("8"), QStringLiteral("--clock-step"), QStringLiteral("10000")}, kKey);
    RecordingRunContext context;
    test.Start();
    ASSERT_TRUE(WaitWhileRunning(test, context, 120000));
    test.ReadResults(context);

    EXPECT_TRUE(context.messages.empty());
    ASSERT_EQ(context.reports.size(), 3u);
    // The stage counts 1024 MB per rate; scores against the references
    // 14,628 (write), 12,800 (read) and 5000 (seek) ms for 5000 points.
    struct Expected {
        int slot;
        const char* detail;
        std::int32_t score;
    };
    const Expected expected[] = {{14, "102.40 MB/s", 7314}, {15, "102.40 MB/s", 6400}, {25, "20.00 ms", 2500}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].slot);
        EXPECT_EQ(context.reports[i].slot, expected[i].slot);
        EXPECT_EQ(context.reports[i].detail.toStdString(), expected[i].detail);
        EXPECT_EQ(context.reports[i].score, expected[i].score);
    }
    // (2 × 7314 + 2 × 6400 + 2500) / 5, rounded down.
    EXPECT_EQ(context.table.ComputeDisk(), 5985);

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

namespace
{

// The stage as a process of its own (disk_stage_runner), with hdd beside it
// in a program folder of their own.
class StageProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        folder = scratch.filePath(QStringLiteral("prog/"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(CopyTrialHdd(folder + QStringLiteral("hdd")));
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("disk_stage_runner"),
                                folder + QStringLiteral("disk_stage_runner")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("cfg")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.filePath(QStringLiteral("cache")));
        runner.setProcessEnvironment(env);
        runner.setProgram(folder + QStringLiteral("disk_stage_runner"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("cfg"))));
    }

    QString DataFile(int n) const { return folder + QStringLiteral("data/hdd/testdata%1.dat").arg(n); }
    bool WaitFor(const std::function<bool()>& done, int limitMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < limitMs)
            QThread::msleep(2);
        return done();
    }
    // The hdd running from the program folder, 0 when none.
    pid_t RunningHdd() const
    {
        for (const ProcessTable::Entry& entry : ProcessTable::Snapshot())
            if (entry.exePath == folder + QStringLiteral("hdd"))
                return entry.pid;
        return 0;
    }
    int StoredResults()
    {
        UserRegistry store;
        int found = 0;
        for (const char* name : {"wynik1", "wynik2", "wynik3"})
            found += store.Read(kKey, QString::fromLatin1(name)).has_value() ? 1 : 0;
        return found;
    }
    // Copies hdd and the stage runner into a folder named "prog\xff\xfe" and
    // points the runner at them through a link whose own name is plain: the
    // program finds its real folder by itself.
    void RunFromAFolderWhoseNameIsNotUtf8()
    {
        odd = QFile::encodeName(scratch.path()).toStdString() + "/prog\xff\xfe";
        ASSERT_TRUE(std::filesystem::create_directory(odd));
        for (const char* name : {"hdd", "disk_stage_runner"})
            std::filesystem::copy_file(QFile::encodeName(folder).toStdString() + name, odd + "/" + name);
        const QString link = scratch.filePath(QStringLiteral("runner"));
        ASSERT_EQ(::symlink((odd + "/disk_stage_runner").c_str(), QFile::encodeName(link).constData()), 0);
        runner.setProgram(link);
    }
    // Qt cannot name that folder to remove it with the scratch folder.
    void TearDown() override
    {
        if (!odd.empty())
            std::filesystem::remove_all(odd);
    }

    QTemporaryDir scratch;
    QString folder;
    QProcess runner;
    std::string odd;
};

} // namespace

// Benchmark killed during the disk stage: its hdd ends too, with its files,
// instead of measuring on and storing values nobody reads.
TEST_F(StageProcessTest, KilledStageTakesItsHddWithIt)
{
    runner.setArguments({kKey, QStringLiteral("--size"), QStringLiteral("1024")});
    runner.start();
    ASSERT_TRUE(runner.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(DataFile(1)); }));
    ProcessHandle hdd(RunningHdd());
    ASSERT_TRUE(hdd.IsRunning());

    ::kill(static_cast<pid_t>(runner.processId()), SIGKILL);
    ASSERT_TRUE(runner.waitForFinished(5000));
    EXPECT_TRUE(hdd.WaitForEnd(60000));
    EXPECT_EQ(StoredResults(), 0);
    EXPECT_FALSE(QFileInfo::exists(DataFile(1)));
    EXPECT_FALSE(QFileInfo::exists(DataFile(2)));
}

// An hdd started by hand just before the stage: the stage's own hdd refuses
// the shared data folder at once, and the other's values, stored while the
// stage waited, are not shown as the run's.
TEST_F(StageProcessTest, AnotherHddsValuesAreNotTakenForTheRuns)
{
    QProcess other;
    other.setProcessEnvironment(runner.processEnvironment());
    other.start(folder + QStringLiteral("hdd"), {QStringLiteral("--size"), QStringLiteral("1024")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(DataFile(1)); }));

    runner.setArguments({kKey, QStringLiteral("--size"), QStringLiteral("4")});
    runner.start();
    ASSERT_TRUE(runner.waitForFinished(120000));
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);

    EXPECT_EQ(runner.exitCode(), 1);
    EXPECT_TRUE(runner.readAllStandardOutput().trimmed() == "started");
    const QString error = QString::fromUtf8(runner.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral(
        "Failed to get data for 'wynik1'\n\nProgram hdd nie mierzył, bo w tym samym folderze danych mierzył już "
        "inny program hdd. Wyniki w ustawieniach zapisał inny program hdd niż uruchomiony przez ten test, więc nie "
        "zostały użyte.")))
        << error.toStdString();
    // Left for whoever started the other one.
    EXPECT_EQ(StoredResults(), 3);
}

// A program folder whose name is not valid UTF-8: hdd is started by the
// folder's bytes as they are.
TEST_F(StageProcessTest, ProgramFolderWhoseNameIsNotUtf8)
{
    RunFromAFolderWhoseNameIsNotUtf8();
    if (HasFatalFailure())
        return;
    runner.setArguments({kKey, QStringLiteral("--size"), QStringLiteral("4")});
    runner.start();
    ASSERT_TRUE(runner.waitForFinished(120000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    const QList<QByteArray> lines = runner.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("14\t"));
    EXPECT_TRUE(lines[2].startsWith("15\t"));
    EXPECT_TRUE(lines[3].startsWith("25\t"));
}

// The stop button in such a folder: hdd's path does not survive a round
// trip through a QString, so the stage ends its own hdd by its id.
TEST_F(StageProcessTest, StopInAProgramFolderWhoseNameIsNotUtf8)
{
    RunFromAFolderWhoseNameIsNotUtf8();
    if (HasFatalFailure())
        return;
    runner.setArguments({QStringLiteral("stop:") + kKey, QStringLiteral("--size"), QStringLiteral("1024")});
    runner.start();
    ASSERT_TRUE(runner.waitForFinished(120000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(runner.readAllStandardOutput().toStdString(), "started\nrunning before stop: 1\nrunning after stop: 0\n");
    EXPECT_EQ(StoredResults(), 0);
}
