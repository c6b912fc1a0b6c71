/*
 * Tests CpuTests' twelve workload definitions: their slots and options, the files a whole run
 * leaves in a DataFiles tree, and how a failing file step ends a test with one reported message. A
 * definition runs in one of two ways. RunBatch drives eight std::threads directly while this
 * thread serves the LineBuffer. WorkerBatch::Run uses a RecordingRunContext and throws RunError
 * when the test fails. SmallCounts keeps runs short, while ShippedCounts pins the real defaults.
 * After a run that fails, WorkerHandles::StopAllWorkers is called before the next step.
 */
#include "bench/cpu/CpuTests.h"
#include "archive/SevenZipArchive.h"
#include "bench/cpu/ArchiveWorkloads.h"
#include "bench/cpu/ArithmeticWorkloads.h"
#include "bench/cpu/CpuWorkloadCounts.h"
#include "bench/memdisk/RamTest.h"
#include "hdd/HddConfig.h"

#include "CpuFixtures.h"
#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/RunError.h"
#include "run/WorkerBatch.h"
#include "run/WorkerHandles.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingRunContext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// A RunContext that never asks to stop and ignores every call except SetProgress, whose values it
// keeps in order.
class RecordingContext : public RunContext
{
public:
    bool StopRequested() const override { return false; }
    void RequestStop() override {}
    bool OptimizerFlag() const override { return false; }
    void ShowResultSlot(int) override {}
    void ReportResult(int, std::int32_t, const QString&, double) override {}
    void ReportFailure(int, const QString&) override {}
    void SetProgress(int value) override { progress.push_back(value); }
    void ProcessEvents() override {}
    void ShowMessage(const QString&) override {}

    std::vector<int> progress;
};

// Eight workers of the test on their own threads while this thread serves
// the line buffer, as the program's batch does.
void RunBatch(const CpuTestDefinition& test, LineBuffer& memo, RunContext& context)
{
    // before runs on this thread before any worker starts, and after runs once all eight have
    // joined.
    if (test.before)
        test.before(context);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&test, &finished, i] {
            // With numberedWorkers the workers get 0 to 7; otherwise every worker is passed 0.
            test.work(test.numberedWorkers ? i : 0);
            ++finished;
        });
    // Serving continues until all eight workers have returned from work, so requests they make
    // through the buffer are answered.
    while (finished.load() < 8)
        memo.ServePending();
    for (std::thread& worker : workers)
        worker.join();
    if (test.after)
        test.after(context);
}

// The data folder with the eight pictures the picture tests start from.
bool PlaceLogos(const QString& root, const DataFiles& files)
{
    // Creates data/hdd, and data with it, under root before the pictures are saved.
    if (!QDir(root).mkpath("data/hdd"))
        return false;
    // One 96×64 picture saved as PNG under eight names, so every worker starts from the same
    // input.
    const QImage picture = CpuFixtures::Picture(96, 64);
    for (int n = 0; n < 8; ++n)
        if (!picture.save(files.Logo(n), "PNG"))
            return false;
    return true;
}

// loopLast of 17000 goes past 16383, so the loop still runs into the infinite powers. primes = 20
// gives the 8 × 20 lines checked later.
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
    // Slots with numbered workers and slots that reset progress; only slots 8 and 9 have before
    // and after steps.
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
    ASSERT_TRUE(PlaceLogos(root.path(), files));

    LineBuffer memo;
    // Text left in the buffer; the b0.txt check below shows it is cleared before the random
    // numbers are written.
    memo.Append("left over from an earlier test");
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    RecordingContext context;
    for (const CpuTestDefinition& test : tests)
        RunBatch(test, memo, context);
    // Only the prime test's own step touches the bar; the batch does the rest.
    EXPECT_EQ(context.progress, std::vector<int>{0});

    const QByteArray a0 = CpuFixtures::ReadFile(files.Primes(0));
    const QByteArray b0 = CpuFixtures::ReadFile(files.RandomNumbers(0));
    // Eight workers' 20 primes each in one file; equal CR LF and LF counts mean no line ends in a
    // bare LF.
    EXPECT_EQ(a0.count("\r\n"), 8 * 20);
    EXPECT_EQ(a0.count("\n"), 8 * 20);
    // Each of the eight blocks starts at 20011.
    EXPECT_EQ(a0.count("20011\r\n"), 8);
    EXPECT_TRUE(a0.endsWith("\r\n"));
    EXPECT_EQ(b0.count("\r\n"), 8 * 30);
    EXPECT_FALSE(b0.contains("left over"));
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // All eight a and b files are identical, and the unpacked copies match both them and the
        // original pictures.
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
        // Slot 8 writes the random number files; the folder at b5.txt makes creation fail with the
        // full path in the message.
        RunBatch(tests[8], memo, context);
        FAIL() << "no error";
    } catch (const RunError& error) {
        EXPECT_TRUE(error.Message().startsWith("Cannot create file \"" + files.RandomNumbers(5) + "\". "))
            << error.Message().toStdString();
    }
    // b4.txt exists, so the files numbered below 5 were created before the failure.
    EXPECT_TRUE(QFileInfo::exists(files.RandomNumbers(4)));
}

TEST(CpuTests, MissingInputsFailEveryTestWithFiles)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(QDir(root.path()).mkpath("data"));
    LineBuffer memo;
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    // No logo, a or b files: no test has anything to work on, so none scores.
    const std::pair<int, const char*> expected[] = {
        {3, "Brak pakowanego pliku \"logo0.png\". "},
        {4, "Archiwum \"gfx0.7z\" jest puste."},
        {5, "Brak obrazu \"logo0.png\"."},
        {6, "Brak obrazu \"logo0.png\"."},
        {10, "Brak pakowanego pliku \"a0.txt\". "},
        {11, "Archiwum \"txt0.7z\" jest puste."},
    };
    for (const auto& [slot, reason] : expected) {
        SCOPED_TRACE(slot);
        RecordingRunContext context;
        // Each file test throws, reports no score and records exactly one failure whose message
        // begins as listed.
        EXPECT_THROW(WorkerBatch::Run(tests[slot], context), RunError);
        WorkerHandles::StopAllWorkers();
        EXPECT_TRUE(context.reports.empty());
        ASSERT_EQ(context.failures.size(), 1u);
        EXPECT_TRUE(context.failures[0].second.startsWith(QString::fromUtf8(reason)))
            << context.failures[0].second.toStdString();
    }
    // The failed unpacking never creates the gfx folder.
    EXPECT_FALSE(QFileInfo::exists(files.GfxFolder()));
}

// Each test that writes or reads files, run after a whole sequence has made
// its inputs, with one thing planted in its way.
TEST(CpuTests, AFileStepThatFailsFailsTheTestAndWritesNothingElsewhere)
{
    struct Case {
        const char* what;
        int slot;
        // Returns false when the fault could not be planted, which stops the case at its ASSERT;
        // elsewhere is a second temporary folder that must stay empty.
        std::function<bool(const DataFiles&, const QString& elsewhere)> plant;
        const char* reason; // how the slot's detail begins
    };
    const auto link = [](const QString& target, const QString& at) {
        // Whatever folder is at the path is removed, then replaced by a link into elsewhere;
        // unpacking must refuse to write through it.
        QDir(at).removeRecursively();
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    // Replaces an existing file with a folder of the same name; if no file is there, remove fails
    // and so does the plant.
    const auto folderAt = [](const QString& path) { return QFile::remove(path) && QDir().mkpath(path); };
    const Case cases[] = {
        {"gfx a link", 4, [&](const DataFiles& f, const QString& e) { return link(e, f.Path("gfx")); },
         "Nie można rozpakować archiwum \"gfx0.7z\". "},
        {"txt a link", 11, [&](const DataFiles& f, const QString& e) { return link(e, f.Path("txt")); },
         "Nie można rozpakować archiwum \"txt0.7z\". "},
        {"a file where gfx goes", 4,
         [](const DataFiles& f, const QString&) {
             // The gfx folder becomes a plain file, so unpacking cannot use it as a folder.
             return QDir(f.GfxFolder()).removeRecursively() && CpuFixtures::WriteFile(f.Path("gfx"), "x");
         },
         "Nie można rozpakować archiwum \"gfx0.7z\". "},
        {"a folder where an unpacked text goes", 11,
         [&](const DataFiles& f, const QString&) { return folderAt(f.TxtRandomNumbers(2)); },
         "Nie można zapisać pliku \"b2.txt\" z archiwum \"txt2.7z\". To jest katalog."},
        {"a damaged archive", 4,
         [](const DataFiles& f, const QString&) {
             // Only the first 40 bytes of gfx6.7z are kept, so it is reported as damaged.
             return CpuFixtures::WriteFile(f.GfxArchive(6), CpuFixtures::ReadFile(f.GfxArchive(6)).left(40));
         },
         "Archiwum \"gfx6.7z\" jest uszkodzone."},
        {"an archive gone", 11, [](const DataFiles& f, const QString&) { return QFile::remove(f.TxtArchive(1)); },
         "Brak archiwum \"txt1.7z\"."},
        {"a folder where an archive goes", 3,
         [&](const DataFiles& f, const QString&) { return folderAt(f.GfxArchive(2)); },
         "Nie można utworzyć archiwum \"gfx2.7z\". To jest katalog."},
        {"a picture gone", 3, [](const DataFiles& f, const QString&) { return QFile::remove(f.Logo(6)); },
         "Brak pakowanego pliku \"logo6.png\". "},
        {"a text gone", 10, [](const DataFiles& f, const QString&) { return QFile::remove(f.RandomNumbers(1)); },
         "Brak pakowanego pliku \"b1.txt\". "},
        {"a picture a folder", 5, [&](const DataFiles& f, const QString&) { return folderAt(f.Logo(0)); },
         "\"logo0.png\" nie jest plikiem obrazu."},
        {"a picture damaged", 6,
         [](const DataFiles& f, const QString&) { return CpuFixtures::WriteFile(f.Logo(7), "not a picture"); },
         "Plik \"logo7.png\" nie jest poprawnym obrazem PNG."},
        {"a folder where random numbers go", 8,
         [&](const DataFiles& f, const QString&) { return folderAt(f.RandomNumbers(5)); },
         "Nie można utworzyć pliku \"b5.txt\". To jest katalog."},
        {"a folder where primes go", 9, [&](const DataFiles& f, const QString&) { return folderAt(f.Primes(0)); },
         "Nie można utworzyć pliku \"a0.txt\". To jest katalog."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root and a full run for every case, so only this case's fault is in place.
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        const DataFiles files(root.path());
        ASSERT_TRUE(PlaceLogos(root.path(), files));
        LineBuffer memo;
        const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
        RecordingRunContext context;
        context.memo = &memo;
        for (const CpuTestDefinition& test : tests)
            WorkerBatch::Run(test, context);
        // The clean run must score all twelve slots with no failures before the fault is planted.
        ASSERT_EQ(context.reports.size(), 12u);
        ASSERT_TRUE(context.failures.empty());

        ASSERT_TRUE(c.plant(files, elsewhere.path()));
        RecordingRunContext failing;
        failing.memo = &memo;
        EXPECT_THROW(WorkerBatch::Run(tests[c.slot], failing), RunError);
        WorkerHandles::StopAllWorkers();
        EXPECT_TRUE(failing.reports.empty());
        ASSERT_EQ(failing.failures.size(), 1u);
        EXPECT_EQ(failing.failures[0].first, c.slot);
        EXPECT_TRUE(failing.failures[0].second.startsWith(QString::fromUtf8(c.reason)))
            << failing.failures[0].second.toStdString();
        // Nothing was written through a link or anywhere outside root.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

// Writes cut short, as on a full disk (here by a file size limit): the
// unpacking tests fail, naming the file and the system's reason.
TEST(CpuTests, UnpackingCutShortFailsTheTest)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(PlaceLogos(root.path(), files));
    LineBuffer memo;
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, SmallCounts(), files);
    RecordingRunContext context;
    context.memo = &memo;
    for (const CpuTestDefinition& test : tests)
        WorkerBatch::Run(test, context);
    // Both inputs exceed the 100-byte limit below, so the writes of both unpacked files are cut
    // short.
    ASSERT_GT(QFileInfo(files.Logo(0)).size(), 1024);
    ASSERT_GT(QFileInfo(files.Primes(0)).size(), 100);
    // The unpacked folders are removed so extraction writes the files afresh.
    QDir(files.GfxFolder()).removeRecursively();
    QDir(files.TxtFolder()).removeRecursively();

    // A write that fails is not taken for a damaged archive.
    const std::pair<int, const char*> cases[] = {
        {4, "Nie można zapisać pliku \"logo0.png\" z archiwum \"gfx0.7z\". "},
        {11, "Nie można zapisać pliku \"a0.txt\" z archiwum \"txt0.7z\". "},
    };
    for (const auto& [slot, reason] : cases) {
        SCOPED_TRACE(slot);
        RecordingRunContext failing;
        bool failed = false;
        {
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.set);
            try {
                // RunError is caught here rather than with EXPECT_THROW so that the limit's scope
                // closes before any checks run.
                WorkerBatch::Run(tests[slot], failing);
            } catch (const RunError&) {
                failed = true;
            }
        }
        WorkerHandles::StopAllWorkers();
        EXPECT_TRUE(failed);
        EXPECT_TRUE(failing.reports.empty());
        ASSERT_EQ(failing.failures.size(), 1u);
        EXPECT_TRUE(failing.failures[0].second.startsWith(QString::fromUtf8(reason)))
            << failing.failures[0].second.toStdString();
    }
}

TEST(CpuTests, ChecksFindFilesMissingShortOrOutOfPlace)
{
    QTemporaryDir root;
    const DataFiles files(root.path());
    ASSERT_TRUE(PlaceLogos(root.path(), files));
    LineBuffer memo;
    RecordingRunContext context;
    context.memo = &memo;
    for (const CpuTestDefinition& test : CpuTests::Make(memo, SmallCounts(), files))
        WorkerBatch::Run(test, context);
    for (int n = 0; n < 8; ++n) {
        // After a clean run every check returns an empty string.
        EXPECT_EQ(ArchiveWorkloads::CheckPackedPicture(files, n), QString());
        EXPECT_EQ(ArchiveWorkloads::CheckUnpackedPicture(files, n), QString());
        EXPECT_EQ(ArchiveWorkloads::CheckPackedText(files, n), QString());
        EXPECT_EQ(ArchiveWorkloads::CheckUnpackedText(files, n), QString());
    }

    const qint64 logoSize = QFileInfo(files.Logo(3)).size();
    const qint64 primesSize = QFileInfo(files.Primes(2)).size();
    // "short" is 5 bytes, hence "5 B" against the original size in the message.
    ASSERT_TRUE(CpuFixtures::WriteFile(files.GfxLogo(3), "short"));
    ASSERT_TRUE(QFile::remove(files.TxtRandomNumbers(4)));
    // Both files, in the wrong order.
    SevenZipArchive swapped;
    swapped.SetFileName(files.TxtArchive(5));
    swapped.AddFile(files.RandomNumbers(5));
    swapped.AddFile(files.Primes(5));
    ASSERT_TRUE(swapped.Pack());
    // One entry instead of two gives the count message.
    SevenZipArchive single;
    single.SetFileName(files.TxtArchive(6));
    single.AddFile(files.Primes(6));
    ASSERT_TRUE(single.Pack());
    // Written after its archive: the archive no longer holds it.
    ASSERT_TRUE(CpuFixtures::WriteFile(files.Primes(2), CpuFixtures::ReadFile(files.Primes(2)) + "1\r\n"));

    const std::pair<QString, QString> found[] = {
        {ArchiveWorkloads::CheckUnpackedPicture(files, 3),
         QStringLiteral("Rozmiar rozpakowanego pliku \"gfx/logo3.png\": 5 B zamiast %1 B.").arg(logoSize)},
        {ArchiveWorkloads::CheckUnpackedText(files, 4), QStringLiteral("Brak rozpakowanego pliku \"txt/b4.txt\". ")},
        {ArchiveWorkloads::CheckPackedText(files, 5),
         QStringLiteral("Archiwum \"txt5.7z\" nie zawiera pliku \"a5.txt\" (%1 B) na miejscu 1.")
             .arg(QFileInfo(files.Primes(5)).size())},
        {ArchiveWorkloads::CheckPackedText(files, 6),
         QStringLiteral("Liczba plików w archiwum \"txt6.7z\": 1 zamiast 2.")},
        {ArchiveWorkloads::CheckPackedText(files, 2),
         QStringLiteral("Archiwum \"txt2.7z\" nie zawiera pliku \"a2.txt\" (%1 B) na miejscu 1.").arg(primesSize + 3)},
    };
    for (const auto& [reason, expected] : found)
        EXPECT_TRUE(reason.startsWith(expected)) << reason.toStdString() << " / " << expected.toStdString();
    // The other workers' files are as they should be.
    EXPECT_EQ(ArchiveWorkloads::CheckUnpackedPicture(files, 2), QString());
    EXPECT_EQ(ArchiveWorkloads::CheckUnpackedText(files, 5), QString());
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

    // The primes start at 20000: there are 2262 primes below it and 7262 up
    // to 73 553, so the shipped count ends the prime test's work there.
    LineBuffer memo;
    // The first prime from 20000 on is 20011.
    EXPECT_EQ(ArithmeticWorkloads::Primes(1, memo), 20011u);
    // Clear so the line count below covers only this call.
    memo.Clear();
    // 7262 − 2262 = 5000, so the 5000th prime from 20000 on is 73553, which is also the value
    // Primes returns.
    EXPECT_EQ(ArithmeticWorkloads::Primes(counts.primes, memo), 73553u);
    EXPECT_EQ(memo.LineCount(), 5000);
    EXPECT_TRUE(memo.Text().endsWith("\r\n73547\r\n73553\r\n"));
}
