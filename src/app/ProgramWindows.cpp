/*
 * Owns the test windows and the RAM and disk units for the life of this object and hands out raw
 * pointers to them through TestUnits. CreateTestWindows has to run before Units, since until then
 * the 2D and 3D pointers Units copies are null. windows_ holds ownership of the five windows as
 * QObjects, while test2d_ and test3d_ view the same objects through their unit interfaces.
 */
#include "app/ProgramWindows.h"

#include "bench/cpu/CpuTests.h"
#include "bench/cpu/DataFiles.h"
#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/RenderUnit3.h"
#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/TTest3d3Frm.h"
#include "bench/gfx3d/TTest3dFrm.h"
#include "bench/gl2d/TTest2d2Frm.h"
#include "bench/gl2d/TTest2dFrm.h"
#include "bench/memdisk/DiskTest.h"
#include "bench/memdisk/RamTest.h"
#include "common/ProgramFolder.h"

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::CreateTestWindows(const std::function<void(int)>& step)
{
    auto first = std::make_unique<TTest2dFrm>();
    // The raw pointer is taken before the move; the object itself does not move, so the pointer
    // stays valid while windows_ owns it.
    test2d_[0] = first.get();
    windows_.push_back(std::move(first));
    step(2);
    auto second = std::make_unique<TTest2d2Frm>();
    test2d_[1] = second.get();
    windows_.push_back(std::move(second));
    step(3);
    // Splash positions 3 and 4 are reported back to back, with nothing created between them.
    step(4);
    // 3D media are read from the program folder, wherever the program was started from.
    auto first3d = std::make_unique<TTest3dFrm>(ProgramFolder());
    test3d_[0] = first3d.get();
    windows_.push_back(std::move(first3d));
    step(5);
    // The second and third 3D windows each receive their own render unit, reading from the same
    // program folder.
    auto second3d = std::make_unique<TTest3d2Frm>(std::make_unique<RenderUnit2>(ProgramFolder()));
    test3d_[1] = second3d.get();
    windows_.push_back(std::move(second3d));
    step(6);
    auto third3d = std::make_unique<TTest3d3Frm>(std::make_unique<RenderUnit3>(ProgramFolder()));
    test3d_[2] = third3d.get();
    windows_.push_back(std::move(third3d));
    step(7);
}

TestUnits ProgramWindows::Units(LineBuffer& memo, std::function<QString()> diskModel)
{
    // The RAM and disk units are created on the first call and reused by later calls, so every run
    // gets the same objects.
    if (!ram_)
        ram_ = std::make_unique<RamTest>();
    if (!disk_)
        disk_ = std::make_unique<DiskTest>();
    TestUnits units;
    // The CPU tests are made anew on each call, bound to this run's memo.
    units.cpuTests = CpuTests::Make(memo);
    units.ram = ram_.get();
    units.disk = disk_.get();
    units.diskModel = std::move(diskModel);
    // Each call of this function builds a DataFiles and has it remove the temporary data.
    units.removeTemporaryData = [] { DataFiles().RemoveTemporaryData(); };
    units.test2d[0] = test2d_[0];
    units.test2d[1] = test2d_[1];
    // All three 3D pointers are copied, whether or not the windows exist yet.
    for (int i = 0; i < 3; ++i)
        units.test3d[i] = test3d_[i];
    return units;
}
