#include "support/RecordingRunContext.h"

#include "bench/memdisk/DiskTest.h"
#include "platform/ProcessTable.h"
#include "platform/UserRegistry.h"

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

TEST_F(DiskTestTest, MissingAndMistypedValuesAreShownAndReadAsZero)
{
    StoreResults(10000, 12800, 2500);
    {
        RecordingRunContext first;
        DiskTest().ReadResults(first);
        ASSERT_TRUE(first.messages.empty());
    }
    // A second stage without new values: every reading fails, the run goes on.
    RecordingRunContext again;
    DiskTest().ReadResults(again);
    EXPECT_EQ(again.messages, (std::vector<QString>{QStringLiteral("Failed to get data for 'wynik1'"),
                                                    QStringLiteral("Failed to get data for 'wynik2'"),
                                                    QStringLiteral("Failed to get data for 'wynik3'")}));
    ASSERT_EQ(again.reports.size(), 3u);
    EXPECT_TRUE(IsFallbackScore(again.reports[0].score));
    EXPECT_EQ(again.reports[0].detail, QStringLiteral("? MB/s"));
    EXPECT_EQ(again.reports[1].detail, QStringLiteral("? MB/s"));
    EXPECT_EQ(again.reports[2].score, 0);
    EXPECT_EQ(again.reports[2].detail, QStringLiteral("0.00 ms"));

    // Data that would fit an integer is "invalid"; longer data cannot be read at all.
    Store(QStringLiteral("wynik1"), RegistryValue::OfString(QStringLiteral("ab")));
    Store(QStringLiteral("wynik2"), RegistryValue::OfBinary(QByteArray(8, '\x01')));
    Store(QStringLiteral("wynik3"), RegistryValue::OfInteger(5000));
    RecordingRunContext mistyped;
    DiskTest().ReadResults(mistyped);
    EXPECT_EQ(mistyped.messages, (std::vector<QString>{QStringLiteral("Invalid data type for 'wynik1'"),
                                                       QStringLiteral("Failed to get data for 'wynik2'")}));
    ASSERT_EQ(mistyped.reports.size(), 3u);
    EXPECT_EQ(mistyped.reports[2].score, 5000);
}

TEST_F(DiskTestTest, StopSkipsTheRemainingReadings)
{
    StoreResults(10000, 12800, 2500);
    RecordingRunContext stopped;
    stopped.stop = true;
    DiskTest().ReadResults(stopped);
    EXPECT_TRUE(stopped.reports.empty());
    EXPECT_TRUE(Stored(QStringLiteral("wynik1")).has_value()); // left for nobody, as it was

    // The stop button pressed while the first message box is open.
    UserRegistry().DeleteValue(kKey, QStringLiteral("wynik1"));
    RecordingRunContext context;
    context.onMessage = [&] { context.stop = true; };
    DiskTest().ReadResults(context);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 14);
    EXPECT_TRUE(Stored(QStringLiteral("wynik2")).has_value());
    EXPECT_TRUE(Stored(QStringLiteral("wynik3")).has_value());
}

TEST_F(DiskTestTest, UnusableStoreReadsZeroQuietly)
{
    // A regular file where the store's folder should be.
    QFile blocker(scratch.filePath(QStringLiteral("cfg")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingRunContext context;
    DiskTest().ReadResults(context);
    EXPECT_TRUE(context.messages.empty());
    ASSERT_EQ(context.reports.size(), 3u);
    EXPECT_TRUE(IsFallbackScore(context.reports[0].score));
    EXPECT_TRUE(IsFallbackScore(context.reports[1].score));
    EXPECT_EQ(context.reports[2].score, 0);
}

TEST_F(DiskTestTest, WaitsForEveryProcessOfTheNameAndStopEndsThem)
{
    EXPECT_EQ(DiskTest().ProcessName(), QStringLiteral("hdd"));

    // Two stand-ins with one name in two folders: ours ends soon, the other
    // (started by "someone else") keeps running.
    const QString name = QStringLiteral("hdd-kt%1").arg(::getpid());
    const QString ours = scratch.filePath(QStringLiteral("a/") + name);
    const QString other = scratch.filePath(QStringLiteral("b/") + name);
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("b"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), ours));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), other));

    DiskTest test(ours, {QStringLiteral("0.3")});
    EXPECT_FALSE(test.IsRunning());
    QProcess someoneElse;
    someoneElse.start(other, {QStringLiteral("30")});
    ASSERT_TRUE(someoneElse.waitForStarted());
    test.Start();
    EXPECT_TRUE(test.IsRunning());

    const auto oursRunning = [&] {
        for (const ProcessTable::Entry& e : ProcessTable::Snapshot())
            if (e.exePath == ours && ProcessTable::IsRunning(e.pid))
                return true;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    while (oursRunning() && clock.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_FALSE(oursRunning());
    EXPECT_TRUE(test.IsRunning());

    test.Stop();
    EXPECT_TRUE(someoneElse.waitForFinished(3000));
    EXPECT_FALSE(test.IsRunning());

    // A program that cannot be started is simply not running.
    DiskTest missing(scratch.filePath(QStringLiteral("no-such-hdd")));
    missing.Start();
    EXPECT_FALSE(missing.IsRunning());
}
