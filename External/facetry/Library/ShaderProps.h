// Facetry::shaderprops: how the device and the pass set-up read a property
// value: from the sheet at hand, then the global sheet, a built-in value of
// the graphics device or a shared default, reporting where it came from.
// The returned pointers stay valid as long as the sheets and the device do.
#pragma once

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Facetry
{
class PropertySheet;
class TexEnv;

namespace shaderprops
{
enum PropertyLocation
{
    kPropertyInSheet = 0,
    kPropertyInGlobals = 1,
    kPropertyBuiltin = 2,
    kPropertyUnnamed = 3,  // the name is -1; a default was returned
    kPropertyDefault = 4,  // found nowhere; a default was returned
};

const float* GetFloat(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
const float* GetVector(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
// count floats wanted; outCount receives how many may be read (at most 16
// from a default or a built-in matrix).
const float* GetValueProp(const PropertySheet* sheet, FastPropertyName name, int count, int* outCount,
                          PropertyLocation& location);
const ComputeBufferID* GetComputeBuffer(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location);
// Never null: an environment with a texture of the asked dimension (any
// for kTexDimAny), else the default environment of that dimension.
const TexEnv* GetTexEnv(const PropertySheet* sheet, FastPropertyName name, TextureDimension dimension,
                        PropertyLocation& location);
// The bound dimension and generation mode of the property's environment;
// both -1 when there is none.
void GetTexEnvInfo(const PropertySheet* sheet, FastPropertyName name, TextureDimension& dimension, TexGenMode& texGen);
} // namespace shaderprops
} // namespace Facetry
