#include "platform/ProcessTable.h"
#include "platform/ProcessHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr uid_t kNobody = 65534;

// Starts path with the argument 60 under the given real and effective user
// ids (other ids need root) and waits until the child runs that file.
pid_t Spawn(const QString& path, uid_t real = ::getuid(), uid_t effective = ::geteuid())
{
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if ((real != ::getuid() || effective != ::geteuid()) &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(real, effective, effective) != 0))
            _exit(126);
        ::execl(native.constData(), native.constData(), "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    const QString target = QFileInfo(path).canonicalFilePath();
    for (int i = 0; i < 500 && child > 0; ++i) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget();
        if (exe == target)
            return child;
        QThread::msleep(10);
    }
    return -1;
}

// Kills and reaps a child of Spawn; the signal that ended it, or 0.
int Reap(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool Listed(pid_t pid, const QString& name)
{
    for (const auto& entry : ProcessTable::Snapshot())
        if (entry.pid == pid)
            return ProcessTable::Matches(entry, name);
    return false;
}

} // namespace

TEST(ProcessTable, EntriesFromProcText)
{
    const auto a = ProcessTable::MakeEntry(10, QStringLiteral("/opt/kestrova/hdd"), QStringLiteral("hdd\n"));
    EXPECT_EQ(a.name, QStringLiteral("hdd"));
    EXPECT_EQ(a.exePath, QStringLiteral("/opt/kestrova/hdd"));
    EXPECT_FALSE(a.replaced);

    // A replaced executable keeps running under the path it had.
    const auto b =
        ProcessTable::MakeEntry(11, QStringLiteral("/opt/k/Benchmark (deleted)"), QStringLiteral("Benchmark"));
    EXPECT_EQ(b.exePath, QStringLiteral("/opt/k/Benchmark"));
    EXPECT_EQ(b.name, QStringLiteral("Benchmark"));
    EXPECT_TRUE(b.replaced);

    // No executable link (a kernel thread): only the short name.
    const auto c = ProcessTable::MakeEntry(12, QString(), QStringLiteral("kworker/0:1\n"));
    EXPECT_EQ(c.name, QStringLiteral("kworker/0:1"));
    EXPECT_TRUE(c.exePath.isEmpty());
    EXPECT_FALSE(ProcessTable::Matches(c, QString()));
}

TEST(ProcessTable, MatchesOnlyOurProcessesOfTheNamedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("a"))) && QDir().mkpath(dir.filePath(QStringLiteral("b"))));
    const QString ours = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/a/prog");
    const QString copy = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/b/prog");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/true"), ours) &&
                QFile::copy(QStringLiteral("/usr/bin/true"), copy));
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(ours).constData(), &info), 0);
    struct stat other {
    };
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &other), 0);

    struct Case {
        const char* what;
        uid_t uid;
        QString exePath;
        bool replaced;
        dev_t device;
        ino_t inode;
        bool matches;
    };
    const uid_t me = ::getuid();
    const Case cases[] = {
        {"our process of the file", me, ours, false, info.st_dev, info.st_ino, true},
        {"another user's process of the file", me + 1, ours, false, info.st_dev, info.st_ino, false},
        {"a copy of the file elsewhere", me, copy, false, other.st_dev, other.st_ino, false},
        {"the path alone, file unreadable", me, ours, false, 0, 0, false},
        {"started from the path, file replaced since", me, ours, true, info.st_dev, info.st_ino + 1, true},
        {"another user's, file replaced since", me + 1, ours, true, info.st_dev, info.st_ino + 1, false},
        {"started elsewhere, file replaced since", me, copy, true, other.st_dev, other.st_ino + 1, false},
    };
    for (const Case& c : cases) {
        ProcessTable::Entry entry = ProcessTable::MakeEntry(100, c.exePath, QStringLiteral("prog"));
        entry.uid = c.uid;
        entry.replaced = c.replaced;
        entry.device = c.device;
        entry.inode = c.inode;
        EXPECT_EQ(ProcessTable::Matches(entry, ours), c.matches) << c.what;
        // Through a path that is not canonical, and never by the name in another case.
        EXPECT_EQ(ProcessTable::Matches(entry, dir.path() + QStringLiteral("/b/../a/prog")), c.matches) << c.what;
        EXPECT_FALSE(ProcessTable::Matches(entry, dir.path() + QStringLiteral("/a/PROG"))) << c.what;
        EXPECT_FALSE(ProcessTable::Matches(entry, QString())) << c.what;
    }
    // A bare name is the file of that name beside our own executable.
    EXPECT_EQ(ProcessTable::Executable(QStringLiteral("hdd")),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/hdd"));
}

TEST(ProcessTable, TerminateByNameEndsPoliteAndStubbornProcessesOfThatFileOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    const QString polite = dir.filePath(QStringLiteral("kestrova-polite"));
    const QString stubborn = dir.filePath(QStringLiteral("kestrova-stubborn"));
    const QString copy = dir.filePath(QStringLiteral("elsewhere/kestrova-polite"));
    for (const QString& path : {polite, stubborn, copy})
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), path));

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
    // The same program under the same name, but another file.
    QProcess c;
    c.start(copy, {QStringLiteral("60")});
    ASSERT_TRUE(c.waitForStarted());

    EXPECT_TRUE(ProcessTable::IsRunning(static_cast<pid_t>(a.processId())));
    EXPECT_EQ(ProcessTable::TerminateByName(polite, 2000), 1);
    EXPECT_TRUE(a.waitForFinished(2000));
    EXPECT_EQ(a.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(ProcessTable::TerminateByName(stubborn, 300), 1);
    EXPECT_TRUE(b.waitForFinished(2000));
    EXPECT_EQ(b.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(ProcessTable::TerminateByName(polite, 100), 0);
    // A bare name stands for the file beside our own executable, not these.
    EXPECT_EQ(ProcessTable::TerminateByName(QStringLiteral("kestrova-polite"), 100), 0);
    EXPECT_EQ(c.state(), QProcess::Running);
    c.kill();
    c.waitForFinished();
}

TEST(ProcessTable, AReplacedFileIsStillOursALiveLookalikeIsNot)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("prog"));
    const QString lookalike = dir.filePath(QStringLiteral("prog (deleted)"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), lookalike));
    const pid_t old = Spawn(program);
    const pid_t other = Spawn(lookalike);
    ASSERT_GT(old, 0);
    ASSERT_GT(other, 0);

    // An update puts a new file in its place, as a new inode.
    const QString next = dir.filePath(QStringLiteral("prog.new"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), next));
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(program).constData()), 0);
    ASSERT_TRUE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(old)).symLinkTarget().endsWith(u" (deleted)"));

    EXPECT_TRUE(Listed(old, program));
    EXPECT_FALSE(Listed(other, program));
    EXPECT_TRUE(Listed(other, lookalike));
    EXPECT_EQ(ProcessTable::TerminateByName(program, 2000), 1);
    EXPECT_EQ(Reap(old), SIGTERM);
    EXPECT_EQ(Reap(other), SIGKILL); // still running when we killed it
}

TEST(ProcessTable, OtherUsersProcessesAreNeitherFoundNorEnded)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to start processes of another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString program = dir.filePath(QStringLiteral("prog"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));

    // Only the real user id counts: a program of ours running with another
    // effective id is still ours.
    struct Case {
        const char* what;
        uid_t real;
        uid_t effective;
        bool ours;
    } const cases[] = {
        {"another user's", kNobody, kNobody, false},
        {"another user's, effectively ours", kNobody, 0, false},
        {"ours, effectively another user's", 0, kNobody, true},
    };
    for (const Case& c : cases) {
        const pid_t child = Spawn(program, c.real, c.effective);
        ASSERT_GT(child, 0) << c.what;
        EXPECT_EQ(Listed(child, program), c.ours) << c.what;
        EXPECT_EQ(ProcessTable::TerminateByName(program, 2000), c.ours ? 1 : 0) << c.what;
        EXPECT_EQ(Reap(child), c.ours ? SIGTERM : SIGKILL) << c.what;
    }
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
    EXPECT_EQ(ProcessTable::TerminateByName(program, 100), 0);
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
