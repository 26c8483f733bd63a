// The Metal device's placeholder-texture entry (see MetalTextureEntry.h).
#include "Runtime/GfxDevice/MetalTextureEntry.h"

namespace
{
void (*gRegistration)(TextureID id) = nullptr;
}

// Keeps a single pointer, so a later call replaces the earlier registration and null turns the
// entry off again.
void SetMetalDummyTextureRegistration(void (*registration)(TextureID id)) { gRegistration = registration; }

extern "C" void Metal_RegisterDummyTexture2D(TextureID id)
{
    if (gRegistration != nullptr)
        gRegistration(id);
}
