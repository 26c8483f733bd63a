// Applying and merging a material's saved property values.
#include "Runtime/Shaders/VexelPropertySheet.h"

#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Facetry::FastPropertyName;
using Facetry::PropertySheet;

namespace
{
// Binds the saved texture of a texture property with its placement. A
// reference that no longer resolves to a texture is applied as no texture:
// the property is unbound and its texel size becomes (1, 1, 1, 1).
void ApplySavedTexture(PropertySheet& sheet, FastPropertyName name, const VexelPropertySheet::VexelTexEnv& saved)
{
    VexelPropertySheet::BindTexture(sheet, name, saved.m_Texture);
    sheet.SetTextureOffset(name, saved.m_Offset.x, saved.m_Offset.y);
    sheet.SetTextureScale(name, saved.m_Scale.x, saved.m_Scale.y);
}
}  // namespace

void VexelPropertySheet::BindTexture(PropertySheet& sheet, FastPropertyName name, Texture* texture)
{
    if (texture == nullptr)
        sheet.SetRectTextureID(name, 0, 0, 0, 1, 1, 1, 1);
    else
    {
        sheet.SetRectTextureID(name, texture->GetTextureID(), texture->GetGLWidth(), texture->GetGLHeight(),
                               texture->GetTexelSizeX(), texture->GetTexelSizeY(), texture->GetUVScaleX(),
                               texture->GetUVScaleY());
        // A cube map or 3D texture keeps its own dimension.
        PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(name);
        // This call comes after SetRectTextureID, which is not told the texture's dimension. It
        // hands over the property's scale and offset value as well, so the placement stays tied to
        // the binding.
        property.texEnv->SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture,
                                        property.scaleOffsetValue);
        // A property declared as kTexDimAny takes every dimension, so it is never reported. For
        // the others a mismatch is only logged, as the binding has been made by now.
        const TextureDimension declared = property.texEnv->GetDeclaredDimension();
        if (declared != kTexDimAny && texture->GetDimension() != declared)
            ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                               GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(declared),
                               name.GetName()));
    }
}

void VexelPropertySheet::AssignDefinedPropertiesTo(PropertySheet& sheet) const
{
    // The sheet's names lead the walk, not the saved ones, so a saved value the shader does not
    // know is passed over and stays in this object. Each name written is already in the sheet, and
    // a property without a saved value keeps the default it has there.
    for (const PropertySheet::Floats::value_type& entry : sheet.GetFloatsMap())
    {
        FloatMap::const_iterator saved = m_Floats.find(entry.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(entry.first, saved->second);
    }
    const bool linear = GetActiveColorSpace() == 1;
    // Collected before writing: the sheet's maps are not changed while walked.
    std::vector<std::pair<FastPropertyName, SavedColor>> colors;
    for (const PropertySheet::Vectors::value_type& entry : sheet.GetVectorMap())
    {
        ColorMap::const_iterator saved = m_Colors.find(entry.first);
        if (saved != m_Colors.end())
            colors.emplace_back(entry.first, saved->second);
    }
    for (std::pair<FastPropertyName, SavedColor>& color : colors)
    {
        // The conversion works on a copy, so m_Colors keeps the values as saved and applying them
        // repeatedly does not convert them twice. Only properties tagged as colours are converted,
        // plain vectors pass through, and alpha is left alone in both cases.
        SavedColor value = color.second;
        if (linear && sheet.GetColorTag(color.first))
        {
            value.r = GammaToLinearSpace(value.r);
            value.g = GammaToLinearSpace(value.g);
            value.b = GammaToLinearSpace(value.b);
        }
        sheet.SetVector(color.first, value.r, value.g, value.b, value.a);
    }
    // Textures come after the vectors because a texture's scale and offset live in the sheet's
    // vector map as well. Where a texture entry is saved, its placement therefore has the last
    // word. The names are gathered first, as binding goes through GetOrCreateTextureProperty while
    // the map would still be walked.
    std::vector<FastPropertyName> textures;
    for (const PropertySheet::TexEnvs::value_type& entry : sheet.GetTexEnvsMap())
        textures.push_back(entry.first);
    for (FastPropertyName name : textures)
    {
        TexEnvMap::const_iterator saved = m_TexEnvs.find(name);
        if (saved != m_TexEnvs.end())
            ApplySavedTexture(sheet, name, saved->second);
    }
}

void VexelPropertySheet::AddNewFacetryProps(const PropertySheet& shaderSheet)
{
    // emplace leaves an existing entry as it is, so a value the material has already saved wins
    // over the shader's default. The colours below rely on the same rule.
    for (const PropertySheet::Floats::value_type& entry : shaderSheet.GetFloatsMap())
        m_Floats.emplace(entry.first, entry.second);

    const PropertySheet::TexEnvs& textures = shaderSheet.GetTexEnvsMap();
    for (const PropertySheet::Vectors::value_type& entry : shaderSheet.GetVectorMap())
    {
        bool companion = false;
        for (const PropertySheet::TexEnvs::value_type& texture : textures)
        {
            // A companion is recognised by address, not by its name's ending: the texture property
            // points at the very values held in the vector map. The loop must therefore walk the
            // entries by reference, since a copy would have another address and match nothing.
            if (texture.second.scaleOffsetValue == &entry.second || texture.second.texelSizeValue == &entry.second)
                companion = true;
        }
        if (companion)
            continue;
        const Vector4f& v = entry.second;
        // The components are stored unconverted, because AssignDefinedPropertiesTo converts tagged
        // colours when it applies them.
        m_Colors.emplace(entry.first, SavedColor{v.x, v.y, v.z, v.w});
    }

    for (const PropertySheet::TexEnvs::value_type& entry : textures)
    {
        // Texture entries already saved are kept whole, and a property without a texture
        // environment has no matrix to read a placement from.
        if (m_TexEnvs.count(entry.first) != 0 || entry.second.texEnv == nullptr)
            continue;
        const Matrix4x4f& matrix = entry.second.texEnv->GetMatrix();
        VexelTexEnv saved;
        // The scale sits on the matrix diagonal and the offset in its fourth column, stored column
        // by column. A scale of (2, 3) with an offset of (0.5, 0) is read from elements 0, 5, 12
        // and 13 as 2, 3, 0.5 and 0. Only the placement is taken over, and m_Texture keeps its
        // default.
        saved.m_Scale = SavedVector2{matrix.GetPtr()[0], matrix.GetPtr()[5]};
        saved.m_Offset = SavedVector2{matrix.GetPtr()[12], matrix.GetPtr()[13]};
        m_TexEnvs.emplace(entry.first, saved);
    }
}

void VexelPropertySheet::AddNewSerializedProps(const VexelPropertySheet& other)
{
    // Map insertion skips names already present. A texture entry is taken or skipped as a unit, so
    // one object's texture is never combined with the other's scale or offset.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}
