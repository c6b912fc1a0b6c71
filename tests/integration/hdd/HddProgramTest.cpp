#include "common/ProgramFolder.h"
#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"
#include "platform/UserRegistry.h"
#include "support/TrialHdd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace
{

const QString kKey = QStringLiteral("Software\\KestrovaTest");
const QString kTrialKey = QString::fromLatin1(TrialHdd::kKey);
const QStringList kResults{QStringLiteral("wynik1"), QStringLiteral("wynik2"), QStringLiteral("wynik3")};

// The test hdd (or, where a test says so, the shipped one) copied as hdd into
// a program folder of its own, with a user store of its own and no display
// needed.
class HddProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        program = scratch.filePath(QStringLiteral("hdd"));
        Install(TrialHdd::kProgram);
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("data/hdd"))));
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("runtime"))));
        QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("cfg")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        process.setProgram(program);
    }

    // name: a program of the build, installed as hdd.
    void Install(const char* name)
    {
        QFile::remove(program);
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QString::fromLatin1(name), program)) << name;
    }

    QString StorePath() const { return scratch.filePath(QStringLiteral("cfg/KestrovaTest/registry.sqlite3")); }
    QString DataFile(int n) const { return scratch.filePath(QStringLiteral("data/hdd/testdata%1.dat").arg(n)); }

    int StoredResults(const QString& key = kKey)
    {
        UserRegistry store(StorePath());
        int found = 0;
        for (const QString& name : kResults)
            found += store.Read(key, name).has_value() ? 1 : 0;
        return found;
    }

    // Waits until the file appears while the program still runs.
    bool WaitForFile(const QString& path)
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(path) && process.state() == QProcess::Running && clock.elapsed() < 30000)
            QThread::msleep(1);
        return QFile::exists(path) && process.state() == QProcess::Running;
    }

    QTemporaryDir scratch;
    QString program;
    QProcess process;
};

} // namespace

TEST_F(HddProgramTest, SmallRunStoresItsResultsApartFromARealRunsAndRemovesItsFiles)
{
    // A real run's unread results must not be replaced by test-size ones.
    {
        UserRegistry store(StorePath());
        ASSERT_TRUE(store.Write(kKey, QStringLiteral("wynik1"), RegistryValue::OfInteger(777)));
    }
    // Each measured span is one step of the test clock: 2500 ms.
    process.setArguments(
        {QStringLiteral("--size"), QStringLiteral("4"), QStringLiteral("--clock-step"), QStringLiteral("2500")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    UserRegistry store(StorePath());
    for (const QString& name : kResults)
        EXPECT_EQ(store.ReadInteger(kTrialKey, name), 2500) << name.toStdString();
    EXPECT_EQ(store.ReadInteger(kKey, QStringLiteral("wynik1")), 777);
    EXPECT_FALSE(store.Read(kKey, QStringLiteral("wynik2")).has_value());
    EXPECT_FALSE(QFile::exists(DataFile(1)));
    EXPECT_FALSE(QFile::exists(DataFile(2)));
}

TEST_F(HddProgramTest, RealRunRemovesOldResultsFirstAndLeavesItsReasonWhenItCannotMeasure)
{
    {
        UserRegistry store(StorePath());
        ASSERT_TRUE(store.WriteAll(kKey, {{QStringLiteral("wynik1"), RegistryValue::OfInteger(9)},
                                          {QStringLiteral("wynik2"), RegistryValue::OfInteger(9)},
                                          {QStringLiteral("wynik3"), RegistryValue::OfInteger(9)}}));
    }
    Install("hdd");
    // A file where the data folder should be: the full-size run fails before it writes.
    ASSERT_TRUE(QDir(scratch.filePath(QStringLiteral("data/hdd"))).removeRecursively());
    QFile blocker(scratch.filePath(QStringLiteral("data/hdd")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);

    EXPECT_EQ(StoredResults(), 0);
    UserRegistry store(StorePath());
    const QString reason = store.ReadString(kKey, QStringLiteral("powod")).value_or(QString());
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Test dysku nie powiódł się"))) << reason.toStdString();
}

TEST_F(HddProgramTest, StopSignalClosesAtOnceWithoutResultsOrFiles)
{
    // What an interrupted run left goes before this one writes.
    QFile leftover(DataFile(2));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("left by a killed run");
    leftover.close();
    process.setArguments({QStringLiteral("--size"), QStringLiteral("256")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(WaitForFile(DataFile(1)));
    EXPECT_FALSE(QFile::exists(DataFile(2)));
    // testdata2.dat appears once writing and reading are measured: an early
    // store of the first results would show now.
    ASSERT_TRUE(WaitForFile(DataFile(2)));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(3000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 143);

    EXPECT_EQ(StoredResults(), 0);
    EXPECT_FALSE(QFile::exists(DataFile(1)));
    EXPECT_FALSE(QFile::exists(DataFile(2)));
}

TEST_F(HddProgramTest, KilledMidWayLeavesNoResultsAndTheStoreIntact)
{
    {
        UserRegistry store(StorePath());
        ASSERT_TRUE(store.Write(kKey, QStringLiteral("Login"), RegistryValue::OfString(QStringLiteral("ania"))));
    }
    process.setArguments({QStringLiteral("--size"), QStringLiteral("256")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(WaitForFile(DataFile(2)));
    process.kill();
    ASSERT_TRUE(process.waitForFinished(3000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(StoredResults(), 0);
    UserRegistry store(StorePath());
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.ReadString(kKey, QStringLiteral("Login")), QStringLiteral("ania"));
}

// Installed system-wide the program folder is read-only: hdd measures in the
// user's cache folder, the same data folder Benchmark prepares.
TEST_F(HddProgramTest, ReadOnlyProgramFolderMeasuresInTheCacheFolder)
{
    const QString folder = scratch.filePath(QStringLiteral("installed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::rename(program, folder + QStringLiteral("/hdd")));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(env);
    process.setProgram(folder + QStringLiteral("/hdd"));
    process.setArguments({QStringLiteral("--size"), QStringLiteral("256")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    const bool measured = WaitForFile(scratch.filePath(QStringLiteral("cache/kestrova-test/data/hdd/testdata1.dat")));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(3000);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(measured) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/data")));
}

// The shipped hdd: help, and no switch that would shorten the measurement.
TEST_F(HddProgramTest, HelpAndBadArguments)
{
    Install("hdd");
    process.setArguments({QStringLiteral("--help")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_TRUE(help.contains(QStringLiteral("Test dysku programu Kestrova Test."))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("--size"))) << help.toStdString();

    const QStringList bad[] = {{QStringLiteral("--size"), QStringLiteral("4")},
                               {QStringLiteral("--size")},
                               {QStringLiteral("--fast")},
                               {QStringLiteral("extra")}};
    for (const QStringList& arguments : bad) {
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(DataFile(1)));
    EXPECT_EQ(StoredResults(), 0);
}

// Leftovers of an earlier run go whatever their mode: removing needs the
// folder's permission, not the file's.
TEST_F(HddProgramTest, LeftoversInAnyModeAreRemoved)
{
    const QFileDevice::Permissions modes[] = {
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, // 0444
        QFileDevice::Permissions(),                                               // 0000
    };
    for (const QFileDevice::Permissions mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        for (int n : {1, 2}) {
            QFile leftover(DataFile(n));
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
            leftover.write("left by an earlier run");
            leftover.close();
            ASSERT_TRUE(QFile::setPermissions(DataFile(n), mode));
        }
        process.setArguments({QStringLiteral("--size"), QStringLiteral("4")});
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(DataFile(1)));
        EXPECT_FALSE(QFileInfo::exists(DataFile(2)));
    }
}

// Benchmark's window-less run starts hdd where there is no display at all, or
// where the display named has gone (a closed remote session, a stopped X server).
TEST_F(HddProgramTest, MeasuresWithoutADisplay)
{
    // Display 4095: no X server listens there.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4095")));
    const char* displays[] = {nullptr, ":4095"};
    for (const char* display : displays) {
        SCOPED_TRACE(display ? display : "none");
        QProcessEnvironment env = process.processEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process.setProcessEnvironment(env);
        process.setArguments({QStringLiteral("--size"), QStringLiteral("4")});
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        UserRegistry store(StorePath());
        for (const QString& name : kResults) {
            EXPECT_TRUE(store.ReadInteger(kTrialKey, name).has_value()) << name.toStdString();
            store.DeleteValue(kTrialKey, name);
        }
    }
}

// A store that cannot take the results is named before anything is measured.
TEST_F(HddProgramTest, UnusableStoreIsNamedAndNothingIsMeasured)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StorePath()).absolutePath()));
    QFile garbage(StorePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    // Measuring would begin by removing this.
    QFile leftover(DataFile(1));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("left by an earlier run");
    leftover.close();

    process.setArguments({QStringLiteral("--size"), QStringLiteral("4")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 5);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("Nie można użyć pliku ustawień „%1”: ").arg(StorePath())))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(DataFile(1)));
}

// Two hdd on one data folder: the second would remove and overwrite the
// first one's files, and its values would pass for the first one's.
TEST_F(HddProgramTest, SecondHddOnTheSameFolderRefusesAtOnce)
{
    process.setArguments({QStringLiteral("--size"), QStringLiteral("1024")});
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(WaitForFile(DataFile(1)));

    QProcess second;
    second.setProcessEnvironment(process.processEnvironment());
    second.start(program, {QStringLiteral("--size"), QStringLiteral("4")});
    const bool ended = second.waitForFinished(30000);
    const bool firstRunning = process.state() == QProcess::Running && QFile::exists(DataFile(1));
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(5000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 4);
    const QString error = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Inny program hdd mierzy już dysk w folderze „%1/”.")
                                     .arg(scratch.filePath(QStringLiteral("data/hdd")))))
        << error.toStdString();
    EXPECT_TRUE(firstRunning);
    EXPECT_EQ(StoredResults(), 0);
}

// The token Benchmark hands over is stored with the results or the reason,
// in the same transaction; an hdd started otherwise stores an empty one, so
// that no earlier token can end up beside its values.
TEST_F(HddProgramTest, ResultsAndReasonCarryTheTokenItWasGiven)
{
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    struct Case {
        std::optional<QString> given;
        bool canMeasure;
        QString stored;
    };
    const Case cases[] = {{token, true, token}, {std::nullopt, true, QString()}, {token, false, token}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canMeasure);
        {
            UserRegistry store(StorePath());
            ASSERT_TRUE(
                store.Write(kTrialKey, QStringLiteral("znacznik"), RegistryValue::OfString(QStringLiteral("stary"))));
        }
        QProcessEnvironment env = process.processEnvironment();
        env.remove(QStringLiteral("KESTROVA_HDD_TOKEN"));
        if (c.given)
            env.insert(QStringLiteral("KESTROVA_HDD_TOKEN"), *c.given);
        process.setProcessEnvironment(env);
        process.setArguments({QStringLiteral("--size"), QStringLiteral("4")});
        // A file where data/hdd should be makes the run fail before it measures.
        QFile blocker(scratch.filePath(QStringLiteral("data/hdd")));
        if (!c.canMeasure) {
            ASSERT_TRUE(QDir(scratch.filePath(QStringLiteral("data/hdd"))).removeRecursively());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        process.start();
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.canMeasure ? 0 : 1);
        UserRegistry store(StorePath());
        EXPECT_EQ(store.ReadString(kTrialKey, QStringLiteral("znacznik")), c.stored);
        EXPECT_EQ(store.ReadInteger(kTrialKey, QStringLiteral("wynik1")).has_value(), c.canMeasure);
        EXPECT_EQ(store.ReadString(kTrialKey, QStringLiteral("powod")).has_value(), !c.canMeasure);
    }
}

// hdd ends with the process that started it, taking its files and leaving no
// results; one whose starter ended before it could watch does not begin; one
// started by hand (no starter named) outlives the shell that started it.
TEST_F(HddProgramTest, EndsWithItsStarter)
{
    QProcess starter;
    starter.setProcessEnvironment(process.processEnvironment());
    starter.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("KESTROVA_HDD_STARTER=$$ \"$0\" --size 1024 & wait"), program});
    ASSERT_TRUE(starter.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(DataFile(1)) && clock.elapsed() < 30000)
        QThread::msleep(1);
    ASSERT_TRUE(QFile::exists(DataFile(1)));
    pid_t hddPid = 0;
    for (const ProcessTable::Entry& entry : ProcessTable::Snapshot())
        if (entry.exePath == program)
            hddPid = entry.pid;
    ProcessHandle hdd(hddPid);
    ASSERT_TRUE(hdd.IsRunning());
    ::kill(static_cast<pid_t>(starter.processId()), SIGKILL);
    ASSERT_TRUE(starter.waitForFinished(5000));
    EXPECT_TRUE(hdd.WaitForEnd(60000));
    EXPECT_EQ(StoredResults(), 0);
    EXPECT_EQ(StoredResults(kTrialKey), 0);
    EXPECT_FALSE(QFileInfo::exists(DataFile(1)));
    EXPECT_FALSE(QFileInfo::exists(DataFile(2)));

    // Given a starter that is not its parent, the starter has gone already:
    // nothing is measured.
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("KESTROVA_HDD_STARTER"), QString::number(::getpid() == 1 ? 2 : 1));
    process.setProcessEnvironment(env);
    process.setArguments({QStringLiteral("--size"), QStringLiteral("4")});
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 143);
    EXPECT_EQ(StoredResults(kTrialKey), 0);
    EXPECT_FALSE(QFileInfo::exists(DataFile(1)));

    // By hand, through a shell that ends at once: the measurement goes on to
    // its results.
    QProcess launcher;
    env.remove(QStringLiteral("KESTROVA_HDD_STARTER"));
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("\"$0\" --size 4 >/dev/null 2>&1 &"), program});
    ASSERT_TRUE(launcher.waitForFinished(5000));
    clock.restart();
    while (StoredResults(kTrialKey) < 3 && clock.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_EQ(StoredResults(kTrialKey), 3);
}
