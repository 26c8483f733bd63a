// GpuProgramParameters: the device-independent description of a GPU
// program's inputs (value, texture and buffer parameters and constant
// buffers, sorted by property name for lookup), and the routine that
// gathers their current values from a property sheet into one flat buffer:
//   value parameters (main list, then constant buffer 0, 1, ...): a single
//     float or vector takes 16 bytes (a float as (v, 0, 0, 0)); any other a
//     32-bit element count then that many floats;
//   texture parameters: one 80-byte TexEnvData each;
//   buffer parameters: a 32-bit buffer handle each.
// GfxPatchInfo records where values that may change behind a recording
// came from, so that a recorded buffer can be refreshed.
#pragma once

#include <cstdint>
#include <vector>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

namespace Facetry
{
class PropertySheet;
class TexEnv;
}

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    // Declared by shader texts; uploaded as floats.
    kShaderParamHalf = 3,
    kShaderParamShort = 4,
};

class GfxPatchInfo;

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        Facetry::FastPropertyName m_Name;
        int m_Index;  // uniform location, or byte offset inside a uniform block
        int m_ArraySize;
        ShaderParamType m_Type;
        uint8_t m_RowCount;
        uint8_t m_ColCount;
    };
    typedef dynamic_array<ValueParameter> ValueParameterArray;

    struct NameToValueIndex
    {
        int nameIndex;
        int16_t cbIndex;  // -1 for the main list
        uint16_t valueIndex;
    };

    struct TextureParameter
    {
        Facetry::FastPropertyName m_Name;
        int m_Index;  // texture unit
        int m_SamplerIndex;
        TextureDimension m_Dim;
    };

    struct BufferParameter
    {
        Facetry::FastPropertyName m_Name;
        int m_Index;
    };

    struct ConstantBuffer
    {
        Facetry::FastPropertyName m_Name;
        ValueParameterArray m_ValueParams{kMemDynamicArray};
        int m_Size = 0;
        int m_BindIndex = -1;
    };

    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1,
        kStatusReady = 2,
    };

    GpuProgramParameters();

    // Declaring. A per-instance built-in name only fills the built-in
    // indices; any other name is interned, appended to the main list
    // (cbIndex below 0) or to constant buffer cbIndex, and counted in the
    // values size (16 per vector, 68 per matrix, 80 per texture, 4 per
    // buffer) and, once per id, in the names set.
    void AddVectorParam(int index, ShaderParamType type, int dimension, const char* name, int cbIndex,
                        PropertyNamesSet* names);
    void AddMatrixParam(int index, ShaderParamType type, const char* name, int rows, int cols, int cbIndex,
                        PropertyNamesSet* names);
    void AddTextureParam(int index, int samplerUnit, const char* name, TextureDimension dimension,
                         PropertyNamesSet* names);
    void AddBufferParam(int index, const char* name, PropertyNamesSet* names);

    // Sorts the lists by name id and rebuilds the name index; only when
    // something was declared since the last call.
    void MakeReady() const;
    const ValueParameterArray& GetValueParams() const
    {
        MakeReady();
        return m_ValueParams;
    }
    const ValueParameter* FindParam(Facetry::FastPropertyName name, int* cbIndex = nullptr) const;
    const TextureParameter* FindTextureParam(Facetry::FastPropertyName name, TextureDimension dimension) const;

    // Writes the current values into buffer in the layout above and returns
    // the end of what was written. With a patch info, values that come
    // from the global sheet, the device or a default are recorded, and a
    // texture missing from the sheet sets *missingTexture.
    uint8_t* PrepareValues(const Facetry::PropertySheet* sheet, uint8_t* buffer, const uint8_t* bufferStart,
                           GfxPatchInfo* patchInfo, bool* missingTexture) const;

    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    std::vector<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    BuiltinShaderParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    int GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }

private:
    ValueParameterArray& ListFor(int cbIndex);
    static bool RegistersName(Facetry::FastPropertyName name)
    {
        return !name.IsBuiltinVector() && !name.IsBuiltinMatrix() && !name.IsBuiltinTexEnv();
    }

    mutable ValueParameterArray m_ValueParams;
    mutable dynamic_array<NameToValueIndex> m_NamedParams;
    std::vector<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    mutable std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinShaderParamIndices m_BuiltinParams;
    int m_ValuesSize;
    mutable Status m_Status;
};

struct GfxPatch
{
    Facetry::FastPropertyName nameIndex;
    const void* source;  // the value's storage, null when it came from a default
    size_t patchOffset;  // byte offset in the buffer
};

struct GfxTexEnvPatch
{
    enum
    {
        kPatchTexture = 1,
        kPatchMatrix = 2,
    };
    Facetry::FastPropertyName nameIndex;
    // The caller's matrix property, or the environment's own when the
    // caller named none.
    Facetry::FastPropertyName matrixNameIndex;
    const Facetry::TexEnv* texEnv;
    TextureDimension dimension;
    size_t patchOffset;
    uint32_t patchFlags;
};

class GfxPatchInfo
{
public:
    enum PatchType
    {
        kPatchFloat = 0,
        kPatchVector,
        kPatchValueProp,
        kPatchBuffer,
        kPatchTypeCount
    };

    GfxPatchInfo();
    void Reset();

    void AddPatchableFloat(const Facetry::FloatVal& value, float& dest, const void* bufferStart,
                           const Facetry::PropertySheet* sheet);
    void AddPatchableVector(const Facetry::VectorVal& value, Vector4f& dest, const void* bufferStart,
                            const Facetry::PropertySheet* sheet);
    // False when the sheet has no such texture.
    bool AddPatchableTexEnv(Facetry::FastPropertyName name, Facetry::FastPropertyName texelSizeName,
                            TextureDimension dimension, TexEnvData* dest, const void* bufferStart,
                            const Facetry::PropertySheet* sheet);
    // Records a value read from location (only locations 1, 2 and 4 change
    // behind a recording).
    void AddPatch(PatchType type, Facetry::FastPropertyName name, int location, const void* source,
                  const void* dest, const void* bufferStart);

    const dynamic_array<GfxPatch>& GetPatches(PatchType type) const { return m_Patches[type]; }
    const dynamic_array<GfxTexEnvPatch>& GetTexEnvPatches() const { return m_TexEnvPatches; }

private:
    dynamic_array<GfxPatch> m_Patches[kPatchTypeCount];
    dynamic_array<GfxTexEnvPatch> m_TexEnvPatches;
};
