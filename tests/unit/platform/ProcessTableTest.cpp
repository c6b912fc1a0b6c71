#include "platform/ProcessHandle.h"
#include "platform/ProcessTable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessTable, EntriesFromProcText)
{
    const auto a = ProcessTable::MakeEntry(10, QStringLiteral("/opt/kestrova/hdd"), QStringLiteral("hdd\n"));
    EXPECT_EQ(a.name, QStringLiteral("hdd"));
    EXPECT_TRUE(ProcessTable::Matches(a, QStringLiteral("HDD")));
    EXPECT_TRUE(ProcessTable::Matches(a, QStringLiteral("/OPT/kestrova/hdd")));
    EXPECT_FALSE(ProcessTable::Matches(a, QStringLiteral("hd")));
    EXPECT_FALSE(ProcessTable::Matches(a, QStringLiteral("kestrova/hdd")));

    // A replaced executable still matches by its name.
    const auto b = ProcessTable::MakeEntry(11, QStringLiteral("/opt/k/Benchmark (deleted)"), QStringLiteral("Benchmark"));
    EXPECT_EQ(b.exePath, QStringLiteral("/opt/k/Benchmark"));
    EXPECT_TRUE(ProcessTable::Matches(b, QStringLiteral("benchmark")));

    // Someone else's process: no executable link, only the short name.
    const auto c = ProcessTable::MakeEntry(12, QString(), QStringLiteral("sshd\n"));
    EXPECT_EQ(c.name, QStringLiteral("sshd"));
    EXPECT_TRUE(ProcessTable::Matches(c, QStringLiteral("sshd")));
    EXPECT_FALSE(ProcessTable::Matches(c, QString()));
}

TEST(ProcessTable, TerminateByNameEndsPoliteAndStubbornProcesses)
{
    QTemporaryDir dir;
    const QString polite = dir.filePath(QStringLiteral("kestrova-polite"));
    const QString stubborn = dir.filePath(QStringLiteral("kestrova-stubborn"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), polite));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), stubborn));

    QProcess a;
    a.start(polite, {QStringLiteral("60")});
    ASSERT_TRUE(a.waitForStarted());
    // Ignores SIGTERM from its first instruction (an ignored signal stays ignored
    // across exec): only the SIGKILL after the wait ends it. A shell trap would
    // leave a moment before the trap is set, and its forked children would
    // carry the name too.
    QProcess b;
    b.setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
    b.start(stubborn, {QStringLiteral("60")});
    ASSERT_TRUE(b.waitForStarted());

    EXPECT_TRUE(ProcessTable::IsRunning(static_cast<pid_t>(a.processId())));
    EXPECT_EQ(ProcessTable::TerminateByName(QStringLiteral("kestrova-polite"), 2000), 1);
    EXPECT_TRUE(a.waitForFinished(2000));
    EXPECT_EQ(a.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(ProcessTable::TerminateByName(QStringLiteral("KESTROVA-STUBBORN"), 300), 1);
    EXPECT_TRUE(b.waitForFinished(2000));
    EXPECT_EQ(b.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(ProcessTable::TerminateByName(QStringLiteral("kestrova-polite"), 100), 0);
}

TEST(ProcessTable, ZombiesDoNotCountAsRunning)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("kestrova-zombie"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/true"), program));
    const QByteArray path = QFile::encodeName(program);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(path.constData(), "kestrova-zombie", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Not waited for yet: the ended child stays a zombie.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !ProcessTable::IsRunning(child);
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
    for (const auto& entry : ProcessTable::Snapshot())
        EXPECT_NE(entry.pid, child);
    EXPECT_EQ(ProcessTable::TerminateByName(QStringLiteral("kestrova-zombie"), 100), 0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
}

TEST(ProcessHandle, SignalsReachTheHeldProcessAndNothingAfterItHasGone)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    ProcessHandle handle(child);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.Pid(), child);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_FALSE(handle.WaitForEnd(50));

    ASSERT_TRUE(handle.Signal(SIGTERM));
    EXPECT_TRUE(handle.WaitForEnd(5000));
    EXPECT_FALSE(handle.IsRunning()); // ended, though not yet reaped
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

    // Its id may now belong to anyone: the handle signals nobody.
    EXPECT_FALSE(handle.Signal(SIGKILL));
    EXPECT_FALSE(handle.IsRunning());
    // A process that is already gone cannot be held.
    EXPECT_FALSE(ProcessHandle(child).IsValid());
}
