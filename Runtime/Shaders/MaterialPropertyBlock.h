// MaterialPropertyBlock: property values that one renderer or batch applies
// on top of its material for its own draws: an append-only list of records
// pointing into one float buffer, searched linearly.
#pragma once

#include <cstdint>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int nameIndex;            // Facetry::FastPropertyName id
        uint8_t rows;             // 1 for floats, vectors, colours and textures; 4 for matrices
        uint8_t cols;             // 1 for floats and textures; 4 for vectors, colours and matrices
        uint8_t texDim;           // TextureDimension of a texture property, else 0
        uint32_t arraySize;
        int offset;               // first float in the buffer
    };

    MaterialPropertyBlock();

    void AddProperty(Facetry::FastPropertyName name, const float* data, int rows, int cols, int arraySize);
    void AddPropertyFloat(Facetry::FastPropertyName name, float value);
    void AddPropertyVector(Facetry::FastPropertyName name, const Vector4f& value);
    void AddPropertyMatrix(Facetry::FastPropertyName name, const Matrix4x4f& value);
    // One slot holding the bits of the texture id.
    void AddPropertyTexture(Facetry::FastPropertyName name, TextureDimension dimension, TextureID texture);
    // The floats of the first record of that name and shape, or null.
    const float* Find(Facetry::FastPropertyName name, int rows, int cols, int arraySize) const;
    void Clear();

    const dynamic_array<Property>& GetPropertiesBegin() const { return m_Properties; }
    const dynamic_array<float>& GetBufferBegin() const { return m_Buffer; }
    bool IsEmpty() const { return m_Properties.empty(); }

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
};

// The id a texture property stores in its float slot.
inline TextureID GetTextureIDFromPropertySlot(const float* slot)
{
    TextureID texture;
    static_assert(sizeof(texture) == sizeof(float), "a texture id fills one float slot");
    __builtin_memcpy(&texture, slot, sizeof(texture));
    return texture;
}
