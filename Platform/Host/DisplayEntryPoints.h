// The display manager's entry points for the engine, reached through the
// table the application shell fills when it makes its display manager.
// Before that (or without a shell, as in the engine's own tests) there is
// no display: counts are 0 and queries answer zeros and nulls.
#pragma once

struct DisplayManagerEntryPoints
{
    int (*DisplayCount)();
    bool (*DisplayAvailable)(void* displayHandle);
    void (*DisplaySystemResolution)(void* displayHandle, int* width, int* height);
    void (*DisplayRenderingBuffers)(void* displayHandle, void** colorBuffer, void** depthBuffer);
    void (*SetRenderingResolution)(void* displayHandle, int width, int height);
    // The graphics device of a secondary display; null where the shell has
    // none (this platform draws every display through the one device).
    void* (*DisplayDeviceAt)(int index);
};

void SetDisplayManagerEntryPoints(const DisplayManagerEntryPoints* entryPoints);

extern "C"
{
int VexelDisplayManager_DisplayCount();
bool VexelDisplayManager_DisplayAvailable(void* displayHandle);
void VexelDisplayManager_DisplaySystemResolution(void* displayHandle, int* width, int* height);
void VexelDisplayManager_DisplayRenderingBuffers(void* displayHandle, void** colorBuffer, void** depthBuffer);
void VexelDisplayManager_SetRenderingResolution(void* displayHandle, int width, int height);
// Inert on this platform: 0.
int VexelDisplayManager_ActivateDisplay(void* displayHandle);
// None unless the shell's table names a device for that display.
void* VexelDisplayManager_GetDisplayDeviceAt(int index);
}
