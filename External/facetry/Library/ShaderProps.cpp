// Property lookups with their location codes.
#include "External/facetry/Library/ShaderProps.h"

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace Facetry
{
namespace shaderprops
{
namespace
{
// The pointer refers to the value inside the map, not to a copy, so it must not be kept across
// changes to that map.
template <class Map>
const typename Map::mapped_type* FindIn(const Map& map, FastPropertyName name)
{
    typename Map::const_iterator found = map.find(name);
    return found != map.end() ? &found->second : nullptr;
}

// A property value of sheet or the global sheet, by the same rules for
// floats and vectors.
template <class Map, class GetMap>
const typename Map::mapped_type* FindInSheets(const PropertySheet* sheet, FastPropertyName name, GetMap getMap,
                                              PropertyLocation& location)
{
    // The sheet is dereferenced untested and must not be null, while the global sheet may be
    // missing. A value in the sheet hides a global one of the same name.
    if (const typename Map::mapped_type* value = FindIn(getMap(*sheet), name))
    {
        location = kPropertyInSheet;
        return value;
    }
    if (g_GlobalProperties != nullptr)
    {
        if (const typename Map::mapped_type* value = FindIn(getMap(*g_GlobalProperties), name))
        {
            location = kPropertyInGlobals;
            return value;
        }
    }
    // Null together with this location tells the caller to supply its own default, as the defaults
    // differ by type.
    location = kPropertyDefault;
    return nullptr;
}

// Accepts a null environment, so lookups can be passed in directly. A texture ID of 0 counts as no
// texture, and kTexDimAny waives only the dimension test.
bool IsUsable(const TexEnv* env, TextureDimension dimension)
{
    return env != nullptr && env->GetTextureID() != 0 &&
           (dimension == kTexDimAny || env->GetBoundDimension() == dimension);
}

// Only for names that IsBuiltin accepts, since the built-in index is used as it is.
const TexEnv* BuiltinTexEnv(FastPropertyName name)
{
    return &GetBuiltinShaderParamValues().GetTexEnvParam(name.BuiltinIndex());
}
} // namespace

// Always returns a readable pointer; location says where it points. The order is unnamed,
// built-in, sheet, global sheet, default, and a built-in name never reaches the sheets.
const float* GetFloat(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnnamed;
        return &PropertySheet::defaultFloat;
    }
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        // Built-in floats are stored as vector parameters, with the value in x.
        return &GetBuiltinShaderParamValues().GetVectorParam(name.BuiltinIndex()).x;
    }
    // The map type is spelled out because it cannot be deduced from the lambda, which only picks
    // the map to search.
    const float* value = FindInSheets<PropertySheet::Floats>(
        sheet, name, [](const PropertySheet& s) -> const PropertySheet::Floats& { return s.GetFloatsMap(); }, location);
    return value != nullptr ? value : &PropertySheet::defaultFloat;
}

// Follows the same order as GetFloat, but the pointer is to the first component of a whole vector.
const float* GetVector(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnnamed;
        return &PropertySheet::defaultColor.x;
    }
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        return &GetBuiltinShaderParamValues().GetVectorParam(name.BuiltinIndex()).x;
    }
    const Vector4f* value = FindInSheets<PropertySheet::Vectors>(
        sheet, name, [](const PropertySheet& s) -> const PropertySheet::Vectors& { return s.GetVectorMap(); },
        location);
    return value != nullptr ? &value->x : &PropertySheet::defaultColor.x;
}

// Sets outCount to the number of floats the caller may read, which can be below count. For a
// request of 4, a stored 16 gives 4 and a stored 3 is passed over; for a request of 20, a stored 8
// is accepted and gives 8.
const float* GetValueProp(const PropertySheet* sheet, FastPropertyName name, int count, int* outCount,
                          PropertyLocation& location)
{
    // Built-in and default values are single 4x4 matrices, so no more than 16 floats can be
    // promised from them.
    const int defaultCount = count < 16 ? count : 16;
    if (!name.IsValid())
    {
        location = kPropertyUnnamed;
        *outCount = defaultCount;
        return Matrix4x4f::identity.GetPtr();
    }
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        *outCount = defaultCount;
        return GetBuiltinShaderParamValues().GetMatrixParam(name.BuiltinIndex()).GetPtr();
    }
    // A value counts as found when it holds at least count floats (any size
    // serves a request above 16).
    const PropertySheet* sheets[2] = {sheet, g_GlobalProperties};
    // Paired by index with the sheets above, whose order is the search order. Here a null sheet is
    // simply skipped.
    const PropertyLocation locations[2] = {kPropertyInSheet, kPropertyInGlobals};
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        int stored = 0;
        const float* values = sheets[i]->GetValueProp(name, &stored);
        // A value that is too short does not end the search: the global sheet may still hold a
        // long enough one under the same name.
        if (values != nullptr && (count > 16 || stored >= count))
        {
            location = locations[i];
            *outCount = stored < count ? stored : count;
            return values;
        }
    }
    location = kPropertyDefault;
    *outCount = defaultCount;
    return Matrix4x4f::identity.GetPtr();
}

// A buffer ID of 0 means nothing is bound, so a zero in the sheet does not hide a global buffer.
// Built-in names get no branch of their own here.
const ComputeBufferID* GetComputeBuffer(const PropertySheet* sheet, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropertyUnnamed;
        return &PropertySheet::defaultBuffer;
    }
    const ComputeBufferID& own = sheet->GetComputeBuffer(name);
    if (own != 0)
    {
        location = kPropertyInSheet;
        return &own;
    }
    if (g_GlobalProperties != nullptr)
    {
        const ComputeBufferID& global = g_GlobalProperties->GetComputeBuffer(name);
        if (global != 0)
        {
            location = kPropertyInGlobals;
            return &global;
        }
    }
    location = kPropertyDefault;
    return &PropertySheet::defaultBuffer;
}

// Each step writes location before testing its candidate, and a failed candidate leaves a value
// that the next step or the final default overwrites. A new step must do the same, or the code
// would not match the environment returned.
const TexEnv* GetTexEnv(const PropertySheet* sheet, FastPropertyName name, TextureDimension dimension,
                        PropertyLocation& location)
{
    // Unlike in the value lookups, a built-in name whose texture is unusable goes on to the
    // sheets.
    if (name.IsBuiltin())
    {
        location = kPropertyBuiltin;
        const TexEnv* builtin = BuiltinTexEnv(name);
        if (IsUsable(builtin, dimension))
            return builtin;
    }
    if (const TexEnv* own = sheet->GetTexEnv(name))
    {
        location = kPropertyInSheet;
        if (IsUsable(own, dimension))
            return own;
        // The sheet has an entry, but without a texture or with the wrong dimension, such as a 2D
        // texture where a cube is asked for. The default texture named by that entry is tried
        // before the global texture of the requested name.
        const FastPropertyName defaultName = own->GetDefaultTexture();
        if (defaultName.IsBuiltin())
        {
            location = kPropertyBuiltin;
            const TexEnv* builtin = BuiltinTexEnv(defaultName);
            if (IsUsable(builtin, dimension))
                return builtin;
        }
        else if (g_GlobalProperties != nullptr)
        {
            location = kPropertyInGlobals;
            const TexEnv* global = g_GlobalProperties->GetTexEnv(defaultName);
            if (IsUsable(global, dimension))
                return global;
        }
    }
    // Reached both when the sheet has no entry and when its entry and that entry's default were
    // unusable.
    if (g_GlobalProperties != nullptr)
    {
        location = kPropertyInGlobals;
        const TexEnv* global = g_GlobalProperties->GetTexEnv(name);
        if (IsUsable(global, dimension))
            return global;
    }
    location = kPropertyDefault;
    // The fallback is chosen by dimension, so the result is never null.
    return &GetDefaultTexEnv(dimension);
}

// Reports the first environment that exists, without the usability test of GetTexEnv: a sheet
// entry with no texture still hides the global one, and no default texture is followed. The two
// functions can therefore settle on different environments for one name.
void GetTexEnvInfo(const PropertySheet* sheet, FastPropertyName name, TextureDimension& dimension, TexGenMode& texGen)
{
    const TexEnv* env = nullptr;
    if (name.IsBuiltin())
        env = BuiltinTexEnv(name);
    else
    {
        env = sheet->GetTexEnv(name);
        if (env == nullptr && g_GlobalProperties != nullptr)
            env = g_GlobalProperties->GetTexEnv(name);
    }
    // Both outputs are written on this path too, so callers need not initialise them.
    if (env == nullptr)
    {
        dimension = kTexDimUnknown;
        texGen = kTexGenUnknown;
        return;
    }
    dimension = env->GetBoundDimension();
    texGen = env->GetTexGen();
}
} // namespace shaderprops
} // namespace Facetry
