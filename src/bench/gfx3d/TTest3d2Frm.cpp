/*
 * Fills the shared 3D test window's settings for test 2: its caption, its object name, slot 19 and
 * the caller's timing. It passes the caller's scene through unchanged.
 */
#include "bench/gfx3d/TTest3d2Frm.h"

namespace
{

Test3dWindow::Settings Make(FpsSampler::Timing sampling, int finishedIntervalMs)
{
    Test3dWindow::Settings s;
    s.caption = QStringLiteral("Test 3D 2");
    s.objectName = QStringLiteral("Test3d2Frm");
    s.slot = TTest3d2Frm::kSlot;
    s.sampling = sampling;
    s.finishedIntervalMs = finishedIntervalMs;
    return s;
}

} // namespace

TTest3d2Frm::TTest3d2Frm(std::unique_ptr<Test3dScene> scene, FpsSampler::Timing sampling, int finishedIntervalMs)
    : Test3dWindow(Make(sampling, finishedIntervalMs), std::move(scene))
{
}
