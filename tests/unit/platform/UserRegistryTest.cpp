/*
 * Exercises UserRegistry, a store of typed values under backslash-separated keys kept in a SQLite
 * file. Each fixture test gets a fresh QTemporaryDir, and path() puts the store two folders deep,
 * so opening must create those parents. The tests check round trips, case-insensitive keys and
 * value names, and key creation. They also check that broken, damaged or blocked files report
 * IsOpen false and fail the calls tried afterwards. Forked children check writes from two
 * processes at once and values committed before a kill.
 */
#include "platform/UserRegistry.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Written with its case as shown, but read back below in other letter case too.
const QString kKey = QStringLiteral("Software\\KestrovaTest");

class UserRegistryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Neither cfg nor KestrovaTest exists beforehand, since each test gets a new temporary folder.
    QString path() const { return dir.filePath(QStringLiteral("cfg/KestrovaTest/registry.sqlite3")); }
};

} // namespace

TEST_F(UserRegistryTest, TypedValuesRoundTrip)
{
    UserRegistry reg(path());
    ASSERT_TRUE(reg.IsOpen());
    ASSERT_TRUE(reg.Write(kKey, QStringLiteral("Login"), RegistryValue::OfString(QStringLiteral("ania@przykład.pl"))));
    ASSERT_TRUE(reg.Write(kKey, QStringLiteral("wynik1"), RegistryValue::OfInteger(-123456789)));
    // Contains a zero byte and bytes above 0x7F, which would be cut or altered if the value were
    // handled as text.
    const QByteArray blob("\x00\x01\xFF\x80zz", 6);
    ASSERT_TRUE(reg.Write(kKey, QStringLiteral("Hash"), RegistryValue::OfBinary(blob)));

    UserRegistry again(path());
    EXPECT_EQ(again.ReadString(kKey, QStringLiteral("login")), QStringLiteral("ania@przykład.pl"));
    // Both key and value name differ in case from how they were written, yet the same value is
    // found.
    EXPECT_EQ(again.ReadInteger(QStringLiteral("software\\kestrovatest"), QStringLiteral("WYNIK1")), -123456789);
    EXPECT_EQ(again.ReadBinary(kKey, QStringLiteral("Hash")), blob);
    // A value read as another type is absent.
    EXPECT_FALSE(again.ReadInteger(kKey, QStringLiteral("Login")).has_value());
    EXPECT_FALSE(again.ReadString(kKey, QStringLiteral("missing")).has_value());

    // Overwrite changes the type too; delete removes only that value.
    ASSERT_TRUE(again.Write(kKey, QStringLiteral("wynik1"), RegistryValue::OfString(QStringLiteral("x"))));
    // The earlier integer is gone: the name now holds a string of its own.
    EXPECT_EQ(again.ReadString(kKey, QStringLiteral("wynik1")), QStringLiteral("x"));
    EXPECT_TRUE(again.DeleteValue(kKey, QStringLiteral("wynik1")));
    // Deleting again finds nothing, so it reports false rather than success.
    EXPECT_FALSE(again.DeleteValue(kKey, QStringLiteral("wynik1")));
    EXPECT_FALSE(again.Read(kKey, QStringLiteral("wynik1")).has_value());
    EXPECT_TRUE(again.Read(kKey, QStringLiteral("Hash")).has_value());
}

TEST_F(UserRegistryTest, OpenKeyCreatesOnlyWhenAsked)
{
    UserRegistry reg(path());
    // Opening without create leaves no key behind, as KeyExists confirms on the next line.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Dralmin"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\Dralmin")));
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Dralmin"), true));
    // Leading and trailing separators and letter case do not matter when naming a key.
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\dralmin\\"), false));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software"))); // parents come with it
    // An empty key path is refused even when creation is asked for.
    EXPECT_FALSE(reg.OpenKey(QString(), true));
}

TEST_F(UserRegistryTest, BrokenFilesReadAsNotOpen)
{
    const QString file = path();
    { UserRegistry create(file); }
    // Garbage in place of the database.
    QFile f(file);
    // Overwrites the database just created with 8192 bytes of 'x', so the file no longer starts
    // with a SQLite header.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    // Any write-ahead log or shared-memory file left beside it is removed, so that only the
    // garbage file is read.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    UserRegistry broken(file);
    EXPECT_FALSE(broken.IsOpen());
    EXPECT_FALSE(broken.OpenKey(kKey, true));
    EXPECT_FALSE(broken.Read(kKey, QStringLiteral("Login")).has_value());
    EXPECT_FALSE(broken.Write(kKey, QStringLiteral("Login"), RegistryValue::OfString(QStringLiteral("a"))));

    // A folder where the file should be, and a path under a regular file.
    UserRegistry folder(dir.path());
    EXPECT_FALSE(folder.IsOpen());
    // The parent of this path is a regular file, so nothing can be created there.
    UserRegistry underFile(file + QStringLiteral("/inner.sqlite3"));
    EXPECT_FALSE(underFile.IsOpen());
}

// What stands in the store's way is named in Polish: a link into a folder
// that is not there, or SQLite's own files beside the store that are not
// files. A link into an existing folder makes the store at its target.
TEST_F(UserRegistryTest, UnusableSurroundingsAreNamed)
{
    const QString file = path();
    const QString folder = QFileInfo(file).path();
    const QString missing = dir.filePath(QStringLiteral("nowhere/registry.sqlite3"));
    // make builds the obstacle and returns whether it managed to.
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString reason; // empty: the store opens
    };
    const Case cases[] = {
        {"link into a missing folder", [&] { return QFile::link(missing, file); },
         QStringLiteral("nie ma takiego pliku ani folderu (dowiązanie symboliczne do „%1”)").arg(missing)},
        {"link into an existing folder",
         [&] { return QFile::link(dir.filePath(QStringLiteral("elsewhere.sqlite3")), file); }, QString()},
        {"journal a folder", [&] { return QDir().mkpath(file + QStringLiteral("-wal")); },
         QStringLiteral("plik pomocniczy „%1-wal” – to folder, a nie plik").arg(file)},
        {"shared memory a FIFO",
         [&] { return ::mkfifo(QFile::encodeName(file + QStringLiteral("-shm")).constData(), 0600) == 0; },
         QStringLiteral("plik pomocniczy „%1-shm” – to kolejka FIFO, a nie zwykły plik").arg(file)},
        {"rollback journal a folder", [&] { return QDir().mkpath(file + QStringLiteral("-journal")); },
         QStringLiteral("plik pomocniczy „%1-journal” – to folder, a nie plik").arg(file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder, so that no obstacle from an earlier case
        // remains.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.make());
        UserRegistry store(file);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(store.IsOpen());
            EXPECT_EQ(store.OpenError(), QString());
            continue;
        }
        EXPECT_FALSE(store.IsOpen());
        // The reason is wrapped in a message naming the store's file. The same text is returned as
        // the write error, so a caller that tries to save also learns why it cannot.
        EXPECT_EQ(store.OpenError(), QStringLiteral("Nie można użyć pliku ustawień „%1”: %2.").arg(file, c.reason));
        EXPECT_EQ(store.WriteError(), store.OpenError());
    }
}

// A store whose header and schema are sound but whose value table is damaged
// (rows out of order): SQLite opens it and accepts writes that read back wrong.
TEST_F(UserRegistryTest, DamagedStoreReadsAsNotOpen)
{
    const QString file = dir.filePath(QStringLiteral("registry.sqlite3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_PLATFORM_FIXTURES "/registry-rows-out-of-order.sqlite3"), file));
    // Owner read and write are set on the copy, so that only the damage, not a read-only fixture,
    // can make the store unusable.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    UserRegistry damaged(file);
    EXPECT_FALSE(damaged.IsOpen());
    EXPECT_FALSE(damaged.ReadInteger(kKey, QStringLiteral("wynik1")).has_value());
    // The write is refused, not accepted and later read back wrong.
    EXPECT_FALSE(damaged.Write(kKey, QStringLiteral("wynik1"), RegistryValue::OfInteger(4242)));
}

TEST_F(UserRegistryTest, TwoProcessesWriteAtOnce)
{
    const QString file = path();
    { UserRegistry create(file); }
    const int count = 200;
    // Both processes open the same file and each writes 200 distinct names at once. Every write
    // must succeed despite the other's locking, and afterwards all 400 values must read back.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserRegistry reg(file);
        bool ok = reg.IsOpen();
        // The child stops at its first failure and reports the outcome only through its exit
        // status, since a gtest assertion in the forked child would not reach the parent.
        for (int i = 0; i < count && ok; ++i)
            ok = reg.Write(kKey, QStringLiteral("child%1").arg(i), RegistryValue::OfInteger(i));
        // _exit skips the destructors and atexit handlers copied from the parent, such as gtest's.
        _exit(ok ? 0 : 1);
    }
    UserRegistry reg(file);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(reg.Write(kKey, QStringLiteral("parent%1").arg(i), RegistryValue::OfInteger(i)));
        // Reading each value right after it is written checks that the parent sees its own commit
        // while the child is writing.
        ASSERT_TRUE(reg.Read(kKey, QStringLiteral("parent%1").arg(i)).has_value());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reg.ReadInteger(kKey, QStringLiteral("child%1").arg(i)), i);
        EXPECT_EQ(reg.ReadInteger(kKey, QStringLiteral("parent%1").arg(i)), i);
    }
}

TEST_F(UserRegistryTest, CommittedValuesSurviveAKilledWriter)
{
    const QString file = path();
    { UserRegistry create(file); }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserRegistry reg(file);
        reg.WriteAll(kKey, {{QStringLiteral("wynik1"), RegistryValue::OfInteger(1)},
                            {QStringLiteral("wynik2"), RegistryValue::OfInteger(2)},
                            {QStringLiteral("wynik3"), RegistryValue::OfInteger(3)}});
        raise(SIGKILL); // no orderly close of the database
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child really died by the signal and never reached _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status));
    UserRegistry reg(file);
    ASSERT_TRUE(reg.IsOpen());
    // Reopening after the kill must still find values from the WriteAll call that had returned.
    EXPECT_EQ(reg.ReadInteger(kKey, QStringLiteral("wynik1")), 1);
    EXPECT_EQ(reg.ReadInteger(kKey, QStringLiteral("wynik3")), 3);
}

TEST_F(UserRegistryTest, DefaultPathFollowsXdgConfigHome)
{
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", "/tmp/kestrova-cfg");
    EXPECT_EQ(UserRegistry::DefaultPath(), QStringLiteral("/tmp/kestrova-cfg/KestrovaTest/registry.sqlite3"));
    environment.Unset("XDG_CONFIG_HOME");
    // With the variable unset, the path falls back to ~/.config, the XDG default.
    EXPECT_TRUE(UserRegistry::DefaultPath().endsWith(QStringLiteral("/.config/KestrovaTest/registry.sqlite3")));
}
