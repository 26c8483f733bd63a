// Values of shader states that are either constants or named properties,
// the set of property ids a pass reads, and one fixed-function texture
// stage of a pass.
#pragma once

#include <cstdint>
#include <set>

#include "External/facetry/Library/FastPropertyName.h"

namespace Facetry
{
// A float that is a constant, or the value of a property when name is set.
struct FloatVal
{
    float val = 0.0f;
    FastPropertyName name;

    FloatVal() = default;
    explicit FloatVal(float value) : val(value) {}
};

// Four floats (each a FloatVal), or a whole vector property when name is set.
struct VectorVal
{
    FloatVal val[4];
    FastPropertyName name;
};

// One fixed-function texture stage: the texture and texture-matrix
// properties, the colour and alpha combiner descriptors (see
// combiner::DecodeTextureCombinerDescriptor) and the constant colour.
struct TextureBinding
{
    FastPropertyName texName;
    FastPropertyName matrixName;
    uint32_t combColor = 0;
    uint32_t combAlpha = 0;
    VectorVal texColor;
    bool hasTexColor = false;
};
} // namespace Facetry

// The sorted ids of the ordinary properties that a pass's programs read,
// with the running byte total of their values.
struct PropertyNamesSet
{
    std::set<int> names;
    int valueSize = 0;

    // Adds id; its size counts only the first time.
    void Add(int id, int size)
    {
        if (names.insert(id).second)
            valueSize += size;
    }
};
