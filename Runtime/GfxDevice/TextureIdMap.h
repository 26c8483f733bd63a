// TextureIdMap: the process-wide map from the device's texture ids to the
// graphics interface's own texture names (GL texture names).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace TextureIdMap
{
// Sets the map up once; later calls do nothing.
void Initialize();
// Nothing to do: the map lives for the process.
void Uninitialize();

// Inserts or replaces the native name of an id.
void UpdateTexture(TextureID texture, intptr_t nativeName);
void RemoveTexture(TextureID texture);
// The native name of an id; 0 when it has none.
intptr_t QueryNativeTexture(TextureID texture);
} // namespace TextureIdMap
