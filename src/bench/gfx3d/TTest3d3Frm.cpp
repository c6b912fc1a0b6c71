/*
 * Fills the shared 3D test window's settings for test 3: its caption, its object name, slot 20 and
 * the caller's timing. It passes the caller's scene through unchanged.
 */
#include "bench/gfx3d/TTest3d3Frm.h"

namespace
{

Test3dWindow::Settings Make(FpsSampler::Timing sampling, int finishedIntervalMs)
{
    Test3dWindow::Settings s;
    s.caption = QStringLiteral("Test 3D 3");
    s.objectName = QStringLiteral("Test3d3Frm");
    s.slot = TTest3d3Frm::kSlot;
    s.sampling = sampling;
    s.finishedIntervalMs = finishedIntervalMs;
    return s;
}

} // namespace

TTest3d3Frm::TTest3d3Frm(std::unique_ptr<Test3dScene> scene, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(Make(sampling, finishedIntervalMs), std::move(scene))
{
}
