// The installed IMetalDeviceHost. An object of its own, out of the unity
// batch, so that the player installing its host takes nothing else of the
// Metal device into its link.
#include "Runtime/GfxDevice/metal/MetalDeviceHost.h"

namespace
{
IMetalDeviceHost* sMetalDeviceHost = nullptr;
}

void SetIMetalDeviceHost(IMetalDeviceHost* host) { sMetalDeviceHost = host; }
IMetalDeviceHost* GetIMetalDeviceHost() { return sMetalDeviceHost; }
