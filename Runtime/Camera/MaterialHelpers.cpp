// Hidden materials and texture objects bound to property sheets.
#include "Runtime/Camera/MaterialHelpers.h"

#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

// Binds texture objects to property sheets with their id, size, texel size and scale, and keeps
// hidden materials that are made on demand. Material and global binding share one routine and do
// nothing when their sheet is absent. HiddenMaterial caches an instance ID and verifies it on each
// request before it builds a replacement.
void SetSheetTexture(Facetry::PropertySheet& sheet, Facetry::FastPropertyName name, Texture* texture)
{
    if (texture == nullptr)
    {
        // Binding id 0 with unit scales overwrites a texture set earlier under this name.
        sheet.SetRectTextureID(name, 0, 0, 0, 1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    sheet.SetRectTextureID(name, texture->GetTextureID(), texture->GetGLWidth(), texture->GetGLHeight(),
                           texture->GetTexelSizeX(), texture->GetTexelSizeY(), texture->GetUVScaleX(),
                           texture->GetUVScaleY());
}

void SetMaterialTexture(Vexel::Material& material, Facetry::FastPropertyName name, Texture* texture)
{
    if (Facetry::PropertySheet* sheet = material.GetWritableProperties())
        SetSheetTexture(*sheet, name, texture);
}

void SetGlobalTexture(Facetry::FastPropertyName name, Texture* texture)
{
    if (Facetry::g_GlobalProperties != nullptr)
        SetSheetTexture(*Facetry::g_GlobalProperties, name, texture);
}

Vexel::Material* CreateHiddenMaterial(const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    return Vexel::Material::CreateMaterial(shader, 13);
}

Vexel::Material* HiddenMaterial::Get()
{
    if (m_InstanceID != 0)
    {
        // Looking up the ID instead of keeping a pointer lets a destroyed material come back as
        // null. A material whose shader was exchanged is given up as well.
        Vexel::Material* material = dynamic_cast<Vexel::Material*>(Object::IDToPointerNoThreadCheck(m_InstanceID));
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        if (shader != nullptr && std::strcmp(shader->GetName(), m_ShaderName) == 0)
            return material;
        m_InstanceID = 0;
    }
    Vexel::Material* material = CreateHiddenMaterial(m_ShaderName);
    // A failure leaves the ID at 0, so the next call tries again.
    if (material != nullptr)
        m_InstanceID = material->GetInstanceID();
    return material;
}
