#include "common/FindProcessByName.h"
#include "common/ProgramFolder.h"
#include "common/TickCounter.h"
#include "common/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(ProgramInfo, VersionComesFromTheBuild)
{
    EXPECT_EQ(GetVersionString(), QStringLiteral(KESTROVA_BUILD_VERSION));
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
    // The millisecond counter is the high-resolution one in whole milliseconds,
    // cut to 32 bits: read between two of its readings, it lies between them.
    const std::uint32_t before = TickCounter::Milliseconds();
    const auto between = static_cast<std::uint32_t>(TickCounter::HighResolution() / 1000000u);
    const std::uint32_t after = TickCounter::Milliseconds();
    EXPECT_LE(TickCounter::Elapsed(before, between), TickCounter::Elapsed(before, after));
}

TEST(FindProcessByName, FindsTheProgramFolderFileOrTheFileAtAPath)
{
    // Children whose executables have paths of their own: other tests of
    // this program may run at the same time, so our own path is not unique.
    const QString name = QStringLiteral("kestrova-find-%1").arg(::getpid());
    const QString inFolder = ProgramFolder() + name;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = QFileInfo(dir.path()).canonicalFilePath() + u'/' + name;
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), inFolder));
    const auto removeCopy = qScopeGuard([&inFolder] { QFile::remove(inFolder); });
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), elsewhere));

    QProcess other;
    other.start(elsewhere, {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    QProcess ours;
    ours.start(inFolder, {QStringLiteral("30")});
    ASSERT_TRUE(ours.waitForStarted());
    const auto running = [](const QProcess& process) { return static_cast<pid_t>(process.processId()); };

    struct Case {
        const char* what;
        QString name;
        pid_t expected; // 0: not found
    } const cases[] = {
        {"bare name: the program folder's file", name, running(ours)},
        {"whole path of the program folder's file", inFolder, running(ours)},
        {"whole path of a file elsewhere", elsewhere, running(other)},
        {"a name in another case is another file", name.toUpper(), 0},
        {"no such program", QStringLiteral("no-such-program-kestrova"), 0},
        {"empty name", QString(), 0},
    };
    for (const Case& c : cases) {
        pid_t pid = 4242;
        EXPECT_EQ(FindProcessByName(c.name, pid), c.expected != 0) << c.what;
        EXPECT_EQ(pid, c.expected != 0 ? c.expected : 4242) << c.what; // untouched on a miss
    }

    ours.kill();
    other.kill();
    ours.waitForFinished();
    other.waitForFinished();
}

// Data and updates go only into a program folder of the user's own: not one of
// another user, not one made read-only, not a system-wide installation (below
// /usr or /opt) even for root, who could write there.
TEST(ProgramInfo, ProgramFolderIsOursOnlyWhenOwnedWritableAndNotInstalled)
{
    QTemporaryDir scratch;
    const QString own = scratch.filePath(QStringLiteral("usr/lib/kestrova-test")); // "usr" elsewhere is no system
    const QString readOnly = scratch.filePath(QStringLiteral("read-only"));
    const QString others = scratch.filePath(QStringLiteral("others"));
    for (const QString& folder : {own, readOnly, others}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(others).constData(), 0777), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    struct Case {
        QString folder;
        bool ours;
    };
    const Case cases[] = {
        {own, true},
        {own + u'/', true},
        {readOnly, false},
        {QStringLiteral("/usr/lib"), false},
        {QStringLiteral("/opt"), false},
        {scratch.filePath(QStringLiteral("missing")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramFolderIsOurs(c.folder), c.ours) << c.folder.toStdString();
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    if (!root)
        GTEST_SKIP() << "a folder of another user needs root to make";
    // Writable for everyone by its bits, and root could write it anyway.
    EXPECT_FALSE(ProgramFolderIsOurs(others));
}
