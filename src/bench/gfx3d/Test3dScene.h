#pragma once

#include "bench/gfx3d/kit/DeviceCallbacks.h"

// What a 3D test's scene gives the test window: its set-up and clean-up around
// one run, the kit's device callbacks (acceptance, settings, created, reset,
// lost, destroyed, move, render) and a step the sampling thread runs.
class Test3dScene : public kit::DeviceCallbacks
{
public:
    // Before the kit is told about the scene.
    virtual void InitScene() = 0;
    // Right before the sampling thread starts: the scene's options for the run.
    virtual void StartSampling() {}
    // On the sampling thread, before reading number index (from 0); must be
    // safe against the render callbacks running meanwhile.
    virtual void BeforeSample(int /*index*/) {}
    // After the device has gone.
    virtual void CleanupScene() = 0;
};
