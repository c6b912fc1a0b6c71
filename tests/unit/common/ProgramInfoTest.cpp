#include "common/FindProcessByName.h"
#include "common/ProgramFolder.h"
#include "common/TickCounter.h"
#include "common/Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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
    // A child whose executable has a path of its own: other tests of this
    // program may run at the same time, so our own path is not unique.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("kestrova-find-%1").arg(::getpid());
    const QString exe = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), exe));
    QProcess child;
    child.start(exe, {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const pid_t childPid = static_cast<pid_t>(child.processId());

    // Found by its full path, in any case.
    pid_t pid = -1;
    ASSERT_TRUE(FindProcessByName(QFileInfo(exe).canonicalFilePath().toUpper(), pid));
    EXPECT_EQ(pid, childPid);

    // And by its file name alone.
    pid = -1;
    ASSERT_TRUE(FindProcessByName(name.toUpper(), pid));
    EXPECT_EQ(pid, childPid);

    pid = 4242;
    EXPECT_FALSE(FindProcessByName(QStringLiteral("no-such-program-kestrova"), pid));
    EXPECT_EQ(pid, 4242); // untouched on a miss
    EXPECT_FALSE(FindProcessByName(QString(), pid));

    child.kill();
    child.waitForFinished();
}
