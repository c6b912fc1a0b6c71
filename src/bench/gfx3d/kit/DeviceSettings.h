#pragma once

#include "bench/gfx3d/kit/DeviceCaps.h"

namespace kit
{

// Where vertices are transformed. The render context always runs shaders; a
// scene reads this to decide what it does on the processor instead.
enum class VertexProcessing { Software, Hardware, Mixed, PureHardware };

// What a device is created with; the scene's settings callback may change it
// before the device exists.
struct DeviceSettings {
    bool windowed = false;
    int width = 1024; // back buffer
    int height = 768;
    // 0: present at once (no vertical sync); 1: wait for the display.
    int presentInterval = 1;
    VertexProcessing vertexProcessing = VertexProcessing::Hardware;
    DepthStencilFormat depthStencil = DepthStencilFormat::D24S8;
};

// The back buffer a device renders into, as the reset callback sees it.
struct BackBufferDesc {
    int width = 1024;
    int height = 768;
    DepthStencilFormat depthStencil = DepthStencilFormat::D24S8;
};

} // namespace kit
