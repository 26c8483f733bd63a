// The default-texture table of the built-in textures.
#include "Runtime/Graphics/BuiltinTextures.h"

namespace builtintex
{
namespace
{
// Holds one texture id per dimension, zero until set; both accessors check the range, so a
// dimension outside the table reads as 0 and writes nothing.
TextureID s_DefaultTextures[kTexDimCount] = {};
}

TextureID GetDefaultTexture(TextureDimension dimension)
{
    return dimension >= 0 && dimension < kTexDimCount ? s_DefaultTextures[dimension] : 0;
}

void SetDefaultTexture(TextureDimension dimension, TextureID texture)
{
    if (dimension >= 0 && dimension < kTexDimCount)
        s_DefaultTextures[dimension] = texture;
}
} // namespace builtintex
