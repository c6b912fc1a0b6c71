#pragma once

#include "bench/gl2d/Test2dWindow.h"

// 2D test 1: unlit coloured spheres on a grey background, slot 16.
class TTest2dFrm : public Test2dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 16;
    static constexpr int kFrames = 5;
    static constexpr int kSpheres = 4000;

    explicit TTest2dFrm(int frames = kFrames, int spheresPerFrame = kSpheres);

    void GLInit() override;
    void DrawScene() override;
};
