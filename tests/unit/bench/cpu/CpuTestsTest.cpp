#include "bench/cpu/ArithmeticWorkloads.h"
#include "bench/cpu/CpuTests.h"
#include "bench/cpu/CpuWorkloadCounts.h"
#include "bench/memdisk/RamTest.h"
#include "hdd/HddConfig.h"

#include "CpuFixtures.h"
#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/RunError.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{

class RecordingContext : public RunContext
{
public:
    bool StopRequested() const override { return false; }
    void RequestStop() override {}
    bool OptimizerFlag() const override { return false; }
    void ShowResultSlot(int) override {}
    void ReportResult(int, std::int32_t, const QString&, double) override {}
    void SetProgress(int value) override { progress.push_back(value); }
    void ProcessEvents() override {}
    void ShowMessage(const QString&) override {}

    std::vector<int> progress;
};

// Eight workers of the test on their own threads while this thread serves
// the line buffer, as the program's batch does.
void RunBatch(const CpuTestDefinition& test, LineBuffer& memo, RunContext& context)
{
    if (test.before)
        test.before(context);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&test, &finished, i] {
            test.work(test.numberedWorkers ? i : 0);
            ++finished;
        });
    while (finished.load() < 8)
        memo.ServePending();
    for (std::thread& worker : workers)
        worker.join();
    if (test.after)
        test.after(context);
}

CpuWorkloadCounts SmallCounts()
{
    CpuWorkloadCounts counts;
    counts.integrationIntervals = 1000;
    counts.needleThrows = 1000;
    counts.mathIterations = 1000;
    counts.loopLast = 17000;
    counts.randomLines = 30;
    counts.primes = 20;
    counts.packPictureRepetitions = 2;
    counts.unpackPictureRepetitions = 2;
    counts.conversionRepetitions = 2;
    counts.jpegRepetitions = 2;
    counts.packTextRepetitions = 2;
    counts.unpackTextRepetitions = 2;
    return counts;
}

} // namespace

TEST(CpuTests, TwelveTestsInRunOrderWithTheirOptions)
{
    LineBuffer memo;
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo);
    ASSERT_EQ(tests.size(), 12u);
    const std::set<int> numbered = {3, 4, 5, 6, 10, 11};
    const std::set<int> reset = {4, 5, 6, 7, 11};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tests[i].slot, i);
        EXPECT_TRUE(tests[i].work);
        EXPECT_EQ(tests[i].numberedWorkers, numbered.count(i) == 1);
        EXPECT_EQ(tests[i].resetProgress, reset.count(i) == 1);
        EXPECT_EQ(static_cast<bool>(tests[i].before), i == 8 || i == 9);
        EXPECT_EQ(static_cast<bool>(tests[i].after), i == 8 || i == 9);
    }
}

TEST(CpuTests, WholeSequenceLeavesTheCataloguesFiles)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(QDir(root.path()).mkpath("data/hdd"));
    const QImage picture = CpuFixtures::Picture(96, 64);
    for (int n = 0; n < 8; ++n)
        ASSERT_TRUE(picture.save(files.Logo(n), "PNG"));

    LineBuffer memo;
    memo.Append("left over from an earlier test");
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    RecordingContext context;
    for (const CpuTestDefinition& test : tests)
        RunBatch(test, memo, context);
    // Only the prime test's own step touches the bar; the batch does the rest.
    EXPECT_EQ(context.progress, std::vector<int>{0});

    const QByteArray a0 = CpuFixtures::ReadFile(files.Primes(0));
    const QByteArray b0 = CpuFixtures::ReadFile(files.RandomNumbers(0));
    EXPECT_EQ(a0.count("\r\n"), 8 * 20);
    EXPECT_EQ(a0.count("\n"), 8 * 20);
    EXPECT_EQ(a0.count("20011\r\n"), 8);
    EXPECT_TRUE(a0.endsWith("\r\n"));
    EXPECT_EQ(b0.count("\r\n"), 8 * 30);
    EXPECT_FALSE(b0.contains("left over"));
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CpuFixtures::ReadFile(files.Primes(n)), a0);
        EXPECT_EQ(CpuFixtures::ReadFile(files.RandomNumbers(n)), b0);
        EXPECT_TRUE(QFileInfo(files.GfxArchive(n)).size() > 0);
        EXPECT_EQ(CpuFixtures::ReadFile(files.GfxLogo(n)), CpuFixtures::ReadFile(files.Logo(n)));
        EXPECT_EQ(CpuFixtures::ReadFile(files.TxtPrimes(n)), a0);
        EXPECT_EQ(CpuFixtures::ReadFile(files.TxtRandomNumbers(n)), b0);
    }
    // Everything the run wrote is in the catalogue, so the clean-up leaves nothing behind.
    files.RemoveTemporaryData();
    EXPECT_EQ(QDir(files.DataFolder()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(files.GfxFolder()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(QDir(files.TxtFolder()).entryList(QDir::Files).size(), 0);
}

TEST(CpuTests, FileThatCannotBeCreatedEndsTheTestWithItsMessage)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(QDir(root.path()).mkpath("data"));
    // A folder in place of b5.txt: the file cannot be created.
    ASSERT_TRUE(QDir(root.path()).mkpath("data/b5.txt"));

    LineBuffer memo;
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    RecordingContext context;
    try {
        RunBatch(tests[8], memo, context);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_TRUE(error.Message().startsWith("Cannot create file \"" + files.RandomNumbers(5) + "\". "))
            << error.Message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(files.RandomNumbers(4)));
}

TEST(CpuTests, MissingInputsEndTheWorkersQuietly)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(QDir(root.path()).mkpath("data"));
    LineBuffer memo;
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    RecordingContext context;
    // No logo, a or b files: packs give empty archives, extractions nothing, pictures end their workers.
    for (int slot : {3, 4, 5, 6, 10, 11})
        RunBatch(tests[slot], memo, context);
    EXPECT_EQ(QFileInfo(files.GfxArchive(0)).size(), 0);
    EXPECT_EQ(QFileInfo(files.TxtArchive(7)).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(files.GfxFolder()));
}

TEST(ShippedCounts, TheProgramsWorkloadSizes)
{
    // The defaults are what every user's run does; a changed count would make
    // scores incomparable with the reference times.
    const CpuWorkloadCounts counts;
    struct Row {
        const char* what;
        long long value, expected;
    };
    const Row rows[] = {
        {"integration intervals", counts.integrationIntervals, 9'000'000},
        {"needle throws", counts.needleThrows, 9'000'001},
        {"math iterations", counts.mathIterations, 12'000'001},
        {"loop: i = 0 .. last", counts.loopLast + 1LL, 25'000'001},
        {"random lines per worker", counts.randomLines, 6001},
        {"primes per worker", counts.primes, 5000},
        {"picture packs", counts.packPictureRepetitions, 21},
        {"picture unpacks", counts.unpackPictureRepetitions, 6},
        {"conversions", counts.conversionRepetitions, 151},
        {"JPEG encodings", counts.jpegRepetitions, 41},
        {"text packs", counts.packTextRepetitions, 14},
        {"text unpacks", counts.unpackTextRepetitions, 5},
        {"RAM passes", RamTest::kPasses, 20'001},
        {"disk MiB written and read", static_cast<long long>(HddConfig().sequentialBytes / HddConfig::kMiB), 1024},
        {"disk seeks", HddConfig().seekCount, 500},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.what;

    // The primes start at 20000, so the 5000th is 73 553 (counted here by a sieve).
    LineBuffer memo;
    EXPECT_EQ(ArithmeticWorkloads::Primes(1, memo), 20011u);
    std::vector<bool> composite(73554, false);
    int found = 0;
    std::uint32_t last = 0;
    for (std::uint32_t n = 2; n < composite.size(); ++n) {
        if (composite[n])
            continue;
        for (std::uint64_t m = std::uint64_t{n} * n; m < composite.size(); m += n)
            composite[m] = true;
        if (n >= 20000 && found < counts.primes) {
            ++found;
            last = n;
        }
    }
    EXPECT_EQ(found, 5000);
    EXPECT_EQ(last, 73553u);
}
