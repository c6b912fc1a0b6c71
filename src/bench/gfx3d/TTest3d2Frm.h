#pragma once

#include "bench/gfx3d/Test3dWindow.h"

// 3D test 2: slot 19, the shadow-map room (RenderUnit2), given by the caller.
class TTest3d2Frm : public Test3dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 19;

    // The program passes no timing: the full measurement runs.
    explicit TTest3d2Frm(std::unique_ptr<Test3dScene> scene = nullptr, FpsSampler::Timing sampling = {},
                         int finishedIntervalMs = 10000);
};
