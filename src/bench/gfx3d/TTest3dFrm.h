#pragma once

#include "bench/gfx3d/Test3dWindow.h"

// 3D test 1: slot 18, the skinned character (RenderUnit).
class TTest3dFrm : public Test3dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 18;

    // Media are read from mediaRoot (the program folder in the program, which
    // passes no timing: the full measurement runs).
    explicit TTest3dFrm(const QString& mediaRoot, FpsSampler::Timing sampling = {}, int finishedIntervalMs = 10000);
};
