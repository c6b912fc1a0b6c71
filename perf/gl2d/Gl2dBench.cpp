// Frame time of the two 2D tests on this machine, and the share of it taken by
// handling pending events after every sphere: each test runs with the real
// per-sphere event handling and with a no-op in its place, alternately, in the
// same process, and the medians are compared.

#include "bench/gl2d/TTest2d2Frm.h"
#include "bench/gl2d/TTest2dFrm.h"
#include "common/TickCounter.h"
#include "run/RunContext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// A run context that only records what the benchmark needs: the test's reported time, the number
// of ProcessEvents calls and the time spent in real event handling. Stop requests are honoured,
// and results and progress are shown nowhere.
class BenchContext : public RunContext
{
public:
    explicit BenchContext(bool handleEvents) : handleEvents_(handleEvents) {}

    // Taken from the first space-separated word of the result detail and read by RunOnce as the
    // test's own time for the run.
    std::uint32_t elapsed = 0;
    int calls = 0;
    std::uint64_t eventNs = 0; // time spent handling events
    // Called after every ProcessEvents with the running call count; Screenshot uses it to act at a
    // chosen moment mid-frame.
    std::function<void(int)> onProcessEvents;

    bool StopRequested() const override { return stop_; }
    void RequestStop() override { stop_ = true; }
    bool OptimizerFlag() const override { return false; }
    void ShowResultSlot(int) override {}
    void ReportResult(int, std::int32_t, const QString& detail, double) override
    {
        elapsed = detail.section(QLatin1Char(' '), 0, 0).toUInt();
    }
    void ReportFailure(int, const QString& reason) override { std::fprintf(stderr, "%s\n", qPrintable(reason)); }
    void SetProgress(int) override {}
    void ProcessEvents() override
    {
        // With handling off, the call costs almost nothing, so comparing both modes gives the
        // share of frame time spent on events. Only the real handling is added to eventNs.
        if (handleEvents_) {
            const std::uint64_t start = TickCounter::HighResolution();
            QCoreApplication::processEvents();
            eventNs += TickCounter::HighResolution() - start;
        }
        // Counted in both modes, so onProcessEvents fires at the same points either way.
        ++calls;
        if (onProcessEvents)
            onProcessEvents(calls);
    }
    void ShowMessage(const QString&) override {}

private:
    bool handleEvents_;
    bool stop_ = false;
};

// Sorts a copy. An even count averages the two middle values: 3, 5, 8, 10 gives 6.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU time of every thread of the process, in milliseconds, so GL driver threads count too, unlike
// the wall time the test reports.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct FrameTime {
    double wall;   // the test's own measurement, per frame
    double cpu;    // CPU time of the whole process (GL worker threads included), per frame
    double events; // time inside event handling, per frame
};

FrameTime RunOnce(Test2dWindow& window, bool handleEvents)
{
    BenchContext context(handleEvents);
    window.ShowWindow();
    // Taken around StartTest only, so showing and hiding the window stay out of the CPU time.
    const double cpuStart = ProcessCpuMs();
    window.StartTest(context);
    const double cpu = ProcessCpuMs() - cpuStart;
    window.HideWindow();
    // At least 1, so a run that draws no frame does not divide by zero.
    const double frames = std::max(window.FramesDrawn(), 1);
    return {context.elapsed / frames, cpu / frames, context.eventNs / 1e6 / frames};
}

void Report(const char* name, const char* what, int spheres, const std::vector<double>& with,
            const std::vector<double>& without)
{
    // The percentage and the per-sphere cost come from the difference of the medians. 50 ms with
    // events and 40 ms without, at 4000 spheres, gives 20 % and 2.5 us per sphere.
    const double w = Median(with);
    const double wo = Median(without);
    std::printf("%s %s: %d spheres/frame, median %.1f ms/frame with per-sphere events, %.1f ms without; "
                "events take %.1f %% (%.1f us per sphere)\n",
                name, what, spheres, w, wo, 100.0 * (w - wo) / w, 1000.0 * (w - wo) / spheres);
}

void Measure(const char* name, Test2dWindow& window, int runs)
{
    std::vector<double> wallWith, wallWithout, cpuWith, cpuWithout, inside;
    for (int run = 0; run < runs; ++run) {
        // Alternate the order so that drift does not favour one side.
        const bool eventsFirst = run % 2 == 0;
        const FrameTime a = RunOnce(window, eventsFirst);
        const FrameTime b = RunOnce(window, !eventsFirst);
        const FrameTime& with = eventsFirst ? a : b;
        const FrameTime& without = eventsFirst ? b : a;
        wallWith.push_back(with.wall);
        wallWithout.push_back(without.wall);
        cpuWith.push_back(with.cpu);
        cpuWithout.push_back(without.cpu);
        // Event time as a fraction of the same run's wall time, so this median does not depend on
        // the run without events.
        inside.push_back(with.events / with.wall);
        std::printf("  %s run %d: %.1f ms/frame with events, %.1f without (CPU %.1f / %.1f)\n", name, run + 1,
                    with.wall, without.wall, with.cpu, without.cpu);
        // Flushed after each run so progress shows even when stdout is a pipe.
        std::fflush(stdout);
    }
    const int spheres = window.TestSettings().spheresPerFrame;
    Report(name, "wall", spheres, wallWith, wallWithout);
    Report(name, "CPU", spheres, cpuWith, cpuWithout);
    std::printf("%s: timed inside, event handling takes a median %.1f %% of the frame time\n", name,
                100.0 * Median(inside));
    std::fflush(stdout);
}

// A picture of the whole screen (the maximised window) half-way through frame 2.
void Screenshot(Test2dWindow& window, const QString& path)
{
    BenchContext context(true);
    const int spheres = window.TestSettings().spheresPerFrame;
    // ProcessEvents runs once per sphere, so call spheres + spheres / 2 falls half-way through
    // frame 2: with 4000 spheres, that is call 6000.
    context.onProcessEvents = [&](int call) {
        // grabWindow(0) takes the whole screen, not only the test window.
        if (call == spheres + spheres / 2 && window.screen())
            window.screen()->grabWindow(0).save(path);
    };
    window.ShowWindow();
    window.StartTest(context);
    window.HideWindow();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption("runs", "Runs per test and mode.", "n", "3");
    const QCommandLineOption framesOption("frames", "Frames per run.", "n", "2");
    const QCommandLineOption spheres1Option("spheres1", "Spheres per frame of test 1.", "n", "4000");
    const QCommandLineOption spheres2Option("spheres2", "Spheres per frame of test 2.", "n", "6000");
    const QCommandLineOption shotsOption("screenshots", "Save a mid-frame picture of each window into the folder.",
                                         "folder");
    parser.addOptions({runsOption, framesOption, spheres1Option, spheres2Option, shotsOption});
    parser.process(app);

    const int runs = std::max(1, parser.value(runsOption).toInt());
    // At least two frames, so the screenshot moment in frame 2 exists.
    const int frames = std::max(2, parser.value(framesOption).toInt());
    TTest2dFrm first(frames, std::max(1, parser.value(spheres1Option).toInt()));
    TTest2d2Frm second(frames, std::max(1, parser.value(spheres2Option).toInt()));

    // Screenshots replace the measurements: both pictures are saved and the program returns.
    if (parser.isSet(shotsOption)) {
        const QDir folder(parser.value(shotsOption));
        Screenshot(first, folder.filePath("test2d-1.png"));
        Screenshot(second, folder.filePath("test2d-2.png"));
        return 0;
    }
    Measure("Test 2D", first, runs);
    Measure("Test 2D 2", second, runs);
    return 0;
}
