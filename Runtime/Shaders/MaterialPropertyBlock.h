// MaterialPropertyBlock: the per-draw property values a renderer or a batch
// applies over its material without touching it. A flat, append-only list
// of records, each a run of floats in one shared buffer, searched linearly;
// blocks are small. A texture record holds the bits of its device texture
// id in its one float.
#pragma once

#include <cstdint>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int32_t nameIndex;  // the property id (Facetry::FastPropertyName)
        uint8_t rows;
        uint8_t cols;
        uint8_t texDim;
        uint32_t arraySize;
        int32_t offset;
    };

    MaterialPropertyBlock() = default;
    // Adopts the two arrays as storage without copying; the block never
    // frees them (it copies out when it grows).
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* buffer, size_t floatCount);

    void Clear();

    void AddProperty(Facetry::FastPropertyName name, const float* data, int rows, int cols, int arraySize);
    void AddPropertyFloat(Facetry::FastPropertyName name, float value);
    void AddPropertyVector(Facetry::FastPropertyName name, const Vector4f& value);
    // r, g and b stored in linear space when the active colour space is.
    void AddPropertyColor(Facetry::FastPropertyName name, const ColorRGBAf& value);
    void AddPropertyMatrix(Facetry::FastPropertyName name, const Matrix4x4f& value);
    void AddPropertyTexture(Facetry::FastPropertyName name, TextureDimension dimension, TextureID texture);

    void ReplacePropertyFloat(Facetry::FastPropertyName name, float value);
    // Sets one component of a 1 x columns record (adding a zero one when
    // absent); a record of the name with another shape is left alone and
    // "The material property is different from already stored property."
    // is logged.
    void ReplacePartialFloatProperty(Facetry::FastPropertyName name, float value, int columns, int component);
    // The same, converting a red, green or blue value to linear space when
    // the active colour space is linear.
    void ReplacePartialFloatColorProperty(Facetry::FastPropertyName name, float value, int columns, int component);

    // The floats of the first record of that name, rows and columns, or null.
    const float* Find(Facetry::FastPropertyName name, int rows, int cols, int arraySize) const;
    const float* FindFloat(Facetry::FastPropertyName name) const { return Find(name, 1, 1, 1); }
    const float* FindVector(Facetry::FastPropertyName name) const { return Find(name, 1, 4, 1); }
    // A 1 x 4 record of the name, back in gamma space when the active colour
    // space is linear; false when there is none.
    bool GetColor(Facetry::FastPropertyName name, ColorRGBAf& out) const;

    const dynamic_array<Property>& GetPropertiesBegin() const { return m_Properties; }
    const dynamic_array<float>& GetBufferBegin() const { return m_Buffer; }
    bool IsEmpty() const { return m_Properties.empty(); }

private:
    dynamic_array<Property> m_Properties{kMemDynamicArray};
    dynamic_array<float> m_Buffer{kMemDynamicArray};
};

// The id a texture property stores in its float slot.
inline TextureID GetTextureIDFromPropertySlot(const float* slot)
{
    TextureID texture;
    static_assert(sizeof(texture) == sizeof(float), "a texture id fills one float slot");
    __builtin_memcpy(&texture, slot, sizeof(texture));
    return texture;
}
