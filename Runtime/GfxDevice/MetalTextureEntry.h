// The Metal device's entry for a texture whose pixels another source binds
// in its place (a camera's native frames): a placeholder texture recorded
// under its id. The engine's areas above the devices call it without
// linking the Metal device, which installs what it does while it exists;
// without one it does nothing. Main thread only.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

extern "C" void Metal_RegisterDummyTexture2D(TextureID id);

// The Metal device's registration (null: none).
void SetMetalDummyTextureRegistration(void (*registration)(TextureID id));
