#include "common/FindProcessByName.h"
#include "common/ProgramFolder.h"
#include "common/TickCounter.h"
#include "common/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ProgramInfo, VersionComesFromTheBuild)
{
    EXPECT_EQ(GetVersionString(), QStringLiteral("1.2.0.0"));
}

TEST(ProgramInfo, ProgramFolderIsTheExecutablesFolderWithSlash)
{
    const QString folder = ProgramFolder();
    ASSERT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("common_tests")));
}

TEST(ProgramInfo, TickDifferenceSurvivesWrap)
{
    EXPECT_EQ(TickCounter::Elapsed(0xFFFFFFF0u, 0x10u), 0x20u);
    const auto a = TickCounter::Milliseconds();
    const auto b = TickCounter::Milliseconds();
    EXPECT_LT(TickCounter::Elapsed(a, b), 1000u);
}

TEST(FindProcessByName, FindsByFileNameOrPathIgnoringCase)
{
    // A child whose executable is /usr/bin/sleep.
    QProcess child;
    child.start(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const pid_t childPid = static_cast<pid_t>(child.processId());

    // Our own process is found by its full path, in any case.
    pid_t pid = -1;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    ASSERT_TRUE(FindProcessByName(self.toUpper(), pid));
    EXPECT_EQ(pid, ::getpid());

    pid = -1;
    ASSERT_TRUE(FindProcessByName(QStringLiteral("SLEEP"), pid));
    EXPECT_GT(pid, 0);
    // The first match in pid order is at most the child's pid.
    EXPECT_LE(pid, childPid);

    pid = 4242;
    EXPECT_FALSE(FindProcessByName(QStringLiteral("no-such-program-kestrova"), pid));
    EXPECT_EQ(pid, 4242); // untouched on a miss
    EXPECT_FALSE(FindProcessByName(QString(), pid));

    child.kill();
    child.waitForFinished();
}
