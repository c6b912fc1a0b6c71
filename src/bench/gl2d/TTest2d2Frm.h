#pragma once

#include "bench/gl2d/Test2dWindow.h"

// 2D test 2: lit, additively blended spheres, slot 17. Light 0 keeps its
// defaults; lights 1 to 3 are set after each frame, so they act on the next
// one, and light 1 is switched on and off from frame to frame.
class TTest2d2Frm : public Test2dWindow
{
    Q_OBJECT

public:
    static constexpr int kSlot = 17;
    static constexpr int kFrames = 5;
    static constexpr int kSpheres = 6000;

    explicit TTest2d2Frm(int frames = kFrames, int spheresPerFrame = kSpheres);

    void StartTest(RunContext& context) override;
    void GLInit() override;
    void DrawScene() override;

private:
    // Which of lights 1 to 3 the next frame uses.
    struct LightSwitches {
        bool light1 = false;
        bool light2 = true;
        bool light3 = false;
    };

    void SetLights();

    LightSwitches switches_;
};
