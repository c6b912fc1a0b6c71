/*
 * Fills the shared 3D test window's settings for test 1: its caption, its object name, slot 18 and
 * the caller's timing. Unlike tests 2 and 3, it builds its own scene, a RenderUnit that reads its
 * media from mediaRoot.
 */
#include "bench/gfx3d/TTest3dFrm.h"

#include "bench/gfx3d/RenderUnit.h"

namespace
{

Test3dWindow::Settings Make(FpsSampler::Timing sampling, int finishedIntervalMs)
{
    Test3dWindow::Settings s;
    s.caption = QStringLiteral("Test 3D 1");
    s.objectName = QStringLiteral("Test3dFrm");
    s.slot = TTest3dFrm::kSlot;
    s.sampling = sampling;
    s.finishedIntervalMs = finishedIntervalMs;
    return s;
}

} // namespace

TTest3dFrm::TTest3dFrm(const QString& mediaRoot, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(Make(sampling, finishedIntervalMs), std::make_unique<RenderUnit>(mediaRoot))
{
}
