// Appending and finding per-draw property overrides.
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

// Keeps overrides as records that index runs of floats in one shared buffer: the typed adders
// reduce a value to floats and a shape for AddProperty, which appends both, and Find turns a
// matching record back into a pointer. Records hold offsets because growth may move the buffer, so
// a pointer from Find holds only until the next add or Clear.
MaterialPropertyBlock::MaterialPropertyBlock() : m_Properties(kMemDynamicArray), m_Buffer(kMemDynamicArray) {}

void MaterialPropertyBlock::AddProperty(Facetry::FastPropertyName name, const float* data, int rows, int cols,
                                        int arraySize)
{
    const int count = rows * cols * arraySize;
    // Taken before the buffer grows: a matrix added after one vector gets offset 4 and extends the
    // buffer from 4 to 20 floats.
    const int offset = static_cast<int>(m_Buffer.size());
    m_Properties.push_back(Property{name.index, static_cast<uint8_t>(rows), static_cast<uint8_t>(cols), 0,
                                    static_cast<uint32_t>(arraySize), offset});
    if (m_Buffer.capacity() < m_Buffer.size() + count)
        m_Buffer.reserve(m_Buffer.size() + count);
    m_Buffer.resize_uninitialized(m_Buffer.size() + count);
    std::memcpy(m_Buffer.data() + offset, data, sizeof(float) * count);
}

void MaterialPropertyBlock::AddPropertyFloat(Facetry::FastPropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(Facetry::FastPropertyName name, const Vector4f& value)
{
    AddProperty(name, &value.x, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(Facetry::FastPropertyName name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(Facetry::FastPropertyName name, TextureDimension dimension,
                                               TextureID texture)
{
    float slot;
    std::memcpy(&slot, &texture, sizeof(slot));
    AddProperty(name, &slot, 1, 1, 1);
    // AddProperty has just written 0 here, so the dimension must follow the call.
    m_Properties.back().texDim = static_cast<uint8_t>(dimension);
}

const float* MaterialPropertyBlock::Find(Facetry::FastPropertyName name, int rows, int cols, int) const
{
    // With a name added twice in the same shape, the older value wins.
    for (const Property& property : m_Properties)
        if (property.nameIndex == name.index && property.rows == rows && property.cols == cols)
            return m_Buffer.data() + property.offset;
    return nullptr;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Buffer.clear();
}
