// Times the twelve CPU workloads alone (bare threads, no GUI) on one and on
// eight threads, and the same workloads through the program's timed worker
// batch. Prints one line per measurement: name mode runs median_ms.
//
//   cpu_workloads [--scale S] [--runs N] [--only name,name] [--modes bare1,bare8,batch] [--cpu]
//
// S scales every count and repetition (1 = the benchmark's own counts).
// --cpu reports the bare workers' summed thread CPU time instead of the wall
// clock: steadier on a machine busy with other work (batch runs are skipped).

#include "Median.h"
#include "bench/cpu/CpuTests.h"
#include "bench/cpu/DataFiles.h"
#include "common/Random.h"
#include "cpu_workloads_picture.h"
#include "run/CpuTestDefinition.h"
#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/WorkerBatch.h"
#include "run/WorkerHandles.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <time.h>

namespace
{

// Must follow the order of the tests that CpuTests::Make returns, because kNames[t] labels
// tests[t] and --only matches against these names.
const char* const kNames[] = {"integration", "pi",   "math", "packGfx", "unpackGfx", "conversion",
                              "jpeg",        "loop", "data", "prime",   "packTxt",   "unpackTxt"};

// Lets the tests run without a GUI: a stop is never requested, results and progress are dropped,
// and failures and messages go to stderr.
class HeadlessContext : public RunContext
{
public:
    explicit HeadlessContext(LineBuffer& memo) : memo_(memo) {}
    bool StopRequested() const override { return false; }
    void RequestStop() override {}
    bool OptimizerFlag() const override { return false; }
    void ShowResultSlot(int) override {}
    void ReportResult(int, std::int32_t, const QString&, double) override {}
    void ReportFailure(int, const QString& reason) override { std::fprintf(stderr, "%s\n", qPrintable(reason)); }
    void SetProgress(int) override {}
    // Serving the line buffer here answers pending line-buffer requests while WorkerBatch waits in
    // this call, as Bare does in its own loop.
    void ProcessEvents() override
    {
        QCoreApplication::processEvents();
        memo_.ServePending();
    }
    void ShowMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }

private:
    LineBuffer& memo_;
};

// Each count is multiplied by scale, truncated toward zero and floored at 1, keeping the field's
// type. With scale 0.1, 25 becomes 2, and with scale 0.01, 50 becomes 0 and then 1, so no workload
// is ever given zero work.
CpuWorkloadCounts Scaled(double scale)
{
    const CpuWorkloadCounts full;
    auto s = [scale](auto value) { return std::max<decltype(value)>(1, static_cast<decltype(value)>(value * scale)); };
    CpuWorkloadCounts counts;
    counts.integrationIntervals = s(full.integrationIntervals);
    counts.needleThrows = s(full.needleThrows);
    counts.mathIterations = s(full.mathIterations);
    counts.loopLast = s(full.loopLast);
    counts.randomLines = s(full.randomLines);
    counts.primes = s(full.primes);
    counts.packPictureRepetitions = s(full.packPictureRepetitions);
    counts.unpackPictureRepetitions = s(full.unpackPictureRepetitions);
    counts.conversionRepetitions = s(full.conversionRepetitions);
    counts.jpegRepetitions = s(full.jpegRepetitions);
    counts.packTextRepetitions = s(full.packTextRepetitions);
    counts.unpackTextRepetitions = s(full.unpackTextRepetitions);
    return counts;
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // tv_sec 2 and tv_nsec 500000000 give 2500 ms.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// threads workers of the test on plain threads; this thread only serves the
// line buffer. Returns wall milliseconds, or with cpuTime the workers' CPU milliseconds.
double Bare(const CpuTestDefinition& test, int threads, LineBuffer& memo, RunContext& context, bool cpuTime)
{
    // The before hook runs before the start time is taken, and the after hook runs after elapsed
    // is fixed, so neither counts in the result.
    if (test.before)
        test.before(context);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> finished{0};
    std::vector<double> cpu(threads, 0.0);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&test, &finished, &cpu, i] {
            const double begin = ThreadCpuMilliseconds();
            // With numberedWorkers, the workers get 0 to threads-1; otherwise every worker is
            // passed 0.
            test.work(test.numberedWorkers ? i : 0);
            cpu[i] = ThreadCpuMilliseconds() - begin;
            finished.fetch_add(1);
        });
    // This thread answers the workers' pending line-buffer requests until the last worker has
    // counted itself finished.
    while (finished.load() < threads)
        memo.ServePending();
    for (auto& worker : workers)
        worker.join();
    // With cpuTime, the result is the sum over the workers: eight workers at 100 ms each give 800
    // whatever the wall clock shows.
    double elapsed = Milliseconds(start);
    if (cpuTime) {
        elapsed = 0;
        for (double ms : cpu)
            elapsed += ms;
    }
    if (test.after)
        test.after(context);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double scale = 1.0;
    int runs = 3;
    QStringList only;
    QStringList modes = {"bare1", "bare8", "batch"};
    bool cpuTime = false;
    const QStringList args = app.arguments();
    // Options step by two, flag then value. --cpu has no value, so --i makes that step advance by
    // one. An unknown flag skips the word after it.
    for (int i = 1; i < args.size(); i += 2) {
        if (args[i] == "--cpu") {
            cpuTime = true;
            modes.removeAll("batch");
            --i;
            continue;
        }
        // A flag with no value after it ends the parsing.
        if (i + 1 >= args.size())
            break;
        if (args[i] == "--scale")
            scale = args[i + 1].toDouble();
        else if (args[i] == "--runs")
            runs = args[i + 1].toInt();
        else if (args[i] == "--only")
            only = args[i + 1].split(',');
        else if (args[i] == "--modes")
            modes = args[i + 1].split(',');
    }

    // The temporary directory is removed when root goes out of scope at the end of main. One PNG
    // of the picture is written for each of the eight logo slots.
    QTemporaryDir root;
    const DataFiles files(root.path());
    QDir(root.path()).mkpath("data/hdd");
    const QImage picture = TestPicture();
    for (int n = 0; n < 8; ++n)
        picture.save(files.Logo(n), "PNG");
    std::fprintf(stderr, "logo file: %lld bytes\n", static_cast<long long>(QFileInfo(files.Logo(0)).size()));

    LineBuffer memo;
    HeadlessContext context(memo);
    const std::vector<CpuTestDefinition> tests = CpuTests::Make(memo, Scaled(scale), files);
    // Three slots per test, indexed t * 3 + m: test 4 in batch mode (m = 2) uses slot 14.
    std::vector<std::vector<double>> times(tests.size() * 3);
    for (int run = 0; run < runs; ++run) {
        // Run order every time: later tests read what earlier ones wrote.
        for (std::size_t t = 0; t < tests.size(); ++t) {
            const QString name = QString::fromLatin1(kNames[t]);
            const bool wanted = only.isEmpty() || only.contains(name);
            for (int m = 0; m < 3; ++m) {
                const QString mode = QStringList{"bare1", "bare8", "batch"}[m];
                // Files the later tests need are always produced by the eight-worker runs.
                if (!wanted && mode != "bare8")
                    continue;
                // Of the unwanted tests, only these four still run, in bare8 only and without
                // their time being kept.
                if (!wanted && !(name == "packGfx" || name == "data" || name == "prime" || name == "packTxt"))
                    continue;
                // Wanted tests honour --modes, which no longer contains batch when --cpu was
                // given.
                if (wanted && !modes.contains(mode))
                    continue;
                // The shared Random state is reset to the same value before every measurement, so
                // every mode and run starts from it alike.
                Random::SetState(0);
                double ms = 0;
                if (mode == "batch")
                    ms = WorkerBatch::Run(tests[t], context);
                else
                    ms = Bare(tests[t], mode == "bare1" ? 1 : 8, memo, context, cpuTime);
                if (wanted)
                    times[t * 3 + m].push_back(ms);
            }
        }
        // Called once per run, after the whole pass over the tests.
        WorkerHandles::StopAllWorkers();
    }
    std::printf("%-12s %-6s %4s %10s\n", "workload", "mode", "runs", "median_ms");
    // Only slots that received times are printed, each with the median of its runs.
    for (std::size_t t = 0; t < tests.size(); ++t)
        for (int m = 0; m < 3; ++m)
            if (!times[t * 3 + m].empty())
                std::printf("%-12s %-6s %4zu %10.1f\n", kNames[t],
                            QStringList{"bare1", "bare8", "batch"}[m].toLatin1().constData(), times[t * 3 + m].size(),
                            Median(times[t * 3 + m]));
    return 0;
}
