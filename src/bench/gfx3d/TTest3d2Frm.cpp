#include "bench/gfx3d/TTest3d2Frm.h"

TTest3d2Frm::TTest3d2Frm(std::unique_ptr<Test3dScene> scene, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(Settings::Make(QStringLiteral("Test 3D 2"), QStringLiteral("Test3d2Frm"), kSlot, sampling,
                                  finishedIntervalMs),
                   std::move(scene))
{
}
