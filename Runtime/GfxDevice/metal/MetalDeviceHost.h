// IMetalDeviceHost: what the Metal device needs of the layers above it,
// installed by the player. Light on purpose: the player includes it.
#pragma once

#include <cstdint>

struct Rectf;

// What the device needs of the layers above it: the shell's main screen,
// the player's screenshot, the engine's window rectangle, the clear drawn
// as a quad and the render plug-ins' notice of a resolved frame. The player installs it when it starts.
class IMetalDeviceHost
{
public:
    // The main screen's size in pixels.
    virtual void InitMainScreenRendering(int* width, int* height) = 0;
    virtual bool IsCaptureScreenshotRequested() = 0;
    // Reads the current target into the requested screenshot.
    virtual void CaptureScreenshot() = 0;
    // The engine's window rectangle; false when there is no render manager.
    virtual bool GetWindowRect(Rectf& rect) = 0;
    virtual void SetWindowRect(const Rectf& rect) = 0;
    // Clears the current target by drawing a quad, for clears the target
    // cannot do itself.
    virtual void ClearByDrawingQuad(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    // A display's frame is resolved and drawn for its screen: the render
    // plug-ins above are told.
    virtual void FrameResolved() = 0;

protected:
    ~IMetalDeviceHost() = default;
};

// Null until installed; with none, the main screen is 0 by 0, no
// screenshot is requested, there is no window rectangle and a clear the
// target cannot do draws nothing.
void SetIMetalDeviceHost(IMetalDeviceHost* host);
IMetalDeviceHost* GetIMetalDeviceHost();
