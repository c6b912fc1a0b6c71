#include "bench/gfx3d/TTest3d3Frm.h"

TTest3d3Frm::TTest3d3Frm(std::unique_ptr<Test3dScene> scene, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(Settings::Make(QStringLiteral("Test 3D 3"), QStringLiteral("Test3d3Frm"), kSlot, sampling,
                                  finishedIntervalMs),
                   std::move(scene))
{
}
