#include "app/ProgramWindows.h"

#include "bench/cpu/CpuTests.h"
#include "bench/cpu/DataFiles.h"
#include "bench/gl2d/TTest2d2Frm.h"
#include "bench/gl2d/TTest2dFrm.h"
#include "bench/memdisk/DiskTest.h"
#include "bench/memdisk/RamTest.h"

#include <QWidget>

namespace {

// The 3D test windows exist from start-up like the others; they have no scene
// yet, so the run passes their stage straight on.
std::unique_ptr<QWidget> Make3dWindow(const QString& name, const QString& caption)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setObjectName(name);
    window->setWindowTitle(caption);
    return window;
}

} // namespace

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::CreateTestWindows(const std::function<void(int)>& step)
{
    auto first = std::make_unique<TTest2dFrm>();
    test2d_[0] = first.get();
    windows_.push_back(std::move(first));
    step(2);
    auto second = std::make_unique<TTest2d2Frm>();
    test2d_[1] = second.get();
    windows_.push_back(std::move(second));
    step(3);
    step(4);
    windows_.push_back(Make3dWindow(QStringLiteral("Test3dFrm"), QStringLiteral("Test 3D 1")));
    step(5);
    windows_.push_back(Make3dWindow(QStringLiteral("Test3d2Frm"), QStringLiteral("Test 3D 2")));
    step(6);
    windows_.push_back(Make3dWindow(QStringLiteral("Test3d3Frm"), QStringLiteral("Test 3D 3")));
    step(7);
}

TestUnits ProgramWindows::Units(LineBuffer& memo, std::function<QString()> diskModel)
{
    if (!ram_)
        ram_ = std::make_unique<RamTest>();
    if (!disk_)
        disk_ = std::make_unique<DiskTest>();
    TestUnits units;
    units.cpuTests = CpuTests::Make(memo);
    units.ram = ram_.get();
    units.disk = disk_.get();
    units.diskModel = std::move(diskModel);
    units.removeTemporaryData = [] { DataFiles().RemoveTemporaryData(); };
    units.test2d[0] = test2d_[0];
    units.test2d[1] = test2d_[1];
    return units;
}
