// The recorded list: its copies of the bytes and patches, the three ways
// patched values reach the bytes, and the call.
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Keeps a recorded command list replayable while the values inside it change. Each patch gives an
// offset into the recorded bytes and a place to find the current value. Call either has the client
// write the call into its stream, where WriteParameters puts the values for Patch to copy in
// later, or patches the bytes at once and has the worker replay them. WriteParameters and Patch
// share no tags or lengths, so they have to walk the patches in exactly the same order. A second,
// smaller copy holds the fog parameters, so the client can follow the list's effect on its own
// state.
const Facetry::PropertySheet* PropertiesOrEmpty(const Facetry::PropertySheet* props)
{
    // Built on first use and never deleted, so a pointer handed out here stays valid until the
    // process ends.
    static const Facetry::PropertySheet* const empty = new Facetry::PropertySheet();
    return props != nullptr ? props : empty;
}

namespace
{
// The global pointer is read again on each lookup, so a sheet installed after recording is the one
// a later call uses.
const Facetry::PropertySheet* GlobalsOrEmpty()
{
    return PropertiesOrEmpty(Facetry::g_GlobalProperties);
}

constexpr uint32_t kListFloatBytes = 4;
constexpr uint32_t kListVectorBytes = 16;
constexpr uint32_t kListMatrixBytes = 64;
constexpr uint32_t kListBufferBytes = sizeof(ComputeBufferID);
constexpr uint32_t kListTexEnvPropertyBytes = sizeof(TexEnvProperties);
constexpr uint32_t kListTexEnvMatrixBytes = 64;

// A direct source wins over the name. The pointer is followed when the list is called, not when it
// was recorded, so what it points to has to outlive the list's last call.
const float* ListResolveFloat(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return static_cast<const float*>(patch.source);
    Facetry::shaderprops::PropertyLocation location;
    return Facetry::shaderprops::GetFloat(GlobalsOrEmpty(), patch.nameIndex, location);
}

// Works like the float lookup, but the caller copies 16 bytes from the result, so a direct source
// has to have four floats behind it.
const float* ListResolveVector(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return static_cast<const float*>(patch.source);
    Facetry::shaderprops::PropertyLocation location;
    return Facetry::shaderprops::GetVector(GlobalsOrEmpty(), patch.nameIndex, location);
}

// The result points at a ComputeBufferID, not at the buffer's contents; callers copy
// kListBufferBytes from it.
const void* ListResolveBuffer(const GfxPatch& patch)
{
    if (patch.source != nullptr)
        return patch.source;
    Facetry::shaderprops::PropertyLocation location;
    return Facetry::shaderprops::GetComputeBuffer(GlobalsOrEmpty(), patch.nameIndex, location);
}

// A short or missing value stands for the identity.
void ListResolveMatrix(const GfxPatch& patch, float* out)
{
    Facetry::shaderprops::PropertyLocation location;
    int count = 0;
    // Unlike the other lookups this one ignores patch.source and goes by name alone. It asks for
    // 16 floats and learns in count how many there are.
    const float* values =
        Facetry::shaderprops::GetValueProp(GlobalsOrEmpty(), patch.nameIndex, 16, &count, location);
    // All or nothing: a property with 12 floats gives the whole identity matrix, not 12 values
    // followed by identity ones. Exactly 64 bytes are written to out in either case.
    std::memcpy(out, values != nullptr && count >= 16 ? values : Matrix4x4f::identity.GetPtr(), kListMatrixBytes);
}

// A value-array slot holds its element count just before the values: a
// patch writes no more floats than the slot was recorded with.
uint32_t ListMatrixSlotBytes(const dynamic_array<uint8_t>& data, size_t offset)
{
    // With no room for a count before the slot, or an offset past the end, the full matrix size is
    // assumed. ListFits then decides whether that many bytes are there.
    if (offset < 4 || offset > data.size())
        return kListMatrixBytes;
    int32_t count = 0;
    // Copied out rather than read through a cast pointer, since the offset need not be aligned for
    // an int.
    std::memcpy(&count, data.data() + offset - 4, sizeof(count));
    // A recorded count of 12 gives 48 bytes and 20 is held to 16, giving 64. A negative count
    // gives 0, so nothing is written.
    return 4u * static_cast<uint32_t>(std::clamp(count, 0, 16));
}

bool ListFits(const dynamic_array<uint8_t>& data, size_t offset, size_t size)
{
    // Comparing against the space left avoids adding offset and size, which could wrap. With 100
    // bytes of data, offset 96 takes a float (4 <= 4) but not a vector (16 > 4). Offset 104 fails
    // the first test, so the subtraction never goes below zero.
    return offset <= data.size() && size <= data.size() - offset;
}
} // namespace

ThreadedDisplayList::PatchableData::PatchableData()
    : data(kMemDynamicArray),
      patches{dynamic_array<GfxPatch>(kMemDynamicArray), dynamic_array<GfxPatch>(kMemDynamicArray),
              dynamic_array<GfxPatch>(kMemDynamicArray), dynamic_array<GfxPatch>(kMemDynamicArray)},
      texEnvPatches(kMemDynamicArray)
{
}

// Callers get an offset and not a pointer, because a later append may move the storage.
size_t ThreadedDisplayList::PatchableData::AppendData(const void* bytes, size_t size)
{
    const size_t offset = data.size();
    data.resize_uninitialized(offset + size);
    if (size > 0)
        std::memcpy(data.data() + offset, bytes, size);
    return offset;
}

bool ThreadedDisplayList::PatchableData::CheckPatches(std::string* message) const
{
    // Indexed by patch type. The 0 is a placeholder for value properties, whose size depends on
    // the count recorded in front of each slot.
    static const uint32_t kSizes[GfxPatchInfo::kPatchTypeCount] = {kListFloatBytes, kListVectorBytes, 0,
                                                                   kListBufferBytes};
    const auto fail = [&](size_t offset) {
        if (message != nullptr)
            *message = "Display list patch at offset " + std::to_string(offset) + " lies outside its " +
                       std::to_string(data.size()) + " bytes";
        return false;
    };
    for (int type = 0; type < GfxPatchInfo::kPatchTypeCount; ++type)
        for (const GfxPatch& patch : patches[type])
        {
            // The size comes from the bytes themselves, so this check and the later copy agree on
            // how much is written.
            const uint32_t size = type == GfxPatchInfo::kPatchValueProp ? ListMatrixSlotBytes(data, patch.patchOffset)
                                                                        : kSizes[type];
            if (!ListFits(data, patch.patchOffset, size))
                return fail(patch.patchOffset);
        }
    // The whole TexEnvData block has to fit even when only its texture or matrix part is patched,
    // so Patch can address both parts without testing again.
    for (const GfxTexEnvPatch& patch : texEnvPatches)
        if (!ListFits(data, patch.patchOffset, sizeof(TexEnvData)))
            return fail(patch.patchOffset);
    return true;
}

// Resolves the values on the calling thread. The order is floats, vectors, matrices, texture
// environments, then buffers; a change here needs the same change in Patch, or later values are
// read from the wrong place.
void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream) const
{
    const auto reserve = [&stream](uint32_t size) { return static_cast<uint8_t*>(stream.GetWriteDataPointer(size, 4)); };
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchFloat])
        if (uint8_t* slot = reserve(kListFloatBytes))
            std::memcpy(slot, ListResolveFloat(patch), kListFloatBytes);
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchVector])
        if (uint8_t* slot = reserve(kListVectorBytes))
            std::memcpy(slot, ListResolveVector(patch), kListVectorBytes);
    // The stream carries all 64 bytes whatever the recorded slot holds. Patch reads 64 as well and
    // keeps only the part that fits.
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchValueProp])
        if (uint8_t* slot = reserve(kListMatrixBytes))
            ListResolveMatrix(patch, reinterpret_cast<float*>(slot));
    for (const GfxTexEnvPatch& patch : texEnvPatches)
    {
        // Texture and matrix parts are written separately, texture first, and only for the flags
        // that are set. Patch tests the same flags in the same order.
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
            if (uint8_t* slot = reserve(kListTexEnvPropertyBytes))
                patch.texEnv->PrepareProperties(patch.nameIndex.index, reinterpret_cast<TexEnvProperties*>(slot));
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
            if (uint8_t* slot = reserve(kListTexEnvMatrixBytes))
            {
                bool identity = false;
                patch.texEnv->PrepareMatrix(patch.matrixNameIndex, GlobalsOrEmpty(),
                                            reinterpret_cast<Matrix4x4f*>(slot), identity);
            }
    }
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchBuffer])
        if (uint8_t* slot = reserve(kListBufferBytes))
            std::memcpy(slot, ListResolveBuffer(patch), kListBufferBytes);
}

// Resolves and writes in one pass without the stream. The recorded bytes are overwritten in place,
// and the next call overwrites them again with fresh values.
void ThreadedDisplayList::PatchableData::PatchImmediate()
{
    // Checked by the caller; a patch outside the data is passed over here.
    uint8_t* bytes = data.data();
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchFloat])
        if (ListFits(data, patch.patchOffset, kListFloatBytes))
            std::memcpy(bytes + patch.patchOffset, ListResolveFloat(patch), kListFloatBytes);
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchVector])
        if (ListFits(data, patch.patchOffset, kListVectorBytes))
            std::memcpy(bytes + patch.patchOffset, ListResolveVector(patch), kListVectorBytes);
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchValueProp])
    {
        const uint32_t size = ListMatrixSlotBytes(data, patch.patchOffset);
        if (!ListFits(data, patch.patchOffset, size))
            continue;
        // Resolved into a local first because the lookup fills 16 floats, while the slot may hold
        // fewer. Writing straight into a 12-float slot would overwrite the 16 bytes after it.
        float matrix[16];
        ListResolveMatrix(patch, matrix);
        std::memcpy(bytes + patch.patchOffset, matrix, size);
    }
    for (const GfxTexEnvPatch& patch : texEnvPatches)
    {
        if (!ListFits(data, patch.patchOffset, sizeof(TexEnvData)))
            continue;
        uint8_t* block = bytes + patch.patchOffset;
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
        {
            TexEnvProperties properties;
            patch.texEnv->PrepareProperties(patch.nameIndex.index, &properties);
            std::memcpy(block, &properties, sizeof(properties));
        }
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
        {
            Matrix4x4f matrix;
            bool identity = false;
            patch.texEnv->PrepareMatrix(patch.matrixNameIndex, GlobalsOrEmpty(), &matrix, identity);
            // The matrix lies directly behind the properties in the block, at the same distance
            // that Patch uses.
            std::memcpy(block + kListTexEnvPropertyBytes, matrix.GetPtr(), kListTexEnvMatrixBytes);
        }
    }
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchBuffer])
        if (ListFits(data, patch.patchOffset, kListBufferBytes))
            std::memcpy(bytes + patch.patchOffset, ListResolveBuffer(patch), kListBufferBytes);
}

bool ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream, std::string* message)
{
    // All offsets are tested before the first write, so a bad patch leaves the data untouched. The
    // copies below rely on this and test nothing themselves.
    if (!CheckPatches(message))
        return false;
    bool complete = true;
    uint8_t* bytes = data.data();
    // Takes streamed bytes from the stream but writes only kept of them. The two differ where a
    // slot is smaller than the value sent, and the read position has to advance by the full value.
    const auto copy = [&](size_t offset, uint32_t streamed, uint32_t kept) {
        const void* value = stream.GetReadDataPointer(streamed, 4);
        if (value == nullptr)
        {
            // A short stream does not stop the loops; the slots it cannot fill keep their former
            // bytes and the call reports failure at the end.
            complete = false;
            return;
        }
        std::memcpy(bytes + offset, value, kept);
    };
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchFloat])
        copy(patch.patchOffset, kListFloatBytes, kListFloatBytes);
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchVector])
        copy(patch.patchOffset, kListVectorBytes, kListVectorBytes);
    // For a slot recorded with 12 floats, 64 bytes are read and 48 written, so the next value is
    // still found in its place.
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchValueProp])
        copy(patch.patchOffset, kListMatrixBytes, ListMatrixSlotBytes(data, patch.patchOffset));
    for (const GfxTexEnvPatch& patch : texEnvPatches)
    {
        uint8_t* block = bytes + patch.patchOffset;
        if (patch.patchFlags & GfxTexEnvPatch::kPatchTexture)
        {
            // The recorded identity-matrix flag stays: the matrix part may
            // not be patched with it.
            uint16_t recordedFlags = 0;
            std::memcpy(&recordedFlags, block + 12, sizeof(recordedFlags));
            // 14 bytes reach just past the 16-bit flags at offset 12. The whole property block is
            // still taken from the stream, but whatever lies behind the flags stays as recorded.
            copy(patch.patchOffset, kListTexEnvPropertyBytes, 14);
            uint16_t flags = 0;
            std::memcpy(&flags, block + 12, sizeof(flags));
            // Every flag comes from the new value except the identity-matrix one. If the stream
            // ran out, the flags read back are the recorded ones and this changes nothing.
            flags = static_cast<uint16_t>((flags & ~kTexEnvFlagIdentityMatrix) |
                                          (recordedFlags & kTexEnvFlagIdentityMatrix));
            std::memcpy(block + 12, &flags, sizeof(flags));
        }
        if (patch.patchFlags & GfxTexEnvPatch::kPatchMatrix)
            copy(patch.patchOffset + kListTexEnvPropertyBytes, kListTexEnvMatrixBytes, kListTexEnvMatrixBytes);
    }
    for (const GfxPatch& patch : patches[GfxPatchInfo::kPatchBuffer])
        copy(patch.patchOffset, kListBufferBytes, kListBufferBytes);
    if (!complete && message != nullptr)
        *message = "Display list call ended before its patched values";
    return complete;
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, size_t size,
                                         DisplayListContext& context)
    : m_Client(client)
{
    for (int type = 0; type < GfxPatchInfo::kPatchTypeCount; ++type)
        m_CommandData.patches[type] = context.patchInfo.GetPatches(static_cast<GfxPatchInfo::PatchType>(type));
    m_CommandData.texEnvPatches = context.patchInfo.GetTexEnvPatches();
    // The data is still empty here, so the bytes land at offset 0 and the recorded patch offsets
    // hold unchanged.
    m_CommandData.AppendData(data, size);
    m_HasSetShaders = context.hasSetShaders;
    std::copy(context.shadersActive, context.shadersActive + kShaderTypeCount, m_ShadersActive);
    // Has to follow the patches and the bytes, as CopyClientData reads both. Afterwards the offset
    // points into m_ClientData, not into the commands. An offset that does not fit becomes -1, and
    // a negative one is kept because UpdateClientDevice reads a meaning from it.
    if (context.fogParamsOffset >= 0 &&
        ListFits(m_CommandData.data, static_cast<size_t>(context.fogParamsOffset), sizeof(GfxFogParams)))
        m_FogParamsOffset = static_cast<int>(CopyClientData(context.fogParamsOffset, sizeof(GfxFogParams)));
    else
        m_FogParamsOffset = context.fogParamsOffset >= 0 ? -1 : context.fogParamsOffset;
    // The swap hands over the references without touching their counts and leaves the context
    // nothing of them to release a second time.
    m_CalledLists.swap(context.calledLists);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

size_t ThreadedDisplayList::CopyClientData(size_t offset, size_t size)
{
    // Copies a piece of the commands together with the patches that start inside it; the caller
    // has checked the range.
    const size_t landing = m_ClientData.AppendData(m_CommandData.data.data() + offset, size);
    for (int type = 0; type < GfxPatchInfo::kPatchTypeCount; ++type)
        for (const GfxPatch& patch : m_CommandData.patches[type])
            if (patch.patchOffset >= offset && patch.patchOffset < offset + size)
            {
                GfxPatch moved = patch;
                // Offsets are rebased to the copy: a patch at 112 in a piece taken from 100 and
                // landing at 0 moves to 12.
                moved.patchOffset = landing + patch.patchOffset - offset;
                m_ClientData.patches[type].push_back(moved);
            }
    return landing;
}

// Both ways end in UpdateClientDevice, since the client's own record has to follow the list even
// when the replay happens later on another thread.
void ThreadedDisplayList::Call()
{
    if (m_Client.IsSerializing())
        m_Client.WriteDisplayListCall(*this);
    else
    {
        m_CommandData.PatchImmediate();
        m_Client.GetWorker()->CallImmediate(*this);
    }
    UpdateClientDevice(m_Client);
}

void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client)
{
    // The client's copy has patches of its own and is resolved again on each call, so the fog
    // handed on below has current values.
    if (!m_ClientData.data.empty())
        m_ClientData.PatchImmediate();
    // -2 means the list turned fog off, and 0 or more is where its parameters lie. Any other
    // value, such as -1, leaves the client's fog alone.
    if (m_FogParamsOffset == -2)
        client.UpdateFogDisabled();
    else if (m_FogParamsOffset >= 0)
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientData.data.data() + m_FogParamsOffset, sizeof(fog));
        client.UpdateFogEnabled(fog);
    }
    // A list that set no shaders must not overwrite the client's record of which are active.
    if (m_HasSetShaders)
        client.UpdateShadersActive(m_ShadersActive);
}
