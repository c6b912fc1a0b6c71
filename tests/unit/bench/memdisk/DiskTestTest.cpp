#include "support/RecordingRunContext.h"

#include "bench/memdisk/DiskTest.h"
#include "platform/UserRegistry.h"
#include "run/RunError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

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
    void StoreResults(std::int32_t write, std::int32_t read, std::int32_t seek)
    {
        UserRegistry store;
        ASSERT_TRUE(store.WriteAll(kKey, {{QStringLiteral("wynik1"), RegistryValue::OfInteger(write)},
                                          {QStringLiteral("wynik2"), RegistryValue::OfInteger(read)},
                                          {QStringLiteral("wynik3"), RegistryValue::OfInteger(seek)}}));
    }
    std::optional<RegistryValue> Stored(const QString& name)
    {
        UserRegistry store;
        return store.Read(kKey, name);
    }

    QTemporaryDir scratch;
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
        StoreResults(c.write, c.read, c.seek);
        RecordingRunContext context;
        DiskTest().ReadResults(context);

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
        for (const char* name : {"wynik1", "wynik2", "wynik3"})
            EXPECT_FALSE(Stored(QString::fromLatin1(name)).has_value()) << name;
    }

    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(DiskTest::RateText(10000), QStringLiteral("102,40 MB/s"));
    EXPECT_EQ(DiskTest::SeekText(2500), QStringLiteral("5,00 ms"));
}

// The message of the RunError that reading the results ends with; empty when none.
static QString ReadingError(RecordingRunContext& context, const QString& key = QString())
{
    try {
        DiskTest(QString(), {}, key).ReadResults(context);
    } catch (const RunError& error) {
        return error.Message();
    }
    return {};
}

TEST_F(DiskTestTest, ResultsThatCannotAllBeReadAreNoneAndNameTheFirstMissing)
{
    StoreResults(10000, 12800, 2500);
    {
        RecordingRunContext first;
        EXPECT_EQ(ReadingError(first), QString());
        ASSERT_EQ(first.reports.size(), 3u);
    }
    // A second stage without new values: nothing is shown, the run cannot go on.
    RecordingRunContext again;
    EXPECT_EQ(ReadingError(again), QStringLiteral("Failed to get data for 'wynik1'"));
    EXPECT_TRUE(again.reports.empty());

    // One value missing: the others are not shown either. hdd's reason follows.
    Store(QStringLiteral("wynik1"), RegistryValue::OfInteger(10000));
    Store(QStringLiteral("wynik3"), RegistryValue::OfInteger(2500));
    Store(QStringLiteral("powod"), RegistryValue::OfString(QStringLiteral("Za mało wolnego miejsca na dysku.")));
    RecordingRunContext oneMissing;
    EXPECT_EQ(ReadingError(oneMissing),
              QStringLiteral("Failed to get data for 'wynik2'\n\nZa mało wolnego miejsca na dysku."));
    EXPECT_TRUE(oneMissing.reports.empty());

    // Data that would fit an integer is "invalid"; longer data cannot be read at all.
    UserRegistry().DeleteValue(kKey, QStringLiteral("powod"));
    Store(QStringLiteral("wynik1"), RegistryValue::OfString(QStringLiteral("ab")));
    RecordingRunContext mistyped;
    EXPECT_EQ(ReadingError(mistyped), QStringLiteral("Invalid data type for 'wynik1'"));
    Store(QStringLiteral("wynik1"), RegistryValue::OfInteger(10000));
    Store(QStringLiteral("wynik2"), RegistryValue::OfBinary(QByteArray(8, '\x01')));
    EXPECT_EQ(ReadingError(mistyped), QStringLiteral("Failed to get data for 'wynik2'"));
    EXPECT_TRUE(mistyped.reports.empty());
}

TEST_F(DiskTestTest, StartRemovesEarlierResultsSoTheyAreNeverTakenForNewOnes)
{
    // Left by a stopped run or a hand-started hdd, with a reason of its own.
    StoreResults(10000, 12800, 2500);
    Store(QStringLiteral("powod"), RegistryValue::OfString(QStringLiteral("stary powód")));
    DiskTest missing(scratch.filePath(QStringLiteral("no-such-hdd")));
    missing.Start();
    EXPECT_FALSE(missing.IsRunning());
    RecordingRunContext context;
    EXPECT_EQ(ReadingError(context), QStringLiteral("Failed to get data for 'wynik1'"));
    EXPECT_TRUE(context.reports.empty());

    // Another key's values are not touched.
    const QString trialKey = kKey + QStringLiteral("\\hdd --size");
    {
        UserRegistry store;
        ASSERT_TRUE(store.Write(trialKey, QStringLiteral("wynik1"), RegistryValue::OfInteger(1)));
    }
    StoreResults(10000, 12800, 2500);
    DiskTest(scratch.filePath(QStringLiteral("no-such-hdd")), {}, trialKey).Start();
    EXPECT_TRUE(Stored(QStringLiteral("wynik1")).has_value());
    EXPECT_FALSE(UserRegistry().Read(trialKey, QStringLiteral("wynik1")).has_value());
}

TEST_F(DiskTestTest, StopSkipsTheReadings)
{
    StoreResults(10000, 12800, 2500);
    RecordingRunContext stopped;
    stopped.stop = true;
    EXPECT_EQ(ReadingError(stopped), QString());
    EXPECT_TRUE(stopped.reports.empty());
    EXPECT_TRUE(Stored(QStringLiteral("wynik1")).has_value()); // left for nobody, as it was
}

TEST_F(DiskTestTest, UnusableStoreCannotGiveResults)
{
    // A regular file where the store's folder should be.
    QFile blocker(scratch.filePath(QStringLiteral("cfg")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingRunContext context;
    EXPECT_EQ(ReadingError(context), QStringLiteral("Failed to get data for 'wynik1'"));
    EXPECT_TRUE(context.reports.empty());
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
