// The render loops' own materials: made from hidden shaders found by name,
// and given texture objects (source images, light buffers, cookies) through
// a named texture property of a property sheet (a material's run-time
// sheet or the global sheet).
#pragma once

#include "External/facetry/Library/FastPropertyName.h"

class Texture;
namespace Facetry
{
class PropertySheet;
}
namespace Vexel
{
class Material;
}

// Binds texture (its id, size, texel size and UV scale); null unbinds.
void SetSheetTexture(Facetry::PropertySheet& sheet, Facetry::FastPropertyName name, Texture* texture);
// The same on the material's run-time sheet; nothing when the material has
// no sheet.
void SetMaterialTexture(Vexel::Material& material, Facetry::FastPropertyName name, Texture* texture);
// The same on the global sheet.
void SetGlobalTexture(Facetry::FastPropertyName name, Texture* texture);

// A material of the engine's own (hide flags 13) drawing with the shader
// registered under shaderName; null while that shader is missing.
Vexel::Material* CreateHiddenMaterial(const char* shaderName);
