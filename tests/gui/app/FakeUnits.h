#pragma once

#include "run/RunContext.h"
#include "run/TestUnits.h"

#include <QTimer>

#include <functional>
#include <vector>

// Fast stand-ins for the real tests: each reports a fixed measurement into
// its slot, so a whole run takes a fraction of a second. The scores differ
// from slot to slot (RAM 3000; disk 4000, 4400, seek 6000; 2D and 3D 130 and
// 100 times the slot), so a slot or component taken for another shows.
struct FakeRam : RamTestUnit
{
    int runs = 0;
    void Run(RunContext& context) override;
};

struct FakeDisk : DiskTestUnit
{
    int ticksToRun = 1;  // timer ticks the program "runs"
    bool running = false;
    int starts = 0, stops = 0, reads = 0;
    // Non-empty: the results cannot be read, and reading ends with this error.
    QString failure;
    std::function<void()> onStart;
    // Non-empty: why the results could not be stored.
    QString storeProblem;
    QString StoreProblem() override { return storeProblem; }
    void Start() override;
    bool IsRunning() override;
    void Stop() override;
    void ReadResults(RunContext& context) override;
};

struct Fake2d : Test2dUnit
{
    explicit Fake2d(int slot) : slot(slot) {}
    int slot;
    int runs = 0;
    bool shown = false;
    std::function<void(RunContext&)> during;
    void ShowWindow() override { shown = true; }
    void HideWindow() override { shown = false; }
    void StartTest(RunContext& context) override;
};

struct Fake3d : Test3dUnit
{
    explicit Fake3d(int slot) : slot(slot) {}
    int slot;
    int runs = 0;
    bool pressEscape = false;
    void ShowWindow() override {}
    void StartTest(RunContext& context, std::function<void()> finished) override;
};

// Twelve CPU tests of a few milliseconds each.
std::vector<CpuTestDefinition> FakeCpuTests();
