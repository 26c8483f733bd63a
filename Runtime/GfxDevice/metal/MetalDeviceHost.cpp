// The installed IMetalDeviceHost. Built into the device library, so that
// the player installing its host links nothing of the Metal device.
#include "Runtime/GfxDevice/metal/MetalDeviceHost.h"

namespace
{
IMetalDeviceHost* sMetalDeviceHost = nullptr;
}

void SetIMetalDeviceHost(IMetalDeviceHost* host) { sMetalDeviceHost = host; }
IMetalDeviceHost* GetIMetalDeviceHost() { return sMetalDeviceHost; }
