#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// True when the process holds a flock on the file (/proc/locks: "1: FLOCK
// ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF").
bool HoldsFlock(qint64 pid, const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString inode = QStringLiteral(":%1").arg(static_cast<qulonglong>(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        if (f.size() >= 6 && f[1] == QLatin1String("FLOCK") && f[4] == QString::number(pid) && f[5].endsWith(inode))
            return true;
    }
    return false;
}

// Benchmark with its user state in a scratch folder and the service pointed at
// a closed port, so the start-up network steps fail at once.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile ini(scratch.filePath(QStringLiteral("kestrova.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[service]\nBaseAddress=https://127.0.0.1:9\n");
        ini.close();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
        env.insert(QStringLiteral("KESTROVA_CONFIG"), ini.fileName());
    }

    void Start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(env);
        process.start(ProgramFolder() + QStringLiteral("Benchmark"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir scratch;
    QProcessEnvironment env;
};

} // namespace

TEST_F(ProgramTest, SecondInstanceSaysSoAndAnUnattendedOneDoesNotClaimSuccess)
{
    QProcess first;
    Start(first, {});
    // Wait until the first one holds its lock, looking in the kernel's lock
    // table rather than locking: a probe lock could make the first one lose.
    const QString lockPath = scratch.filePath(QStringLiteral("Kestrova Test.lock"));
    bool held = false;
    for (int attempt = 0; attempt < 300 && !held; ++attempt) {
        held = HoldsFlock(first.processId(), lockPath);
        if (!held)
            QThread::msleep(100);
    }
    ASSERT_TRUE(held) << first.readAllStandardError().constData();

    // Unattended, the second one writes its message instead of showing it.
    QProcess second;
    Start(second, {QStringLiteral("--autorun")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3); // 0 is a complete run, 1 a stopped one
    EXPECT_TRUE(second.readAllStandardError().contains("Kestrova Test jest już uruchomiony."));
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty()); // no run, no results

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

TEST_F(ProgramTest, HelpVersionAndUnknownOptions)
{
    QProcess version;
    Start(version, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput(), QByteArray("Kestrova Test 1.2.0.0\n"));

    QProcess help;
    Start(help, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--autorun"));

    QProcess bad;
    Start(bad, {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("--frobnicate"));
}
