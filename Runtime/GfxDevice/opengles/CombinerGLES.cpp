// Creating and activating texture combiners.
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/ShaderValues.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Stack storage below 2000 bytes, the temporary allocator above.
template <class T>
class StageArray
{
public:
    // The storage is raw: no element is constructed or destroyed, so T must be plain data and each
    // entry has to be written before it is read. With 16-byte elements, 124 entries (1984 bytes)
    // stay local, while 125 reach 2000 and go to the allocator.
    explicit StageArray(int count)
    {
        const size_t bytes = sizeof(T) * count;
        m_Data = bytes < sizeof(m_Local) ? reinterpret_cast<T*>(m_Local)
                                         : static_cast<T*>(VX_MALLOC(kMemTempAlloc, bytes));
    }
    ~StageArray()
    {
        // The address alone tells whether the memory was allocated.
        if (reinterpret_cast<unsigned char*>(m_Data) != m_Local)
            VX_FREE(kMemTempAlloc, m_Data);
    }
    // A copy would share the allocation and free it twice, or point into another object's local
    // storage.
    StageArray(const StageArray&) = delete;
    StageArray& operator=(const StageArray&) = delete;
    T* Get() { return m_Data; }

private:
    alignas(16) unsigned char m_Local[2000];
    T* m_Data;
};
} // namespace

// Three attributes are reserved on top of the stages: with 16 available, 12 stages pass and 13
// return the null handle. The bindings are kept by pointer, so the array must outlive the handle.
TextureCombinersHandle CreateTextureCombinersGLES(int count, const Facetry::TextureBinding* bindings)
{
    if (count + 3 >= gGraphicsCaps.gles.maxAttributes)
        return TextureCombinersHandle();
    TextureCombinersGLES* combiners = VX_NEW(TextureCombinersGLES, kMemGfxDevice);
    combiners->count = count;
    combiners->bindings = bindings;
    return TextureCombinersHandle(combiners);
}

// Only the handle passed in is reset; other copies of it are left dangling.
void DeleteTextureCombinersGLES(TextureCombinersHandle& handle)
{
    VX_DELETE(static_cast<TextureCombinersGLES*>(handle.object), kMemGfxDevice);
    handle.Reset();
}

void SetTextureCombinersGLES(TextureCombinersHandle handle, const Facetry::PropertySheet* props)
{
    const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(handle.object);
    if (combiners == nullptr)
        return;
    // Stages beyond the device's texture units are neither prepared nor given a colour.
    const int count = std::min(combiners->count, gGraphicsCaps.maxTexUnits);
    StageArray<TexEnvData> records(count);
    StageArray<Vector4f> colors(count);
    for (int i = 0; i < count; ++i)
    {
        const Facetry::TextureBinding& binding = combiners->bindings[i];
        Facetry::GetTexEnvForBinding(binding, props)
            ->PrepareData(binding.texName.index, binding.matrixName, props, &records.Get()[i]);
        Facetry::shaderprops::PropertyLocation location;
        Vector4f& color = colors.Get()[i];
        // A named colour is taken whole from the sheet. Otherwise each component is resolved
        // separately, so a literal red, green and blue can go with an alpha read from a property.
        if (binding.texColor.name.IsValid())
            std::memcpy(&color, Facetry::shaderprops::GetVector(props, binding.texColor.name, location), sizeof(color));
        else
        {
            float* components = &color.x;
            for (int c = 0; c < 4; ++c)
            {
                const Facetry::FloatVal& value = binding.texColor.val[c];
                components[c] = value.name.IsValid() ? *Facetry::shaderprops::GetFloat(props, value.name, location)
                                                     : value.val;
            }
        }
    }
    // Both arrays end with this function, so the pointers are good only for the duration of the
    // call.
    static_cast<GfxThreadableDevice&>(GetRealGfxDevice())
        .SetTextureCombinersThreadable(handle, records.Get(), colors.Get());
}
