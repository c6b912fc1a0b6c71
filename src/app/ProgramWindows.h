#pragma once

#include "run/TestUnits.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class LineBuffer;

// The test windows and units of the program, created once at start-up and
// alive until the process ends.
class ProgramWindows
{
public:
    ProgramWindows();
    ~ProgramWindows();

    // Creates the five test windows in start-up order; after each one calls
    // step(n) with the splash position it reached (2, 3, 5, 6, 7).
    void CreateTestWindows(const std::function<void(int)>& step);
    // The units a run plugs in; memo is the run's line buffer, diskModel
    // names the tested disk.
    TestUnits Units(LineBuffer& memo, std::function<QString()> diskModel);

private:
    std::vector<std::unique_ptr<QObject>> windows_;
    std::unique_ptr<RamTestUnit> ram_;
    std::unique_ptr<DiskTestUnit> disk_;
    Test2dUnit* test2d_[2] = {nullptr, nullptr};
    Test3dUnit* test3d_[3] = {nullptr, nullptr, nullptr};
};
