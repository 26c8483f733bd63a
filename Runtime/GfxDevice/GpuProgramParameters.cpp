// Declaring, sorting and gathering the parameters of a GPU program.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/TexEnv.h"

using Facetry::FastPropertyName;
namespace shaderprops = Facetry::shaderprops;

namespace
{
// These sizes mirror what PrepareValues writes, so the two must change together. A vector slot is
// four floats, 16 bytes; a matrix slot is a 4-byte count plus 16 floats, 4 + 64 = 68 bytes.
const int kVectorValueSize = 16;
const int kMatrixValueSize = 68;
const int kTextureValueSize = 80;
const int kBufferValueSize = 4;
} // namespace

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemDynamicArray), m_NamedParams(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ValuesSize(0), m_Status(kStatusNew)
{
}

// A negative cbIndex picks the main list. Any other index must already exist in m_ConstantBuffers,
// since it is not range-checked here.
GpuProgramParameters::ValueParameterArray& GpuProgramParameters::ListFor(int cbIndex)
{
    return cbIndex < 0 ? m_ValueParams : m_ConstantBuffers[cbIndex].m_ValueParams;
}

void GpuProgramParameters::AddVectorParam(int index, ShaderParamType type, int dimension, const char* name,
                                          int cbIndex, PropertyNamesSet* names)
{
    const int cbID = cbIndex >= 0 ? m_ConstantBuffers[cbIndex].m_Name.index : -1;
    // A name claimed by the built-in indices stops here, so it gets no list entry, no room in the
    // values size and no place in the names set.
    if (m_BuiltinParams.CheckVectorParam(name, index, dimension, cbID))
        return;
    const FastPropertyName propertyName(name);
    // Row count and array size are both 1, so the dimension alone decides how PrepareValues reads
    // the value: 1 takes the float path, anything else the vector path. Both fill 16 bytes.
    ListFor(cbIndex).push_back(
        ValueParameter{propertyName, index, 1, type, 1, static_cast<uint8_t>(dimension)});
    m_ValuesSize += kVectorValueSize;
    // Marks the sort order and the name index as stale. The append, and the sort that follows it,
    // can move entries, so pointers obtained from FindParam must not be kept across a declaration.
    m_Status = kStatusChanged;
    if (names != nullptr && RegistersName(propertyName))
        names->Add(propertyName.index, kVectorValueSize);
}

void GpuProgramParameters::AddMatrixParam(int index, ShaderParamType type, const char* name, int rows, int cols,
                                          int cbIndex, PropertyNamesSet* names)
{
    const int cbID = cbIndex >= 0 ? m_ConstantBuffers[cbIndex].m_Name.index : -1;
    if (m_BuiltinParams.CheckMatrixParam(name, index, rows, cols, cbID))
        return;
    const FastPropertyName propertyName(name);
    // More than one row sends the value down the counted path of PrepareValues. A single row would
    // be written as a plain float or vector, which still fits the 68 bytes counted here.
    ListFor(cbIndex).push_back(ValueParameter{propertyName, index, 1, type, static_cast<uint8_t>(rows),
                                              static_cast<uint8_t>(cols)});
    m_ValuesSize += kMatrixValueSize;
    m_Status = kStatusChanged;
    if (names != nullptr && RegistersName(propertyName))
        names->Add(propertyName.index, kMatrixValueSize);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerUnit, const char* name, TextureDimension dimension,
                                           PropertyNamesSet* names)
{
    const FastPropertyName propertyName(name);
    m_TextureParams.push_back(TextureParameter{propertyName, index, samplerUnit, dimension});
    m_ValuesSize += kTextureValueSize;
    m_Status = kStatusChanged;
    if (names != nullptr && RegistersName(propertyName))
        names->Add(propertyName.index, kTextureValueSize);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* names)
{
    const FastPropertyName propertyName(name);
    m_BufferParams.push_back(BufferParameter{propertyName, index});
    m_ValuesSize += kBufferValueSize;
    if (names != nullptr && RegistersName(propertyName))
        names->Add(propertyName.index, kBufferValueSize);
}

// Although const, this reorders the mutable lists. The first call after a declaration must
// therefore not run on two threads at once, and that includes calls made through the lookups and
// PrepareValues.
void GpuProgramParameters::MakeReady() const
{
    if (m_Status != kStatusChanged)
        return;
    const auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name.index < b.m_Name.index; };
    m_NamedParams.clear();
    // The list is sorted before it is indexed because each index entry stores a position in the
    // sorted list; sorting afterwards would leave the positions pointing at other parameters.
    std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(), byName);
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_NamedParams.push_back(NameToValueIndex{m_ValueParams[i].m_Name.index, -1, static_cast<uint16_t>(i)});
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
    {
        ValueParameterArray& params = m_ConstantBuffers[cb].m_ValueParams;
        std::stable_sort(params.begin(), params.end(), byName);
        for (size_t i = 0; i < params.size(); ++i)
            m_NamedParams.push_back(
                NameToValueIndex{params[i].m_Name.index, static_cast<int16_t>(cb), static_cast<uint16_t>(i)});
    }
    // Stability keeps the main list ahead of the constant buffers for equal names. With ids 9 and
    // 4 in the main list and 4 in buffer 0, the entries (id, buffer, position) end up as (4, -1,
    // 0), (4, 0, 0), (9, -1, 1).
    std::stable_sort(m_NamedParams.begin(), m_NamedParams.end(),
                     [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.nameIndex < b.nameIndex; });
    m_Status = kStatusReady;
}

// Scans the name index and returns the first match, so a name declared in several places resolves
// to the main list, then to the lowest constant buffer. When nothing matches it returns null and
// leaves *cbIndex untouched.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(FastPropertyName name, int* cbIndex) const
{
    MakeReady();
    for (const NameToValueIndex& entry : m_NamedParams)
    {
        if (entry.nameIndex != name.index)
            continue;
        if (cbIndex != nullptr)
            *cbIndex = entry.cbIndex;
        const ValueParameterArray& list =
            entry.cbIndex < 0 ? m_ValueParams : m_ConstantBuffers[entry.cbIndex].m_ValueParams;
        return &list[entry.valueIndex];
    }
    return nullptr;
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(FastPropertyName name,
                                                                                   TextureDimension dimension) const
{
    // Name and dimension must both match, as one name may be declared with several dimensions.
    // Textures are not in the name index, hence the scan in declaration order.
    for (const TextureParameter& param : m_TextureParams)
        if (param.m_Name == name && param.m_Dim == dimension)
            return &param;
    return nullptr;
}

// Nothing here checks the room left in buffer, so the caller must supply enough. bufferStart
// serves only to turn addresses into patch offsets. *missingTexture is set but never cleared, and
// only when there is a patch info, so the caller initialises it.
uint8_t* GpuProgramParameters::PrepareValues(const Facetry::PropertySheet* sheet, uint8_t* buffer,
                                             const uint8_t* bufferStart, GfxPatchInfo* patchInfo,
                                             bool* missingTexture) const
{
    // Values are written in sorted order, so the sort has to be done before the first byte goes
    // out.
    MakeReady();
    const auto writeList = [&](const ValueParameterArray& params) {
        for (const ValueParameter& param : params)
        {
            shaderprops::PropertyLocation location;
            if (param.m_RowCount > 1 || param.m_ArraySize > 1)
            {
                // At least 16 floats are requested: a 3x3 matrix needs 9 and asks for 16, while an
                // array of ten four-component vectors asks for 1 * 10 * 4 = 40.
                const int wanted = std::max(16, param.m_RowCount * param.m_ArraySize * param.m_ColCount);
                int count = 0;
                const float* values = shaderprops::GetValueProp(sheet, param.m_Name, wanted, &count, location);
                // The count reported by the lookup, not the requested one, is stored and decides
                // how far the buffer advances. A reader needs it to find the next value.
                const int32_t stored = count;
                std::memcpy(buffer, &stored, sizeof(stored));
                std::memcpy(buffer + sizeof(stored), values, sizeof(float) * count);
                // The patch points past the count at the floats themselves, so a refresh does not
                // overwrite the count.
                if (patchInfo != nullptr)
                    patchInfo->AddPatch(GfxPatchInfo::kPatchValueProp, param.m_Name, location, values,
                                        buffer + sizeof(stored), bufferStart);
                buffer += sizeof(stored) + sizeof(float) * count;
            }
            else if (param.m_ColCount == 1)
            {
                const float* value = shaderprops::GetFloat(sheet, param.m_Name, location);
                // The float is padded to a full vector so that it occupies the same 16 bytes as
                // the vector path.
                const float stored[4] = {*value, 0.0f, 0.0f, 0.0f};
                std::memcpy(buffer, stored, sizeof(stored));
                if (patchInfo != nullptr)
                    patchInfo->AddPatch(GfxPatchInfo::kPatchFloat, param.m_Name, location, value, buffer, bufferStart);
                buffer += sizeof(stored);
            }
            else
            {
                const float* value = shaderprops::GetVector(sheet, param.m_Name, location);
                std::memcpy(buffer, value, sizeof(float) * 4);
                if (patchInfo != nullptr)
                    patchInfo->AddPatch(GfxPatchInfo::kPatchVector, param.m_Name, location, value, buffer,
                                        bufferStart);
                buffer += sizeof(float) * 4;
            }
        }
    };
    writeList(m_ValueParams);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        writeList(cb.m_ValueParams);

    for (const TextureParameter& param : m_TextureParams)
    {
        TexEnvData* slot = reinterpret_cast<TexEnvData*>(buffer);
        if (patchInfo != nullptr)
        {
            // The texel size name is left invalid, so the matrix comes from the environment's own
            // property. The slot is filled even when the call returns false; false only reports
            // that the texture came from a default.
            if (!patchInfo->AddPatchableTexEnv(param.m_Name, FastPropertyName(), param.m_Dim, slot, bufferStart,
                                               sheet) &&
                missingTexture != nullptr)
                *missingTexture = true;
        }
        else
        {
            shaderprops::PropertyLocation location;
            shaderprops::GetTexEnv(sheet, param.m_Name, param.m_Dim, location)
                ->PrepareData(param.m_Name.index, FastPropertyName(), sheet, slot);
        }
        buffer += sizeof(TexEnvData);
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        shaderprops::PropertyLocation location;
        const ComputeBufferID* handle = shaderprops::GetComputeBuffer(sheet, param.m_Name, location);
        std::memcpy(buffer, handle, sizeof(*handle));
        if (patchInfo != nullptr)
            patchInfo->AddPatch(GfxPatchInfo::kPatchBuffer, param.m_Name, location, handle, buffer, bufferStart);
        buffer += sizeof(*handle);
    }
    return buffer;
}

GfxPatchInfo::GfxPatchInfo()
    : m_Patches{dynamic_array<GfxPatch>(kMemDynamicArray), dynamic_array<GfxPatch>(kMemDynamicArray),
                dynamic_array<GfxPatch>(kMemDynamicArray), dynamic_array<GfxPatch>(kMemDynamicArray)},
      m_TexEnvPatches(kMemDynamicArray)
{
}

// Offsets belong to one buffer, so old patches must be dropped before the object is used for
// another recording.
void GfxPatchInfo::Reset()
{
    for (dynamic_array<GfxPatch>& patches : m_Patches)
        patches.clear();
    m_TexEnvPatches.clear();
}

void GfxPatchInfo::AddPatch(PatchType type, FastPropertyName name, int location, const void* source,
                            const void* dest, const void* bufferStart)
{
    // A value found in the sheet itself is not recorded; only globals, built-ins and defaults
    // pass.
    if (location != shaderprops::kPropertyInGlobals && location != shaderprops::kPropertyBuiltin &&
        location != shaderprops::kPropertyDefault)
        return;
    // Storing an offset instead of an address keeps the patch valid when the recorded bytes are
    // copied elsewhere. A destination 32 bytes after bufferStart is stored as 32.
    const size_t offset = static_cast<const uint8_t*>(dest) - static_cast<const uint8_t*>(bufferStart);
    m_Patches[type].push_back(
        GfxPatch{name, location == shaderprops::kPropertyDefault ? nullptr : source, offset});
}

void GfxPatchInfo::AddPatchableFloat(const Facetry::FloatVal& value, float& dest, const void* bufferStart,
                                     const Facetry::PropertySheet* sheet)
{
    // Without a property name the value is a constant, so it is copied and needs no patch.
    if (!value.name.IsValid())
    {
        dest = value.val;
        return;
    }
    shaderprops::PropertyLocation location;
    const float* source = shaderprops::GetFloat(sheet, value.name, location);
    dest = *source;
    AddPatch(kPatchFloat, value.name, location, source, &dest, bufferStart);
}

void GfxPatchInfo::AddPatchableVector(const Facetry::VectorVal& value, Vector4f& dest, const void* bufferStart,
                                      const Facetry::PropertySheet* sheet)
{
    if (!value.name.IsValid())
    {
        // An unnamed vector may still have named components. Each one is resolved alone and, if it
        // can change, gets a float patch at its own offset.
        AddPatchableFloat(value.val[0], dest.x, bufferStart, sheet);
        AddPatchableFloat(value.val[1], dest.y, bufferStart, sheet);
        AddPatchableFloat(value.val[2], dest.z, bufferStart, sheet);
        AddPatchableFloat(value.val[3], dest.w, bufferStart, sheet);
        return;
    }
    shaderprops::PropertyLocation location;
    const float* source = shaderprops::GetVector(sheet, value.name, location);
    std::memcpy(&dest, source, sizeof(Vector4f));
    AddPatch(kPatchVector, value.name, location, source, &dest, bufferStart);
}

bool GfxPatchInfo::AddPatchableTexEnv(FastPropertyName name, FastPropertyName texelSizeName,
                                      TextureDimension dimension, TexEnvData* dest, const void* bufferStart,
                                      const Facetry::PropertySheet* sheet)
{
    shaderprops::PropertyLocation location;
    const Facetry::TexEnv* env = shaderprops::GetTexEnv(sheet, name, dimension, location);
    // The slot is filled before any early return, so dest holds data whichever result is returned.
    env->PrepareData(name.index, texelSizeName, sheet, dest);
    if (location == shaderprops::kPropertyDefault)
        return false;
    const bool textureMoves = location == shaderprops::kPropertyInGlobals || location == shaderprops::kPropertyBuiltin;
    // Without a name of its own the stage's matrix comes from the
    // environment's matrix property, which may move as well.
    const FastPropertyName matrixName = texelSizeName.IsValid() ? texelSizeName : env->GetMatrixName();
    uint32_t flags = 0;
    if (!matrixName.IsValid())
        flags = textureMoves ? GfxTexEnvPatch::kPatchTexture : 0;
    else
    {
        shaderprops::PropertyLocation texelLocation;
        int count = 0;
        // Only the location is of interest here; the matrix values are discarded, since
        // PrepareData has already filled the slot.
        shaderprops::GetValueProp(sheet, matrixName, 16, &count, texelLocation);
        // Texture and matrix are judged separately: a texture from the sheet with a matrix from
        // the globals yields kPatchMatrix alone. A default matrix also counts as movable, whereas
        // a default texture has already returned above.
        flags = (textureMoves ? GfxTexEnvPatch::kPatchTexture : 0) |
                ((texelLocation == shaderprops::kPropertyInGlobals || texelLocation == shaderprops::kPropertyBuiltin ||
                  texelLocation == shaderprops::kPropertyDefault)
                     ? GfxTexEnvPatch::kPatchMatrix
                     : 0);
    }
    // Nothing can change behind the recording, so there is no patch, yet the texture was found and
    // the result is true.
    if (flags == 0)
        return true;
    const size_t offset = reinterpret_cast<const uint8_t*>(dest) - static_cast<const uint8_t*>(bufferStart);
    // The patch keeps a bare pointer to the environment, which must outlive the use of the patch.
    m_TexEnvPatches.push_back(GfxTexEnvPatch{name, matrixName, env, dimension, offset, flags});
    return true;
}
