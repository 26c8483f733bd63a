// builtintex: the textures the engine generates in code: plain colours that
// shaders fall back to, a flat normal map, a grayscale ramp, a random
// rotation texture for soft shadows, halo and light-attenuation lookups,
// default textures per dimension and a 3D dither mask. They are bound to
// the graphics device's built-in texture names ("white", "bump", ...), and
// the table of default textures per dimension lets a texture environment
// without a texture still draw with something.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

namespace builtintex
{
// The device texture id of the default texture of a dimension; 0 while none
// is generated (or for a dimension outside the table).
TextureID GetDefaultTexture(TextureDimension dimension);
// Records the default texture of a dimension (the generator's entry).
void SetDefaultTexture(TextureDimension dimension, TextureID texture);

// Generates every texture once (later calls do nothing), then binds them.
void GenerateBuiltinTextures();
// Binds the textures to the device's built-in texture names again.
void ReinitBuiltinTextures();
// Destroys the textures and forgets them, so that a later generation makes
// them again (engine shut-down).
void ReleaseBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
TextureID GetBlackTextureID();

// The pixel values, for the generator and its tests.
float AttenuateNormalized(float distanceSqr);
uint8_t HaloValue(int x, int y, int width, int height);
// The four bytes of each random-rotation pixel in fill order, from the
// generator's start state.
void RandomRotationPixels(uint8_t out[16 * 16 * 4]);
// Slice z of the dither mask, 16 bytes.
void DitherMaskSlice(int z, uint8_t out[16]);
} // namespace builtintex
