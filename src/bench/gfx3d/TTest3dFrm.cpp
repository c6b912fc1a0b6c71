#include "bench/gfx3d/TTest3dFrm.h"

#include "bench/gfx3d/RenderUnit.h"

TTest3dFrm::TTest3dFrm(const QString& mediaRoot, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(
          Settings::Make(QStringLiteral("Test 3D 1"), QStringLiteral("Test3dFrm"), kSlot, sampling, finishedIntervalMs),
          std::make_unique<RenderUnit>(mediaRoot))
{
}
