#pragma once

#include "bench/gfx3d/Test3dWindow.h"

// 3D test 3: slot 20, its scene, given by the caller; none yet, so it scores 0 fps at once.
class TTest3d3Frm : public Test3dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 20;

    // The program passes no timing: the full measurement runs.
    explicit TTest3d3Frm(std::unique_ptr<Test3dScene> scene = nullptr, FpsSampler::Timing sampling = {},
                         int finishedIntervalMs = 10000);
};
