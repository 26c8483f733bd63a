// builtintex: the textures the engine generates in code. This holds the
// table of default textures per dimension, through which a texture
// environment without a texture still draws with something; the generator
// of the built-in textures fills it.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace builtintex
{
// The device texture id of the default texture of a dimension; 0 while none
// is generated (or for a dimension outside the table).
TextureID GetDefaultTexture(TextureDimension dimension);
// Records the default texture of a dimension (the generator's entry).
void SetDefaultTexture(TextureDimension dimension, TextureID texture);
}
