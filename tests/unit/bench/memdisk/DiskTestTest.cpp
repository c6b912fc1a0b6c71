#include "support/RecordingRunContext.h"
#include "support/TrialHdd.h"

#include "bench/memdisk/DiskTest.h"
#include "platform/UserRegistry.h"
#include "run/RunError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

const QString kKey = QStringLiteral("Software\\KestrovaTest");

// Every test gets a user store of its own.
class DiskTestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("cfg"))));
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void Store(const QString& name, const RegistryValue& value)
    {
        UserRegistry store;
        ASSERT_TRUE(store.Write(kKey, name, value));
    }
    // As hdd stores them: with the token it was given (none: an hdd that stores none).
    void StoreResults(std::int32_t write, std::int32_t read, std::int32_t seek,
                      std::optional<QString> token = std::nullopt)
    {
        UserRegistry store;
        std::vector<std::pair<QString, RegistryValue>> values{
            {QStringLiteral("wynik1"), RegistryValue::OfInteger(write)},
            {QStringLiteral("wynik2"), RegistryValue::OfInteger(read)},
            {QStringLiteral("wynik3"), RegistryValue::OfInteger(seek)}};
        if (token)
            values.emplace_back(QStringLiteral("znacznik"), RegistryValue::OfString(*token));
        ASSERT_TRUE(store.WriteAll(kKey, values));
    }
    // A disk stage whose program, a stand-in for hdd (sh under a name of its
    // own), runs script and has ended.
    DiskTest& Run(const QString& script)
    {
        const QString standIn = scratch.filePath(QStringLiteral("hdd-kt%1").arg(::getpid()));
        if (!QFileInfo::exists(standIn))
            QFile::copy(QStringLiteral("/bin/sh"), standIn);
        test = std::make_unique<DiskTest>(standIn, QStringList{QStringLiteral("-c"), script});
        test->Start();
        QElapsedTimer clock;
        clock.start();
        while (test->IsRunning() && clock.elapsed() < 10000)
            QThread::msleep(5);
        return *test;
    }
    // The message of the RunError that reading the results ends with; empty when none.
    static QString ReadingError(DiskTest& test, RecordingRunContext& context)
    {
        try {
            test.ReadResults(context);
        } catch (const RunError& error) {
            return error.Message();
        }
        return {};
    }
    std::optional<RegistryValue> Stored(const QString& name)
    {
        UserRegistry store;
        return store.Read(kKey, name);
    }

    QTemporaryDir scratch;
    std::unique_ptr<DiskTest> test;
};

bool IsFallbackScore(std::int32_t score)
{
    return score >= 1 && score <= 4;
}

} // namespace

TEST_F(DiskTestTest, ResultsBecomeRatesSeekTimeAndScores)
{
    struct Case {
        std::int32_t write, read, seek;
        std::int32_t writeScore, readScore, seekScore;
        const char *writeText, *readText, *seekText;
        std::int32_t group;
    };
    const Case cases[] = {
        {10000, 12800, 2500, 7314, 5000, 5147, "102.40 MB/s", "80.00 MB/s", "5.00 ms", 5955},
        {14628, 12800, 500, 5000, 5000, 5736, "70.00 MB/s", "80.00 MB/s", "1.00 ms", 5147},
        {14628, 12800, 5000, 5000, 5000, 5000, "70.00 MB/s", "80.00 MB/s", "10.00 ms", 5000},
        {14628, 12800, 10000, 5000, 5000, 2500, "70.00 MB/s", "80.00 MB/s", "20.00 ms", 4500},
        // Below 50 ms a seek total counts as 50.
        {14628, 12800, 30, 5000, 5000, 12364, "70.00 MB/s", "80.00 MB/s", "0.06 ms", 6472},
        {14628, 12800, 50, 5000, 5000, 12364, "70.00 MB/s", "80.00 MB/s", "0.10 ms", 6472},
        // A rate below 1 MB/s has no integer digit; a time that scores nothing
        // gets the small random score; a seek total of 0 scores 0.
        {100000000, 12800, 0, 0, 5000, 0, ".01 MB/s", "80.00 MB/s", "0.00 ms", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seek);
        DiskTest& stage = Run(QStringLiteral("exit 0"));
        StoreResults(c.write, c.read, c.seek, stage.Token());
        RecordingRunContext context;
        stage.ReadResults(context);

        EXPECT_TRUE(context.messages.empty());
        ASSERT_EQ(context.reports.size(), 3u);
        EXPECT_EQ(context.reports[0].slot, 14);
        EXPECT_EQ(context.reports[1].slot, 15);
        EXPECT_EQ(context.reports[2].slot, 25);
        if (c.writeScore > 0) {
            EXPECT_EQ(context.reports[0].score, c.writeScore);
        } else {
            EXPECT_TRUE(IsFallbackScore(context.reports[0].score));
        }
        EXPECT_EQ(context.reports[1].score, c.readScore);
        EXPECT_EQ(context.reports[2].score, c.seekScore);
        EXPECT_EQ(context.reports[0].detail, QString::fromLatin1(c.writeText));
        EXPECT_EQ(context.reports[1].detail, QString::fromLatin1(c.readText));
        EXPECT_EQ(context.reports[2].detail, QString::fromLatin1(c.seekText));
        // The measurements behind the texts, unrounded.
        EXPECT_DOUBLE_EQ(context.reports[0].value, 1024.0 * 1000.0 / c.write);
        EXPECT_DOUBLE_EQ(context.reports[1].value, 1024.0 * 1000.0 / c.read);
        EXPECT_DOUBLE_EQ(context.reports[2].value, c.seek / 500.0);
        if (c.group >= 0) {
            EXPECT_EQ(context.table.ComputeDisk(), c.group);
        }

        // Each value is read once.
        for (const char* name : {"wynik1", "wynik2", "wynik3", "znacznik"})
            EXPECT_FALSE(Stored(QString::fromLatin1(name)).has_value()) << name;
    }

    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(DiskTest::RateText(10000), QStringLiteral("102,40 MB/s"));
    EXPECT_EQ(DiskTest::SeekText(2500), QStringLiteral("5,00 ms"));
}

TEST_F(DiskTestTest, ResultsThatCannotAllBeReadAreNoneAndNameTheFirstMissing)
{
    DiskTest& stage = Run(QStringLiteral("exit 0"));
    const QString token = stage.Token();
    StoreResults(10000, 12800, 2500, token);
    {
        RecordingRunContext first;
        EXPECT_EQ(ReadingError(stage, first), QString());
        ASSERT_EQ(first.reports.size(), 3u);
    }
    // A second stage without new values: nothing is shown, the run cannot go on.
    RecordingRunContext again;
    EXPECT_EQ(ReadingError(stage, again), QStringLiteral("Failed to get data for 'wynik1'"));
    EXPECT_TRUE(again.reports.empty());

    // One value missing: the others are not shown either. hdd's reason follows.
    Store(QStringLiteral("wynik1"), RegistryValue::OfInteger(10000));
    Store(QStringLiteral("wynik3"), RegistryValue::OfInteger(2500));
    Store(QStringLiteral("powod"), RegistryValue::OfString(QStringLiteral("Za mało wolnego miejsca na dysku.")));
    Store(QStringLiteral("znacznik"), RegistryValue::OfString(token));
    RecordingRunContext oneMissing;
    EXPECT_EQ(ReadingError(stage, oneMissing),
              QStringLiteral("Failed to get data for 'wynik2'\n\nZa mało wolnego miejsca na dysku."));
    EXPECT_TRUE(oneMissing.reports.empty());

    // Data that would fit an integer is "invalid"; longer data cannot be read at all.
    UserRegistry().DeleteValue(kKey, QStringLiteral("powod"));
    Store(QStringLiteral("wynik1"), RegistryValue::OfString(QStringLiteral("ab")));
    RecordingRunContext mistyped;
    EXPECT_EQ(ReadingError(stage, mistyped), QStringLiteral("Invalid data type for 'wynik1'"));
    Store(QStringLiteral("wynik1"), RegistryValue::OfInteger(10000));
    Store(QStringLiteral("wynik2"), RegistryValue::OfBinary(QByteArray(8, '\x01')));
    EXPECT_EQ(ReadingError(stage, mistyped), QStringLiteral("Failed to get data for 'wynik2'"));
    EXPECT_TRUE(mistyped.reports.empty());
}

TEST_F(DiskTestTest, StartRemovesEarlierResultsSoTheyAreNeverTakenForNewOnes)
{
    // Left by a stopped run or a hand-started hdd, with a reason of its own.
    StoreResults(10000, 12800, 2500, QStringLiteral("stary znacznik"));
    Store(QStringLiteral("powod"), RegistryValue::OfString(QStringLiteral("stary powód")));
    const QString missingProgram = scratch.filePath(QStringLiteral("no-such-hdd"));
    DiskTest missing(missingProgram);
    missing.Start();
    EXPECT_FALSE(missing.IsRunning());
    for (const char* name : {"wynik1", "wynik2", "wynik3", "powod", "znacznik"})
        EXPECT_FALSE(Stored(QString::fromLatin1(name)).has_value()) << name;
    RecordingRunContext context;
    EXPECT_EQ(ReadingError(missing, context),
              QStringLiteral("Failed to get data for 'wynik1'\n\nNie udało się uruchomić programu „%1”: nie ma "
                             "takiego pliku.")
                  .arg(missingProgram));
    EXPECT_TRUE(context.reports.empty());

    // Another key's values are not touched.
    const QString trialKey = QString::fromLatin1(TrialHdd::kKey);
    {
        UserRegistry store;
        ASSERT_TRUE(store.Write(trialKey, QStringLiteral("wynik1"), RegistryValue::OfInteger(1)));
    }
    StoreResults(10000, 12800, 2500);
    DiskTest(missingProgram, {}, trialKey).Start();
    EXPECT_TRUE(Stored(QStringLiteral("wynik1")).has_value());
    EXPECT_FALSE(UserRegistry().Read(trialKey, QStringLiteral("wynik1")).has_value());
}

// Values without this run's token are another hdd's: one started by hand,
// an older one, or one that ran beside this run's. They are not shown, not
// consumed, and the message tells what became of this run's own program.
TEST_F(DiskTestTest, ValuesWithoutThisRunsTokenAreNotTaken)
{
    struct Case {
        const char* script; // what this run's program does
        std::optional<QString> token;
        QString why;
    };
    const QString foreign = QStringLiteral("Wyniki w ustawieniach zapisał inny program hdd niż uruchomiony przez ten "
                                           "test, więc nie zostały użyte.");
    const Case cases[] = {
        {"exit 0", QStringLiteral("0123456789abcdef0123456789abcdef"), foreign},
        {"exit 0", QString(), foreign},
        {"exit 0", std::nullopt, foreign},
        // Refused because another hdd measured in the same folder.
        {"exit 4", QString(),
         QStringLiteral("Program hdd nie mierzył, bo w tym samym folderze danych mierzył już inny program hdd. ") +
             foreign},
        {"kill -9 $$", std::nullopt, QStringLiteral("Program hdd został zakończony sygnałem 9. ") + foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DiskTest& stage = Run(QString::fromLatin1(c.script));
        ASSERT_EQ(stage.Token().size(), 32);
        StoreResults(10000, 12800, 2500, c.token);
        RecordingRunContext context;
        EXPECT_EQ(ReadingError(stage, context), QStringLiteral("Failed to get data for 'wynik1'\n\n") + c.why);
        EXPECT_TRUE(context.reports.empty());
        EXPECT_EQ(UserRegistry().ReadInteger(kKey, QStringLiteral("wynik1")), 10000);
    }
    // Every run has a token of its own.
    const QString first = Run(QStringLiteral("exit 0")).Token();
    EXPECT_NE(Run(QStringLiteral("exit 0")).Token(), first);
}

TEST_F(DiskTestTest, StopSkipsTheReadings)
{
    StoreResults(10000, 12800, 2500);
    RecordingRunContext stopped;
    stopped.stop = true;
    DiskTest stage;
    EXPECT_EQ(ReadingError(stage, stopped), QString());
    EXPECT_TRUE(stopped.reports.empty());
    EXPECT_TRUE(Stored(QStringLiteral("wynik1")).has_value()); // left for nobody, as it was
}

// A user store that cannot take the results is found before the program is
// started, and the message names the file and why.
TEST_F(DiskTestTest, UnusableStoreIsNamedBeforeAnythingIsMeasured)
{
    // A stand-in that leaves a mark if it is started at all.
    const QString standIn = scratch.filePath(QStringLiteral("touch-kt%1").arg(::getpid()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/touch"), standIn));
    const QString mark = scratch.filePath(QStringLiteral("started"));

    const QString folder = scratch.filePath(QStringLiteral("cfg/KestrovaTest"));
    const QString file = folder + QStringLiteral("/registry.sqlite3");
    const auto makeStore = [&] {
        UserRegistry store;
        std::vector<std::pair<QString, RegistryValue>> values;
        for (int i = 0; i < 200; ++i)
            values.emplace_back(QStringLiteral("v%1").arg(i), RegistryValue::OfString(QString(100, u'x')));
        return store.WriteAll(kKey, values);
    };
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString reason;
        bool rootMayUseIt = false; // root writes whatever the permission bits say
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [&] {
             QFile blocker(scratch.filePath(QStringLiteral("cfg")));
             return blocker.open(QIODevice::WriteOnly);
         },
         QStringLiteral("„%1” nie jest folderem").arg(scratch.filePath(QStringLiteral("cfg")))},
        {"truncated", [&] { return makeStore() && ::truncate(QFile::encodeName(file).constData(), 6000) == 0; },
         QStringLiteral("plik jest uszkodzony")},
        {"random bytes",
         [&] {
             QFile f(file);
             QByteArray bytes(8192, '\0');
             for (int i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             return QDir().mkpath(folder) && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
         },
         QStringLiteral("jego zawartość nie jest bazą danych ustawień")},
        {"FIFO", [&] { return QDir().mkpath(folder) && ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         QStringLiteral("to kolejka FIFO, a nie zwykły plik")},
        {"folder", [&] { return QDir().mkpath(file); }, QStringLiteral("to folder, a nie plik")},
        {"link to itself", [&] { return QDir().mkpath(folder) && QFile::link(file, file); },
         QStringLiteral("dowiązania symboliczne tworzą pętlę (dowiązanie symboliczne do „%1”)").arg(file)},
        {"link to a folder", [&] { return QDir().mkpath(folder) && QFile::link(folder, file); },
         QStringLiteral("to folder, a nie plik (dowiązanie symboliczne do „%1”)").arg(folder)},
        {"folder without write permission",
         [&] { return makeStore() && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
         QStringLiteral("folder „%1” nie pozwala na zapis (brak uprawnień)").arg(folder), true},
        {"file without write permission",
         [&] { return makeStore() && QFile::setPermissions(file, QFileDevice::ReadOwner); },
         QStringLiteral("plik nie pozwala na odczyt i zapis (brak uprawnień)"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        DiskTest stage(standIn, {mark});
        stage.Start();
        QElapsedTimer clock;
        clock.start();
        while (stage.IsRunning() && clock.elapsed() < 10000)
            QThread::msleep(10);
        RecordingRunContext context;
        const QString message = ReadingError(stage, context);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString cfg = scratch.filePath(QStringLiteral("cfg"));
        ASSERT_TRUE(QFileInfo(cfg).isDir() ? QDir(cfg).removeRecursively() : QFile::remove(cfg));
        if (c.rootMayUseIt && ::geteuid() == 0) {
            // Usable after all: the stand-in runs and leaves no results.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to get data for 'wynik1'"))) << message.toStdString();
            EXPECT_TRUE(QFile::exists(mark));
            QFile::remove(mark);
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("Failed to get data for 'wynik1'\n\nNie można użyć pliku ustawień „%1”: %2.")
                               .arg(file, c.reason))
            << message.toStdString();
        EXPECT_TRUE(context.reports.empty());
        EXPECT_FALSE(QFile::exists(mark));
    }
}

TEST_F(DiskTestTest, WaitsForEveryProcessOfItsProgramFileAndStopEndsThem)
{
    EXPECT_EQ(DiskTest().ProcessName(), QStringLiteral("hdd"));

    // Our stand-in ends soon; another process of the same file (started by
    // "someone else" of this user) keeps running, and so does a copy of it
    // with the same name in another folder, which is not our program.
    const QString name = QStringLiteral("hdd-kt%1").arg(::getpid());
    const QString ours = scratch.filePath(QStringLiteral("a/") + name);
    const QString copy = scratch.filePath(QStringLiteral("b/") + name);
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("b"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), ours));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), copy));

    DiskTest test(ours, {QStringLiteral("0.3")});
    QProcess elsewhere;
    elsewhere.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(elsewhere.waitForStarted());
    EXPECT_FALSE(test.IsRunning());
    test.Start();
    EXPECT_TRUE(test.IsRunning());
    QElapsedTimer clock;
    clock.start();
    while (test.IsRunning() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(test.IsRunning());

    QProcess someoneElse;
    someoneElse.start(ours, {QStringLiteral("30")});
    ASSERT_TRUE(someoneElse.waitForStarted());
    EXPECT_TRUE(test.IsRunning());
    test.Stop();
    EXPECT_TRUE(someoneElse.waitForFinished(3000));
    EXPECT_FALSE(test.IsRunning());
    EXPECT_EQ(elsewhere.state(), QProcess::Running);
    elsewhere.kill();
    elsewhere.waitForFinished();

    // A program that cannot be started is simply not running.
    DiskTest missing(scratch.filePath(QStringLiteral("no-such-hdd")));
    missing.Start();
    EXPECT_FALSE(missing.IsRunning());
}
