// Creating the one graphics device when the shell starts the engine's
// graphics. The device is always driven directly from the main thread: no
// command recording and no render thread.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreadedClient = 2,
};

enum GfxCreateDeviceFlags
{
    kGfxCreateThreadedWanted = 1,
    kGfxCreateRealDeviceFlag = 2,
    kGfxCreateDirect = 4,
    kGfxCreateClientOnly = 8,
};

void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Creates and installs the device for the rendering interface the shell
// selected; false when there is none (the shell then ends start-up).
bool InitializeGfxDevice();
// The creation flags of the last InitializeGfxDevice: bit 0 when more than
// one processor and a person drives the application, bit 2 always.
uint32_t GetLastGfxDeviceCreationFlags();

// 8 the OpenGL ES 2 device, 11 the OpenGL ES 3 device; null otherwise.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool forceRef);
GfxDevice* CreateGLES20GfxDevice();
GfxDevice* CreateGLES30GfxDevice();

// How the shell's selected interface (2, 3, 4) maps to a renderer; 4 (none)
// for anything else.
GfxDeviceRenderer GetRendererForSelectedInterface(int selected);

enum GfxReloadFlags
{
    kReleaseRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};

// What reloading device resources after a context loss reaches: the
// texture, shader and render-texture code set these when they start.
struct GfxReloadCallbacks
{
    void (*reloadAllTextures)() = nullptr;
    void (*reloadAllShaders)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
};
GfxReloadCallbacks& GetGfxReloadCallbacks();

// Frees the static-batch index buffer (with the device).
void ReleaseStaticBatchBuffer();
