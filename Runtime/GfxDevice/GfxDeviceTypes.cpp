// Counting rules and names of the device's small types.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Turns index counts into primitive counts and dimension values into printable names. Integer
// division drops an incomplete last primitive, and a quad counts as two triangles: 10 quad indices
// give (10 / 4) * 2 = 4, not 5.
int GetPrimitiveCount(int count, GfxPrimitiveType type)
{
    switch (type)
    {
    case kPrimitiveTriangles: return count / 3;
    case kPrimitiveTriangleStrip: return count - 2;
    case kPrimitiveQuads: return (count / 4) * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count - 1;
    case kPrimitivePoints: return count;
    default: return 0;
    }
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "?";
}
