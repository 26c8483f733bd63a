// Property sheets: values, value slices, texture properties and their
// companion vectors.
#include "External/facetry/Library/PropertySheet.h"

#include <cstring>
#include <string>

#include "External/facetry/Library/Facetry.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace Facetry
{
// Stores shader values by name in maps and hands out references or pointers to them, which hold
// because map nodes do not move. Setters that touch a texture go through
// GetOrCreateTextureProperty, which makes the environment and lets SetupTextureProperties aim two
// pointers at the companion vectors. Later changes of texture or placement go to the environment
// and through those pointers, so a shader reading the companions sees them. Float arrays share one
// buffer and are found by start and count.
PropertySheet* g_GlobalProperties = nullptr;

const float PropertySheet::defaultFloat = 0.0f;
const Vector4f PropertySheet::defaultColor(0.0f, 0.0f, 0.0f, 0.0f);
const ComputeBufferID PropertySheet::defaultBuffer = 0;

PropertySheet::PropertySheet() : m_ValueBuffer(kMemDynamicArray) {}

PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_ValueProps(other.m_ValueProps),
      m_ValueBuffer(other.m_ValueBuffer), m_ColorTags(other.m_ColorTags), m_ComputeBuffers(other.m_ComputeBuffers)
{
    // Textures cannot be copied member by member: the pointers would still aim into the other
    // sheet. m_Vectors is already copied here, so the setup finds the companions under their names
    // and points at this sheet's own.
    for (const TexEnvs::value_type& entry : other.m_TexEnvs)
    {
        TextureProperty property;
        property.texEnv = new TexEnv(*entry.second.texEnv);
        property.texEnv->SetOwnerSheet(this);
        InitTextureProperty(entry.first, property, &entry.second);
        m_TexEnvs.emplace(entry.first, property);
    }
}

PropertySheet::~PropertySheet()
{
    // TextureProperty is copied by value and has no destructor of its own, so the environments
    // have to be deleted here.
    for (TexEnvs::value_type& entry : m_TexEnvs)
        delete entry.second.texEnv;
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    m_Floats[name] = value;
}

void PropertySheet::SetVector(FastPropertyName name, float x, float y, float z, float w)
{
    m_Vectors[name] = Vector4f(x, y, z, w);
}

// An absent vector starts from zero, so setting component 2 to 5 gives (0, 0, 5, 0). A component
// outside 0 to 3 writes nothing, though the entry is still created.
void PropertySheet::SetVectorIndexed(FastPropertyName name, int component, float value)
{
    Vectors::iterator found = m_Vectors.find(name);
    if (found == m_Vectors.end())
        found = m_Vectors.emplace(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)).first;
    float* values = &found->second.x;
    if (component >= 0 && component < 4)
        values[component] = value;
}

// Overwrites in place while the new count fits the current one. With 16 floats at start 0, storing
// 4 keeps start 0 and sets count 4; storing 16 again exceeds 4, so the slice moves to start 16. A
// count of zero or less stores an empty value and does not read the input pointer.
void PropertySheet::SetValueProp(FastPropertyName name, int count, const float* values)
{
    if (count < 0)
        count = 0;
    ValueProperties::iterator found = m_ValueProps.find(name);
    if (found == m_ValueProps.end() || found->second.count < count)
    {
        // A slice that no longer fits moves to the end; the old floats stay
        // unreferenced until the sheet goes.
        const int start = static_cast<int>(m_ValueBuffer.size());
        if (m_ValueBuffer.capacity() < m_ValueBuffer.size() + count)
            m_ValueBuffer.reserve(m_ValueBuffer.size() + count);
        // The added floats hold no defined value until the memcpy below fills them.
        m_ValueBuffer.resize_uninitialized(m_ValueBuffer.size() + count);
        if (found == m_ValueProps.end())
            found = m_ValueProps.emplace(name, ValueProperty{start, count}).first;
        else
            found->second.start = start;
    }
    // Set only now, because the fit test above needs the old count.
    found->second.count = count;
    if (count > 0)
        std::memcpy(m_ValueBuffer.data() + found->second.start, values, sizeof(float) * count);
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(FastPropertyName name)
{
    TexEnvs::iterator found = m_TexEnvs.find(name);
    if (found != m_TexEnvs.end())
        return found->second;
    TextureProperty property;
    property.texEnv = new TexEnv();
    property.texEnv->SetOwnerSheet(this);
    // The pointers are filled before the property is copied into the map; they aim at vectors
    // outside it, so the copy keeps them valid.
    SetupTextureProperties(name, property);
    return m_TexEnvs.emplace(name, property).first->second;
}

void PropertySheet::SetupTextureProperties(FastPropertyName name, TextureProperty& property)
{
    struct Companion
    {
        const char* suffix;
        Vector4f defaultValue;
        // A pointer to a member that is itself a pointer, so one loop can fill both companion
        // slots.
        Vector4f* TextureProperty::*slot;
    };
    static const Companion kCompanions[] = {
        {"_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f), &TextureProperty::scaleOffsetValue},
        {"_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f), &TextureProperty::texelSizeValue},
    };
    for (const Companion& companion : kCompanions)
    {
        // A filled slot is left alone, which makes repeated calls harmless.
        if (property.*companion.slot != nullptr)
            continue;
        const std::string text = std::string(name.GetName()) + companion.suffix;
        // The table of built-in names must be ready before the lookup that follows.
        InitializeBuiltinShaderParamNames();
        int builtin = -1;
        if (IsVectorBuiltinParam(text.c_str(), &builtin))
        {
            // This slot aims at the device's value, so writes through it change that value and do
            // not go into m_Vectors.
            property.*companion.slot = &GetBuiltinShaderParamValues().GetWritableVectorParam(builtin);
            continue;
        }
        const FastPropertyName companionName(text.c_str());
        // For a texture "_MainTex" this is the vector "_MainTex_ST" or "_MainTex_TexelSize".
        // emplace keeps a value that was set earlier and applies the default only to a new entry.
        property.*companion.slot = &m_Vectors.emplace(companionName, companion.defaultValue).first->second;
    }
}

// The sheet takes ownership of env and deletes the environment it replaces. Companions are found
// by name, so a replacement is tied to the same vectors as before and they keep their values.
void PropertySheet::AddTextureProperty(FastPropertyName name, TexEnv* env)
{
    TextureProperty property;
    property.texEnv = env;
    env->SetOwnerSheet(this);
    InitTextureProperty(name, property, nullptr);
    TexEnvs::iterator found = m_TexEnvs.find(name);
    if (found != m_TexEnvs.end())
    {
        delete found->second.texEnv;
        found->second = property;
    }
    else
        m_TexEnvs.emplace(name, property);
}

// A null source leaves the companions at their defaults or at what they already held.
void PropertySheet::InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (source == nullptr)
        return;
    if (source->scaleOffsetValue != nullptr)
        *property.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue != nullptr)
        *property.texelSizeValue = *source->texelSizeValue;
}

// Only the scale is multiplied by the environment's UV scale. A UV scale of (0.5, 0.5) with
// placement (2, 2, 0.1, 0) gives (1, 1, 0.1, 0).
void PropertySheet::RecomputeScaleOffset(const TextureProperty& property)
{
    const TexEnv& env = *property.texEnv;
    const Vector4f& placement = env.GetScaleOffset();
    *property.scaleOffsetValue = Vector4f(env.GetUVScale().x * placement.x, env.GetUVScale().y * placement.y,
                                          placement.z, placement.w);
}

TexEnv* PropertySheet::SetRectTextureID(FastPropertyName name, TextureID texture, int width, int height,
                                        float texelWidth, float texelHeight, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    if (texture != 0)
    {
        property.texEnv->SetTextureInfo(texture, kTexDim2D, nullptr, property.scaleOffsetValue);
        property.texEnv->TextureUVScaleChanged(uvScaleX, uvScaleY);
        *property.texelSizeValue =
            Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
    {
        property.texEnv->SetTextureInfo(0, kTexDimNone, nullptr, property.scaleOffsetValue);
        *property.texelSizeValue = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Comes last because it reads the UV scale and placement from the environment, which the calls
    // above may have changed.
    RecomputeScaleOffset(property);
    return property.texEnv;
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    // The offset takes no UV scale, so it is stored as given and x and y stay as they are.
    property.scaleOffsetValue->z = x;
    property.scaleOffsetValue->w = y;
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScale(x, y);
    // The environment keeps the plain scale while the companion gets the product: scale 2 with UV
    // scale 0.75 is stored here as 1.5.
    property.scaleOffsetValue->x = x * property.texEnv->GetUVScale().x;
    property.scaleOffsetValue->y = y * property.texEnv->GetUVScale().y;
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    // Tested before the lookup, so a bad component does not create a texture property.
    if (component < 0 || component > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScaleAndOffsetIndexed(component, value);
    float* values = &property.scaleOffsetValue->x;
    const Vector2f uvScale = property.texEnv->GetUVScale();
    values[component] = component == 0 ? value * uvScale.x : component == 1 ? value * uvScale.y : value;
}

// A stored zero and an absent name give the same value; HasProperty tells them apart.
const float& PropertySheet::GetFloat(FastPropertyName name) const
{
    Floats::const_iterator found = m_Floats.find(name);
    return found != m_Floats.end() ? found->second : defaultFloat;
}

const Vector4f& PropertySheet::GetVector(FastPropertyName name) const
{
    Vectors::const_iterator found = m_Vectors.find(name);
    return found != m_Vectors.end() ? found->second : defaultColor;
}

const float* PropertySheet::GetValueProp(FastPropertyName name, int* count) const
{
    ValueProperties::const_iterator found = m_ValueProps.find(name);
    if (found == m_ValueProps.end())
        return nullptr;
    *count = found->second.count;
    return m_ValueBuffer.data() + found->second.start;
}

const ComputeBufferID& PropertySheet::GetComputeBuffer(FastPropertyName name) const
{
    ComputeBuffers::const_iterator found = m_ComputeBuffers.find(name);
    return found != m_ComputeBuffers.end() ? found->second : defaultBuffer;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    TexEnvs::const_iterator found = m_TexEnvs.find(name);
    return found != m_TexEnvs.end() ? found->second.texEnv : nullptr;
}

const PropertySheet::TextureProperty* PropertySheet::GetTextureProperty(FastPropertyName name) const
{
    TexEnvs::const_iterator found = m_TexEnvs.find(name);
    return found != m_TexEnvs.end() ? &found->second : nullptr;
}

// Companions kept in m_Vectors count under their own names, so creating a texture property can
// make two more names present.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_ValueProps.count(name) != 0 ||
           m_TexEnvs.count(name) != 0 || m_ComputeBuffers.count(name) != 0;
}

// An estimate from fixed sizes per entry: a texture with both companions in this sheet adds 16 + 2
// * 20 = 56.
int PropertySheet::GetMemoryUsage() const
{
    return 172 + 8 * static_cast<int>(m_Floats.size() + m_ColorTags.size() + m_ComputeBuffers.size()) +
           20 * static_cast<int>(m_Vectors.size()) + 12 * static_cast<int>(m_ValueProps.size()) +
           16 * static_cast<int>(m_TexEnvs.size()) + static_cast<int>(m_ValueBuffer.size());
}
} // namespace Facetry
