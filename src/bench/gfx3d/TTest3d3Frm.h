#pragma once

#include "bench/gfx3d/Test3dWindow.h"

// 3D test 3: slot 20, the shadow-volume character (RenderUnit3), given by the caller.
class TTest3d3Frm : public Test3dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 20;

    // The program passes no timing: the full measurement runs.
    explicit TTest3d3Frm(std::unique_ptr<Test3dScene> scene = nullptr, FpsSampler::Timing sampling = {},
                         int finishedIntervalMs = 10000);
};
