#pragma once

#include "run/CpuTestDefinition.h"

#include <QString>

#include <functional>
#include <vector>

class RunContext;

// The memory test: runs its own thread, waits by processing events, fills slot 12.
class RamTestUnit
{
public:
    virtual ~RamTestUnit() = default;
    virtual void Run(RunContext& context) = 0;
};

// The outside disk-test program and its results.
class DiskTestUnit
{
public:
    virtual ~DiskTestUnit() = default;
    // Why the program's results could not be stored: a sentence naming the
    // file, empty when they can. Asked before a run that tests the disk starts.
    virtual QString StoreProblem() = 0;
    // Starts the program; a failure to start is not reported.
    virtual void Start() = 0;
    virtual bool IsRunning() = 0;
    // Closes the program if it runs (the stop button).
    virtual void Stop() = 0;
    // Reads the write, read and seek results into slots 14, 15 and 15b; may throw RunError.
    virtual void ReadResults(RunContext& context) = 0;
};

// A 2D test window: runs synchronously.
class Test2dUnit
{
public:
    virtual ~Test2dUnit() = default;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // Runs the whole test and reports its slot.
    virtual void StartTest(RunContext& context) = 0;
};

// A 3D test window: starts its render loop and returns; when its measuring
// time is over (or Escape is pressed) it reports its slot and calls finished.
class Test3dUnit
{
public:
    virtual ~Test3dUnit() = default;
    virtual void ShowWindow() = 0;
    virtual void StartTest(RunContext& context, std::function<void()> finished) = 0;
};

// The tests a run plugs in. A stage whose tests are missing passes straight on.
struct TestUnits
{
    std::vector<CpuTestDefinition> cpuTests; // in run order
    RamTestUnit* ram = nullptr;
    DiskTestUnit* disk = nullptr;
    // Model of the tested disk, for "Testowany dysk: "; empty when unknown.
    std::function<QString()> diskModel;
    // Deletes the run's data files at the end of the disk stage.
    std::function<void()> removeTemporaryData;
    Test2dUnit* test2d[2] = {nullptr, nullptr};
    Test3dUnit* test3d[3] = {nullptr, nullptr, nullptr};
};
