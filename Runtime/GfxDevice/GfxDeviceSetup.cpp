// Device creation and the threading mode.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Picks a renderer from the shell's selected interface, creates the matching device and installs
// it as the current one. The mode and the last creation flags are plain file-level values without
// a lock. Initialisation stores the flags but leaves the mode as it was.
GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
uint32_t s_LastCreationFlags = 0;
} // namespace

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_ThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_ThreadingMode;
}

GfxDeviceRenderer GetRendererForSelectedInterface(int selected)
{
    switch (selected)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES30;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNull;
    }
}

bool InitializeGfxDevice()
{
    const int processors = systeminfo::GetProcessorCount();
    const bool human = IsHumanControllingUs();
    uint32_t flags = kGfxCreateDirect;
    // A wish that is only recorded: on four processors with a person in control the flags become 4
    // | 1 = 5, yet the device is created the same way as with 4.
    if (processors > 1 && human)
        flags |= kGfxCreateThreadedWanted;
    s_LastCreationFlags = flags;
    const GfxDeviceRenderer renderer = GetRendererForSelectedInterface(ContextGLES::GetSelectedVersion());
    // With the direct flag the device is the real device itself: no client,
    // no worker, the threading mode stays direct.
    GfxDevice* device = CreateRealGfxDevice(renderer, (flags & kGfxCreateRealDeviceFlag) != 0);
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    return device != nullptr;
}

uint32_t GetLastGfxDeviceCreationFlags()
{
    return s_LastCreationFlags;
}

// The second argument is ignored. Metal and null renderers give null, which InitializeGfxDevice
// returns as false.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20: return CreateGLES20GfxDevice();
    case kGfxRendererOpenGLES30: return CreateGLES30GfxDevice();
    default: return nullptr;
    }
}

