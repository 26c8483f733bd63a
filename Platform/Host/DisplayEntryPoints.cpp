// The display manager's entry points (see DisplayEntryPoints.h).
#include "Platform/Host/DisplayEntryPoints.h"

namespace
{
// Forwards the display calls to a table of functions that the host installs. Only the pointer is
// kept, so the table must outlive its use; while it is null, the queries answer 0, false or null.
// Calls that read or change one display ask DisplayAvailable first and skip a handle it refuses.
const DisplayManagerEntryPoints* gEntryPoints = nullptr;
}

void SetDisplayManagerEntryPoints(const DisplayManagerEntryPoints* entryPoints) { gEntryPoints = entryPoints; }

extern "C" int VexelDisplayManager_DisplayCount()
{
    return gEntryPoints != nullptr ? gEntryPoints->DisplayCount() : 0;
}

extern "C" bool VexelDisplayManager_DisplayAvailable(void* displayHandle)
{
    return gEntryPoints != nullptr && gEntryPoints->DisplayAvailable(displayHandle);
}

extern "C" void VexelDisplayManager_DisplaySystemResolution(void* displayHandle, int* width, int* height)
{
    // Cleared before any check, so a caller reads 0 by 0 when there is no table or the handle is
    // refused.
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    if (gEntryPoints != nullptr && gEntryPoints->DisplayAvailable(displayHandle))
        gEntryPoints->DisplaySystemResolution(displayHandle, width, height);
}

extern "C" void VexelDisplayManager_DisplayRenderingBuffers(void* displayHandle, void** colorBuffer, void** depthBuffer)
{
    // Both outputs start as null for the same reason; either pointer may be null here.
    if (colorBuffer != nullptr)
        *colorBuffer = nullptr;
    if (depthBuffer != nullptr)
        *depthBuffer = nullptr;
    if (gEntryPoints != nullptr && gEntryPoints->DisplayAvailable(displayHandle))
        gEntryPoints->DisplayRenderingBuffers(displayHandle, colorBuffer, depthBuffer);
}

extern "C" void VexelDisplayManager_SetRenderingResolution(void* displayHandle, int width, int height)
{
    if (gEntryPoints != nullptr && gEntryPoints->DisplayAvailable(displayHandle))
        gEntryPoints->SetRenderingResolution(displayHandle, width, height);
}

// Answers 0 for every handle without consulting the table.
extern "C" int VexelDisplayManager_ActivateDisplay(void*) { return 0; }

extern "C" void* VexelDisplayManager_GetDisplayDeviceAt(int index)
{
    // This entry may be left null in a table; the others are called unchecked and must be filled.
    return gEntryPoints != nullptr && gEntryPoints->DisplayDeviceAt != nullptr ? gEntryPoints->DisplayDeviceAt(index)
                                                                               : nullptr;
}
