#pragma once

#include "bench/gfx3d/kit/DeviceCaps.h"
#include "bench/gfx3d/kit/DeviceSettings.h"

namespace kit
{

class RenderDevice;

// What a scene plugs into the kit. The kit calls, in this order:
//   AcceptDevice, AdjustDeviceSettings  (before the device exists)
//   DeviceCreated, DeviceReset          (context current; false fails creation)
//   FrameMove then FrameRender, once per frame, then the kit presents
//   DeviceLost, DeviceReset             (around every reset: windowed/full screen)
//   DeviceLost, DeviceDestroyed         (shutdown; context still current)
// DeviceLost follows every DeviceReset call and DeviceDestroyed every
// DeviceCreated call, failed ones included, with the context current: each
// releases whatever its partner made, which after a failure may be part.
class DeviceCallbacks
{
public:
    virtual ~DeviceCallbacks() = default;

    // The back buffer is always RGBA8 over an RGBA8 display.
    virtual bool AcceptDevice(const DeviceCaps& caps, bool windowed) = 0;
    virtual bool AdjustDeviceSettings(DeviceSettings& settings, const DeviceCaps& caps) = 0;
    virtual bool DeviceCreated(RenderDevice& device, const BackBufferDesc& backBuffer) = 0;
    virtual bool DeviceReset(RenderDevice& device, const BackBufferDesc& backBuffer) = 0;
    virtual void DeviceLost() = 0;
    virtual void DeviceDestroyed() = 0;
    // Absolute time in seconds and the time since the previous frame.
    virtual void FrameMove(RenderDevice& device, double time, float elapsed) = 0;
    virtual void FrameRender(RenderDevice& device, double time, float elapsed) = 0;
};

} // namespace kit
