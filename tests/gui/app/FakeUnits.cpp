/*
 * Quick test units that count how often they are called and report fixed scores and details into
 * their slots through the RunContext they are given. The disk unit keeps running for a set number
 * of IsRunning polls, and the 2D and 3D units derive their score from their slot number.
 */
#include "FakeUnits.h"

#include "run/RunError.h"
#include "run/ScoreTable.h"

#include <chrono>
#include <thread>

void FakeRam::Run(RunContext& context)
{
    ++runs;
    context.ShowResultSlot(12);
    context.SetProgress(50);
    context.SetProgress(100);
    context.ReportResult(12, 3000, QStringLiteral("2900.29 MB/s"), 2900.29);
}

void FakeDisk::Start()
{
    ++starts;
    running = true;
    if (onStart)
        onStart();
}

bool FakeDisk::IsRunning()
{
    // Each poll made while running uses up one tick. With ticksToRun 1, the first poll drops it to
    // 0 and still reports running; the second drops it to -1 and reports finished.
    if (running && --ticksToRun < 0)
        running = false;
    return running;
}

void FakeDisk::Stop()
{
    ++stops;
    running = false;
}

void FakeDisk::ReadResults(RunContext& context)
{
    ++reads;
    // Throws before reporting anything, so a failed read leaves all three disk slots unscored.
    if (!failure.isEmpty())
        throw RunError(failure);
    context.ReportResult(14, 4000, QStringLiteral("70.00 MB/s"), 70.0);
    context.ReportResult(15, 4400, QStringLiteral("80.00 MB/s"), 80.0);
    context.ReportResult(25, 6000, QStringLiteral("10.00 ms"), 10.0);
}

void Fake2d::StartTest(RunContext& context)
{
    ++runs;
    if (during)
        during(context);
    context.ReportResult(slot, slot * 130, QStringLiteral("22100 ms"), 22100);
}

void Fake3d::StartTest(RunContext& context, std::function<void()> finished)
{
    ++runs;
    // Like a render loop: the result comes later, from the event loop.
    QTimer::singleShot(5, [this, &context, finished] {
        if (pressEscape)
            context.RequestStop();
        context.ReportResult(slot, slot * 100, QStringLiteral("100 fps"), 100);
        finished();
    });
}

std::vector<CpuTestDefinition> FakeCpuTests()
{
    std::vector<CpuTestDefinition> tests;
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int slot : order) {
        CpuTestDefinition definition;
        definition.slot = slot;
        definition.work = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
        tests.push_back(definition);
    }
    return tests;
}
