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

// One of the engine's materials for a render step, made on first use and
// found again by instance id. It is made again when it no longer exists
// (the object model went down and came back within one process) and is
// looked for again on every use while its shader is missing.
class HiddenMaterial
{
public:
    explicit HiddenMaterial(const char* shaderName) : m_ShaderName(shaderName) {}
    Vexel::Material* Get();
    void Forget() { m_InstanceID = 0; }

private:
    const char* m_ShaderName;
    int m_InstanceID = 0;
};
