// Per-draw property overrides.
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"

using Facetry::FastPropertyName;

MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* buffer,
                                             size_t floatCount)
{
    m_Properties.assign_external(properties, properties + propertyCount);
    m_Buffer.assign_external(buffer, buffer + floatCount);
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Buffer.clear();
}

void MaterialPropertyBlock::AddProperty(FastPropertyName name, const float* data, int rows, int cols, int arraySize)
{
    Property property;
    property.nameIndex = name.index;
    property.rows = static_cast<uint8_t>(rows);
    property.cols = static_cast<uint8_t>(cols);
    property.texDim = kTexDimNone;
    property.arraySize = static_cast<uint32_t>(arraySize);
    property.offset = static_cast<int32_t>(m_Buffer.size());
    m_Properties.push_back(property);
    const size_t count = static_cast<size_t>(rows) * cols * arraySize;
    const size_t start = m_Buffer.size();
    m_Buffer.resize_uninitialized(start + count);
    std::memcpy(m_Buffer.data() + start, data, count * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(FastPropertyName name, float value) { AddProperty(name, &value, 1, 1, 1); }

void MaterialPropertyBlock::AddPropertyVector(FastPropertyName name, const Vector4f& value)
{
    AddProperty(name, &value.x, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(FastPropertyName name, const ColorRGBAf& value)
{
    float stored[4] = {value.r, value.g, value.b, value.a};
    if (GetActiveColorSpace() == 1)
    {
        for (int i = 0; i < 3; ++i)
            stored[i] = GammaToLinearSpace(stored[i]);
    }
    AddProperty(name, stored, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(FastPropertyName name, TextureDimension dimension, TextureID texture)
{
    float bits;
    static_assert(sizeof(bits) == sizeof(texture), "a texture id fills one float slot");
    std::memcpy(&bits, &texture, sizeof(bits));
    AddProperty(name, &bits, 1, 1, 1);
    m_Properties.back().texDim = static_cast<uint8_t>(dimension);
}

void MaterialPropertyBlock::ReplacePropertyFloat(FastPropertyName name, float value)
{
    ReplacePartialFloatProperty(name, value, 1, 0);
}

void MaterialPropertyBlock::ReplacePartialFloatProperty(FastPropertyName name, float value, int columns, int component)
{
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    for (const Property& property : m_Properties)
    {
        if (property.nameIndex != name.index)
            continue;
        if (property.rows == 1 && property.cols == columns && property.arraySize == 1)
            m_Buffer[property.offset + component] = value;
        else
            ErrorString("The material property is different from already stored property.");
        return;
    }
    float values[4] = {0, 0, 0, 0};
    values[component] = value;
    AddProperty(name, values, 1, columns, 1);
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(FastPropertyName name, float value, int columns,
                                                             int component)
{
    if (component < 3 && GetActiveColorSpace() == 1)
        value = GammaToLinearSpace(value);
    ReplacePartialFloatProperty(name, value, columns, component);
}

const float* MaterialPropertyBlock::Find(FastPropertyName name, int rows, int cols, int) const
{
    for (const Property& property : m_Properties)
    {
        if (property.nameIndex == name.index && property.rows == rows && property.cols == cols)
            return m_Buffer.data() + property.offset;
    }
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(FastPropertyName name, ColorRGBAf& out) const
{
    const float* values = FindVector(name);
    if (values == nullptr)
        return false;
    out = ColorRGBAf(values[0], values[1], values[2], values[3]);
    if (GetActiveColorSpace() == 1)
    {
        out.r = LinearToGammaSpace(out.r);
        out.g = LinearToGammaSpace(out.g);
        out.b = LinearToGammaSpace(out.b);
    }
    return true;
}
