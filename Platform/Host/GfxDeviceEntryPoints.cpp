// The graphics device's entry points (see GfxDeviceEntryPoints.h).
#include "Platform/Host/GfxDeviceEntryPoints.h"

namespace
{
const GfxDeviceEntryPoints* gEntryPoints = nullptr;
}

void SetGfxDeviceEntryPoints(const GfxDeviceEntryPoints* entryPoints) { gEntryPoints = entryPoints; }

const GfxDeviceEntryPoints* GetGfxDeviceEntryPoints() { return gEntryPoints; }
