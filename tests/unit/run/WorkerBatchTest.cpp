/*
 * Drives WorkerBatch::Run with CpuTestDefinition setups against a RecordingRunContext, which
 * records the slots shown, the reports, the failures and the progress values, so each test can
 * read back what a run did. The worker tests also check the shared WorkerHandles table. Failed
 * workers leave it filled until StopAllWorkers, so the tests that end in failure clear it. The
 * remaining tests write LineBuffer text to files under a QTemporaryDir and check the Polish and
 * English texts that RunError carries.
 */
#include "run/WorkerBatch.h"

#include "common/PolishSystemError.h"
#include "run/CpuTestDefinition.h"
#include "run/LineBuffer.h"
#include "run/RunError.h"
#include "run/WorkerHandles.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingRunContext.h"
#include "support/TimeDetail.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <utility>

// Eight workers append 300 lines each to one shared LineBuffer at the same time. The checks below
// prove that no line was split or mixed with another worker's, and that every worker's lines all
// arrived.
TEST(WorkerBatch, EightWritersHandLinesOverWhole)
{
    LineBuffer memo;
    RecordingRunContext context;
    context.memo = &memo;
    CpuTestDefinition definition;
    definition.slot = 8;
    definition.numberedWorkers = true;
    definition.before = [&memo](RunContext&) { memo.Clear(); };
    definition.work = [&memo](int tag) {
        // Long enough for a time above 0 ms, which the rule scores.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        for (int i = 0; i < 300; ++i)
            memo.Append(QStringLiteral("worker%1-line%2-").arg(tag).arg(i) + QString(40, QChar(u'a' + tag)));
    };
    // Run calls the before step, which clears the memo, so this line must be gone afterwards;
    // otherwise the count of 2400 below would be 2401.
    memo.Append(QStringLiteral("left over from an earlier test"));
    const std::uint32_t returned = WorkerBatch::Run(definition, context);

    EXPECT_EQ(context.shown, std::vector<int>{8});
    ASSERT_EQ(context.reports.size(), 1u);
    const RecordingRunContext::Report& report = context.reports[0];
    EXPECT_EQ(report.slot, 8);
    // The CPU time rule against slot 8's reference time (13416 ms) and scale,
    // replayed here as written: floor(reference / time * 5000) in extended precision.
    const std::int64_t elapsed = ExpectTimeScore(report.detail, report.score, [](std::int64_t ms) {
        // With a time of 20 ms this gives floor(13416 / 20 * 5000) = floor(670.8 * 5000) =
        // 3354000. The long double literal keeps the division in extended precision.
        return static_cast<std::int64_t>(std::floor(13416.0L / ms * 5000));
    });
    // One time everywhere: the detail's, the value's and the one returned.
    EXPECT_EQ(static_cast<std::int64_t>(returned), elapsed);
    EXPECT_EQ(report.value, static_cast<double>(elapsed));
    EXPECT_EQ(context.progress.back(), 80);
    // Every worker ran, and registered itself only while it worked.
    EXPECT_EQ(WorkerHandles::RegisteredCount(), 0);

    const QByteArray text = memo.Text();
    EXPECT_EQ(memo.LineCount(), 8 * 300);
    ASSERT_TRUE(text.endsWith("\r\n"));
    // Dropping only the final '\n' keeps each line's '\r', which the pattern requires, and avoids
    // an empty piece after the last split point, so 2400 lines give exactly 2400 pieces.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    ASSERT_EQ(lines.size(), 8 * 300);
    const QRegularExpression whole(QStringLiteral("^worker([0-7])-line(\\d+)-([a-h]{40})\\r$"));
    std::map<int, int> perWorker;
    for (const QByteArray& line : lines) {
        const auto match = whole.match(QString::fromLatin1(line));
        ASSERT_TRUE(match.hasMatch()) << line.constData();
        const int tag = match.captured(1).toInt();
        // Tag 0 writes 'a' and tag 7 writes 'h'. Matching the 40 letters to the tag at the start
        // of the line shows that one worker wrote the whole line.
        EXPECT_EQ(match.captured(3), QString(40, QChar(u'a' + tag)));
        ++perWorker[tag];
    }
    // Eight distinct tags with 300 lines each show that every worker ran and none lost lines.
    EXPECT_EQ(perWorker.size(), 8u);
    for (const auto& [tag, count] : perWorker)
        EXPECT_EQ(count, 300) << tag;
}

TEST(WorkerBatch, ProgressResetAndFailingWorkers)
{
    RecordingRunContext context;
    CpuTestDefinition definition;
    definition.slot = 7;
    definition.resetProgress = true;
    // A worker that fails ends at once and counts as finished.
    definition.work = [](int) { throw std::runtime_error("out of memory"); };
    // A std::runtime_error thrown by the work reaches the caller as a RunError.
    EXPECT_THROW(WorkerBatch::Run(definition, context), RunError);
    // With resetProgress set, the last progress value after a failure is 0, and slot 7 gets no
    // report.
    EXPECT_EQ(context.progress.back(), 0);
    EXPECT_EQ(context.Find(7), nullptr);
    // It stays registered until the next StopAllWorkers.
    EXPECT_EQ(WorkerHandles::RegisteredCount(), 8);
    WorkerHandles::StopAllWorkers();
    EXPECT_EQ(WorkerHandles::RegisteredCount(), 0);
}

TEST(WorkerBatch, AFailedWorkerStepOrCheckFailsTheTestWithoutAScore)
{
    // Each case gives the work, whether the after step runs and whether it fails, what the check
    // returns, and the expected slot detail and error-box message.
    struct Case {
        const char* what;
        std::function<void(int)> work;
        bool afterRuns; // the files of failed workers are not written
        bool afterFails;
        QString check;   // what the check finds wrong
        QString detail;  // in the slot
        QString message; // in the error box
    };
    const QString failed = QStringLiteral("Test \"Kompresowanie danych tekstowych\" nie powiódł się. ");
    const Case cases[] = {
        // The first failed worker by number says why, whichever ended first.
        {"workers 3 and 5 fail",
         [](int n) {
             // Worker 5 fails at once and worker 3 only after 20 ms, yet the expected detail names
             // txt3.
             if (n == 5)
                 throw RunError(QStringLiteral("Brak archiwum \"txt5.7z\"."));
             if (n == 3) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 throw RunError(QStringLiteral("Brak archiwum \"txt3.7z\"."));
             }
         },
         false,
         false,
         {},
         QStringLiteral("Brak archiwum \"txt3.7z\"."),
         failed + QStringLiteral("Brak archiwum \"txt3.7z\".")},
        {"a worker runs out of memory",
         [](int n) {
             // An exception that is not a RunError is reported as a fixed Polish prefix followed
             // by the exception's own text.
             if (n == 6)
                 throw std::bad_alloc();
         },
         false,
         false,
         {},
         QStringLiteral("Wątek testu zakończył się błędem: std::bad_alloc."),
         failed + QStringLiteral("Wątek testu zakończył się błędem: std::bad_alloc.")},
        {"the after-step cannot write",
         [](int) {},
         true,
         true,
         {},
         QStringLiteral("Nie można utworzyć pliku \"b5.txt\". pełny dysk"),
         QStringLiteral("Cannot create file \"b5.txt\". full disk")},
        {"the check finds a file missing", [](int) {}, true, false,
         QStringLiteral("Brak rozpakowanego pliku \"txt/a2.txt\"."),
         QStringLiteral("Brak rozpakowanego pliku \"txt/a2.txt\"."),
         failed + QStringLiteral("Brak rozpakowanego pliku \"txt/a2.txt\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRunContext context;
        CpuTestDefinition definition;
        definition.slot = 10;
        definition.numberedWorkers = true;
        definition.work = c.work;
        int afterSteps = 0;
        definition.after = [&](RunContext&) {
            ++afterSteps;
            // Of the two texts, the English first one becomes the error-box message as it stands
            // and the Polish second one becomes the slot's detail; the failed-test prefix is added
            // to neither.
            if (c.afterFails)
                throw RunError(QStringLiteral("Cannot create file \"b5.txt\". full disk"),
                               QStringLiteral("Nie można utworzyć pliku \"b5.txt\". pełny dysk"));
        };
        // An empty string means the check found nothing wrong. Any text fails the test and, with
        // the prefix added, becomes the message.
        definition.check = [&c] { return c.check; };
        try {
            WorkerBatch::Run(definition, context);
            ADD_FAILURE() << "the test did not fail";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
        // Every case ends with no score report and exactly one failure on slot 10. The after step
        // runs only in the cases where no worker failed.
        EXPECT_TRUE(context.reports.empty());
        ASSERT_EQ(context.failures.size(), 1u);
        EXPECT_EQ(context.failures[0].first, 10);
        EXPECT_EQ(context.failures[0].second, c.detail);
        EXPECT_EQ(afterSteps, c.afterRuns ? 1 : 0);
        // Failed workers stay registered, so the table is cleared before the next case.
        WorkerHandles::StopAllWorkers();
    }
}

TEST(WorkerHandles, ClaimsAreUniqueAndTheTableIsBounded)
{
    // Earlier tests may leave handles registered, so the table is cleared before it is filled up
    // to its kEntries limit.
    WorkerHandles::StopAllWorkers();
    for (std::uintptr_t h = 1; h <= WorkerHandles::kEntries; ++h)
        ASSERT_TRUE(WorkerHandles::RegisterWorker(h));
    EXPECT_FALSE(WorkerHandles::RegisterWorker(5000)); // full: runs unregistered
    // Removing handle 77 leaves one free slot, so handle 6000 then fits.
    WorkerHandles::UnregisterWorker(77);
    WorkerHandles::UnregisterWorker(77); // not there any more: nothing happens
    EXPECT_EQ(WorkerHandles::RegisteredCount(), WorkerHandles::kEntries - 1);
    EXPECT_TRUE(WorkerHandles::RegisterWorker(6000));
    WorkerHandles::StopAllWorkers();
    EXPECT_EQ(WorkerHandles::RegisteredCount(), 0);
}

// A disk that fills while the file is written (here a file size limit) fails
// with the system's reason, not an unknown error: a large text written at
// once, and a small one that waits in the file's buffer.
TEST(LineBuffer, AFileCutShortSaysWhy)
{
    // 6001 seven-digit numbers, from 1000000 to 1006000, each followed by \r\n, make 6001 * 9 =
    // 54009 bytes. The limits below are therefore 10, 27004 and 53999 bytes: early, midway and
    // near the end of one large write.
    LineBuffer large;
    for (int n = 0; n < 6001; ++n)
        large.Append(QString::number(1000000 + n));
    // Two lines make 14 bytes, which stay in the file's buffer until it is flushed, so the 5-byte
    // limit is reached only then.
    LineBuffer small;
    small.Append(QStringLiteral("20011"));
    small.Append(QStringLiteral("73553"));
    const qint64 size = large.Text().size();
    const std::pair<const LineBuffer*, qint64> cases[] = {
        {&large, 10}, {&large, size / 2}, {&large, size - 10}, {&small, 5}};
    const QString tooLarge = PolishSystemError::Of(EFBIG);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    for (const auto& [memo, limit] : cases) {
        SCOPED_TRACE(limit);
        QString detail;
        {
            // The block ends the FileSizeLimit's life right after the write, before the checks.
            FileSizeLimit cut(static_cast<rlim_t>(limit));
            ASSERT_TRUE(cut.set);
            try {
                memo->WriteToFile(folder, dir.filePath(QStringLiteral("b1.txt")));
            } catch (const RunError& error) {
                detail = error.Detail();
            }
        }
        EXPECT_TRUE(detail.startsWith(QStringLiteral("Nie można utworzyć pliku \"b1.txt\". "))) << detail.toStdString();
        EXPECT_TRUE(detail.endsWith(". " + tooLarge + '.')) << detail.toStdString();
        // No file is left under the target name, not even a partly written one.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b1.txt"))));
    }
}

TEST(LineBuffer, FileWritingAndErrors)
{
    LineBuffer memo;
    memo.Append(QStringLiteral("20011"));
    memo.Append(QStringLiteral("73553"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a0.txt"));
    const DataFolder folder(dir.path());
    // Each line is written followed by \r\n.
    memo.WriteToFile(folder, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("20011\r\n73553\r\n"));

    try {
        // The directory "missing" does not exist, so the file cannot be created.
        memo.WriteToFile(folder, dir.filePath(QStringLiteral("missing/a1.txt")));
        ADD_FAILURE() << "no error for a file that cannot be created";
    } catch (const RunError& error) {
        // The English message names the full path. The Polish detail names only the base name,
        // then the missing directory and the system's reason.
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Cannot create file \"")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("missing/a1.txt\". ")));
        // The failed test's slot says it in Polish.
        EXPECT_EQ(error.Detail(),
                  QStringLiteral("Nie można utworzyć pliku \"a1.txt\". \"%1\": Brak pliku lub katalogu.")
                      .arg(dir.filePath(QStringLiteral("missing"))))
            << error.Detail().toStdString();
    }
    // A link planted at the file's name is replaced, its target left alone.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("b3.txt"));
    QFile precious(outside);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious");
    precious.close();
    const QString linked = dir.filePath(QStringLiteral("b3.txt"));
    // The link at b3.txt points to a file in another directory; writing to b3.txt must replace the
    // link itself.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linked).constData()), 0);
    memo.WriteToFile(folder, linked);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));

    // After Clear there are no lines and no text.
    memo.Clear();
    EXPECT_EQ(memo.LineCount(), 0);
    EXPECT_TRUE(memo.Text().isEmpty());
}
