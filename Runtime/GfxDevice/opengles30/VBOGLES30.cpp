// OpenGL ES 3 vertex buffers, streamed geometry and vertex input set-up.
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"

#include "Runtime/GfxDevice/opengles30/BufferBindingsGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bit n is set when attribute n was left enabled by the last SetupDefaultVertexArrayStateGLES30.
// Mesh and streamed buffers both draw through that function, so they share this one record of the
// default vertex array. It means nothing while the valid flag below is false.
uint32_t s_EnabledAttribMaskGLES30 = 0;
bool s_EnabledAttribMaskValidGLES30 = false;


// The vertex input target of each attribute location.
const VertexComponent kVertexCompTargetsGLES3[kVertexAttributeCountGLES30] = {
    kVertexCompVertex,    kVertexCompColor,     kVertexCompNormal,    kVertexCompTexCoord0,
    kVertexCompTexCoord1, kVertexCompTexCoord2, kVertexCompTexCoord3, kVertexCompTexCoord4,
    kVertexCompTexCoord5, kVertexCompTexCoord6, kVertexCompTexCoord7,
};

// Discards the old contents and does not wait for the GPU. That only works because MapVertexStream
// first moves to another buffer when the current one would stall, and because the caller rewrites
// the whole stream.
const GLbitfield kMapWriteDiscard = GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT;
// In bytes. Streamed data below this size can be drawn straight from client memory instead of a GL
// buffer.
const int kClientMemoryLimit = 1024;

// Rounds up to a multiple of 64: 0 stays 0, 1 becomes 64, 64 stays 64 and 65 becomes 128.
uint32_t RoundUp64(uint32_t value)
{
    return (value + 63u) & ~63u;
}

// Decides between mapping a buffer and filling CPU memory for a later upload. Map and unmap each
// ask again, so the answer must not change between the two calls of a pair.
bool MappedDynamicBuffers()
{
    return gGraphicsCaps.gles.mapBuffersForWriting && !gGraphicsCaps.gles.disableMappedDynamicBuffers;
}

// Texture-coordinate generation reads positions or normals in place of a
// unit's coordinates: those channels go to attribute 3 + unit.
void AddTexGenInputs(VertexArrayInfoGLES30& info, const VertexArrayInfoGLES30& channelInputs, uint32_t presentChannels)
{
    const GfxDevice& device = GetRealGfxDevice();
    // Attributes 3 to 10 are the eight texture-coordinate inputs, which is why the unit count is
    // capped at 8.
    const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
    // Positions come before normals, so a unit set in both masks ends up reading normals, because
    // the later Set overwrites the earlier one.
    const struct
    {
        bool required;
        int channel;
        uint32_t unitMask;
    } feeds[2] = {
        {device.IsPositionRequiredForTexGen() && (presentChannels & (1u << kShaderChannelVertex)),
         kShaderChannelVertex, g_DeviceStateGLES->positionTexGen},
        {device.IsNormalRequiredForTexGen() && (presentChannels & (1u << kShaderChannelNormal)),
         kShaderChannelNormal, g_DeviceStateGLES->normalTexGen},
    };
    for (const auto& feed : feeds)
    {
        if (!feed.required)
            continue;
        const int c = feed.channel;
        // Unit 2, for example, overwrites attribute 5 with the buffer, pointer, format and stride
        // of the position or normal channel.
        for (int unit = 0; unit < units && 3 + unit < kVertexAttributeCountGLES30; ++unit)
            if (feed.unitMask & (1u << unit))
                info.Set(3 + unit, channelInputs.buffers[c], channelInputs.pointers[c], channelInputs.formats[c],
                         channelInputs.dimensions[c], channelInputs.strides[c]);
    }
}

// Fills the attributes the wiring assigns from per-channel inputs (indexed
// by channel in the first six slots of channelInputs).
void FillFromChannels(VertexArrayInfoGLES30& info, const ChannelAssigns& channels,
                      const VertexArrayInfoGLES30& channelInputs, uint32_t presentChannels)
{
    // Walks the attributes rather than the channels, so one source channel can feed several
    // attributes. An attribute stays disabled if the wiring has no such target, names no source,
    // or names a channel the geometry lacks.
    const uint32_t targets = channels.GetTargetMap();
    for (int attribute = 0; attribute < kVertexAttributeCountGLES30; ++attribute)
    {
        const VertexComponent target = kVertexCompTargetsGLES3[attribute];
        if (!(targets & (1u << target)))
            continue;
        const ShaderChannel channel = channels.GetSourceForTarget(target);
        if (channel < 0 || !(presentChannels & (1u << channel)))
            continue;
        info.Set(attribute, channelInputs.buffers[channel], channelInputs.pointers[channel],
                 channelInputs.formats[channel], channelInputs.dimensions[channel], channelInputs.strides[channel]);
    }
    // Must come after the loop, since generated coordinates replace whatever the wiring put in
    // those attributes.
    AddTexGenInputs(info, channelInputs, presentChannels);
}

GfxDevice& VBODevice30()
{
    return GetRealGfxDevice();
}
} // namespace

// Records one input and marks it enabled. The narrow fields limit what fits: a stride must stay
// below 65536 and a format below 256.
void VertexArrayInfoGLES30::Set(int attribute, GLuint buffer, const void* pointer, int format, int dimension, int stride)
{
    enabledMask |= 1u << attribute;
    buffers[attribute] = buffer;
    pointers[attribute] = pointer;
    formats[attribute] = static_cast<uint8_t>(format);
    // A colour is four packed bytes read as GL_UNSIGNED_BYTE, so it has four components whatever
    // dimension the channel declares.
    dimensions[attribute] = static_cast<uint8_t>(format == kChannelFormatColor ? 4 : dimension);
    strides[attribute] = static_cast<uint16_t>(stride);
}

// Gives the GL component type of a channel format. An unknown format logs an error and yields 0,
// which is not a valid attribute type.
GLenum GetVertexTypeGLES30(int format)
{
    switch (format)
    {
    case kChannelFormatFloat: return GL_FLOAT;
    case kChannelFormatFloat16: return GL_HALF_FLOAT;
    case kChannelFormatColor: return GL_UNSIGNED_BYTE;
    case kChannelFormatByte: return GL_BYTE;
    default: ErrorString("Vertex channel has invalid type for GLES"); return 0;
    }
}

// Drops what is remembered about enabled attributes and buffer bindings. Call it whenever GL state
// may have changed without going through these caches; the next setup then sets every attribute's
// enable state again.
void InvalidateVertexInputCacheGLES30()
{
    s_EnabledAttribMaskValidGLES30 = false;
    ForgetBufferBindingsGLES30();
}


// Brings the default vertex array to the state in info with few GL calls. With a valid cache, only
// attributes whose enable state differs are switched: going from mask 0b0011 to 0b0101 disables
// attribute 1 and enables attribute 2.
void SetupDefaultVertexArrayStateGLES30(const VertexArrayInfoGLES30& info)
{
    for (int attribute = 0; attribute < kVertexAttributeCountGLES30; ++attribute)
    {
        const uint32_t bit = 1u << attribute;
        const bool wanted = (info.enabledMask & bit) != 0;
        const bool enabled = s_EnabledAttribMaskValidGLES30 && (s_EnabledAttribMaskGLES30 & bit);
        if (wanted && !enabled)
            gGL.glEnableVertexAttribArray(attribute);
        else if (!wanted && (enabled || !s_EnabledAttribMaskValidGLES30))
            gGL.glDisableVertexAttribArray(attribute);
        if (!wanted)
            continue;
        // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the binding has to come first. Buffer 0 makes the pointer a client memory
        // address.
        BindBufferIfChangedGLES30(GL_ARRAY_BUFFER, info.buffers[attribute]);
        const int format = info.formats[attribute];
        // Byte data is scaled to the unit range, so a colour byte of 255 reads as 1.0. Attribute
        // 0, the position, is exempt and keeps its integer values as floats.
        const bool normalized = attribute != 0 && (format == kChannelFormatColor || format == kChannelFormatByte);
        SetAttributePointerIfChangedGLES30(attribute, info.buffers[attribute], info.dimensions[attribute],
                                           GetVertexTypeGLES30(format), normalized, info.strides[attribute],
                                           info.pointers[attribute]);
    }
    s_EnabledAttribMaskGLES30 = info.enabledMask;
    s_EnabledAttribMaskValidGLES30 = true;
}

// --- mesh buffers ---

GLES3VBO::GLES3VBO() = default;

GLES3VBO::~GLES3VBO()
{
    Cleanup();
}

// Releases all ring slots and the CPU copy of each stream and nulls the pointers, so a second call
// finds no buffers to release. It leaves currentBuffer, channelMask and stride alone;
// UpdateVertexData resets the last two itself.
void GLES3VBO::ReleaseStreams()
{
    for (StreamBuffers& stream : m_StreamBuffers)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
        {
            if (buffer != nullptr)
                buffer->Release();
            buffer = nullptr;
        }
        VX_FREE(kMemVertexData, stream.cpuCopy);
        stream.cpuCopy = nullptr;
    }
}

void GLES3VBO::Cleanup()
{
    ReleaseStreams();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
}

int GLES3VBO::StreamUsage(unsigned stream) const
{
    return GetStreamMode(stream) == kStreamModeDynamic ? DataBufferGLES30::kBufferUsageDynamic
                                                       : DataBufferGLES30::kBufferUsageStatic;
}

// Gives the ring slot that draws read from now. It is null for a stream that has no buffer.
DataBufferGLES30* GLES3VBO::GetCurrentStreamBuffer(unsigned stream) const
{
    const StreamBuffers& record = m_StreamBuffers[stream];
    return record.buffers[record.currentBuffer];
}

// Replaces all vertex streams and the channel layout. Old buffers are released first, even for
// streams the new data no longer uses, and the masks are cleared so that such streams stop
// contributing channels.
void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    ReleaseStreams();
    for (StreamBuffers& stream : m_StreamBuffers)
    {
        stream.channelMask = 0;
        stream.stride = 0;
    }
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        m_Streams[s] = data.streams[s];
        const StreamInfo& info = data.streams[s];
        // An unused stream keeps a null buffer, which makes MapVertexStream refuse it.
        if (info.channelMask == 0)
            continue;
        StreamBuffers& stream = m_StreamBuffers[s];
        const int size = info.stride * data.vertexCount;
        DataBufferGLES30* buffer =
            pool.AcquireBuffer(size, static_cast<DataBufferGLES30::BufferUsage>(StreamUsage(s)));
        stream.buffers[stream.currentBuffer] = buffer;
        stream.channelMask = info.channelMask;
        stream.stride = info.stride;
        if (size > 0)
        {
            // The CPU copy outlives the upload: Recreate refills buffers from it, and
            // MapVertexStream hands it out when buffers are not mapped.
            stream.cpuCopy = static_cast<uint8_t*>(VX_MALLOC(kMemVertexData, static_cast<size_t>(size)));
            if (data.buffer != nullptr)
                CopyVertexStream(data, stream.cpuCopy, s);
            else
                std::memset(stream.cpuCopy, 0, static_cast<size_t>(size));
        }
        // Without data only storage is reserved, to be filled later through mapping or skinning.
        if (data.buffer != nullptr && size > 0)
            buffer->RecreateWithData(size, stream.cpuCopy);
        else
            buffer->RecreateStorage(size);
        VBODevice30().GetFrameStats().AddUploadVBO(size);
    }
    m_VertexCount = data.vertexCount;
    for (int c = 0; c < kShaderChannelCount; ++c)
        m_Channels[c] = data.channels[c];
}

void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    // Indices are 16 bits wide, so 36 indices take 72 bytes. A null pointer counts as no indices,
    // whatever count says.
    const int bytes = data.indices != nullptr ? data.count * 2 : 0;
    // If writing to the current buffer would stall, it is given up and another one acquired
    // instead of waiting.
    if (m_IndexBuffer != nullptr && BufferUpdateCausesStallGLES30(m_IndexBuffer))
    {
        m_IndexBuffer->Release();
        m_IndexBuffer = nullptr;
    }
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = GetBufferManagerGLES30().AcquireBuffer(
            bytes, m_IndicesDynamic ? DataBufferGLES30::kBufferUsageDynamicIndex : DataBufferGLES30::kBufferUsageStaticIndex);
    m_IndexBuffer->RecreateWithData(bytes, data.indices);
    const uint16_t* indices = static_cast<const uint16_t*>(data.indices);
    // Kept because DrawVBO has to read quad indices on the CPU and Recreate has to upload them
    // again.
    m_IndexCopy.assign(indices, indices + bytes / 2);
    VBODevice30().GetFrameStats().AddUploadIB(bytes);
}

// Gives the caller memory for the whole stream, either a mapped GL buffer or the CPU copy. Old
// vertices may not be there, so every vertex must be written before UnmapVertexStream. Returns
// false for a bad stream number, a stream without a buffer, or a failed mapping.
bool GLES3VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    StreamBuffers& record = m_StreamBuffers[stream];
    if (record.buffers[record.currentBuffer] == nullptr)
        return false;
    const int size = record.stride * m_VertexCount;
    if (BufferUpdateCausesStallGLES30(record.buffers[record.currentBuffer]))
    {
        // Steps round a ring of three buffers, 0, 1, 2 and back to 0, creating a slot on first
        // use. Draws follow currentBuffer, so they read the new slot from here on.
        record.currentBuffer = (record.currentBuffer + 1) % 3;
        if (record.buffers[record.currentBuffer] == nullptr)
            record.buffers[record.currentBuffer] = GetBufferManagerGLES30().AcquireBuffer(
                size, static_cast<DataBufferGLES30::BufferUsage>(StreamUsage(stream)));
    }
    DataBufferGLES30* buffer = record.buffers[record.currentBuffer];
    uint8_t* pointer;
    if (MappedDynamicBuffers())
        pointer = static_cast<uint8_t*>(buffer->Map(0, size, kMapWriteDiscard));
    else
        pointer = record.cpuCopy;
    if (pointer == nullptr)
        return false;
    outData.buffer = pointer;
    outData.channelMask = record.channelMask;
    outData.stride = record.stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

// Completes MapVertexStream. Mapped memory only needs unmapping, while the CPU copy is uploaded
// whole, as there is no record of which part changed.
void GLES3VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    StreamBuffers& record = m_StreamBuffers[stream];
    DataBufferGLES30* buffer = record.buffers[record.currentBuffer];
    if (buffer != nullptr)
    {
        if (MappedDynamicBuffers())
            buffer->Unmap();
        else
            buffer->RecreateWithData(m_VertexCount * record.stride, record.cpuCopy);
    }
    m_IsStreamMapped[stream] = false;
}

// Works in two steps: it describes each channel by its place in the stream buffers, then lets
// FillFromChannels hand those to attributes. Buffer names are read afresh on each call because
// mapping and skinning can move a stream to another ring slot.
void GLES3VBO::ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const
{
    uint32_t present = 0;
    for (const StreamBuffers& stream : m_StreamBuffers)
        present |= stream.channelMask;
    // Borrowed as a table indexed by channel, not by attribute.
    VertexArrayInfoGLES30 perChannel;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!(present & (1u << c)) || channel.stream >= kMaxVertexStreams)
            continue;
        const StreamBuffers& stream = m_StreamBuffers[channel.stream];
        const DataBufferGLES30* buffer = stream.buffers[stream.currentBuffer];
        // With a buffer bound, the pointer is a byte offset. A channel at offset 12 in a stream of
        // stride 32 is read at bytes 12, 44, 76 and so on.
        perChannel.Set(c, buffer != nullptr ? buffer->GetBuffer() : 0,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(channel.offset)), channel.format,
                       channel.dimension, stream.stride);
    }
    FillFromChannels(info, channels, perChannel, present);
}

// Common path of the indexed mesh draws. drawIndexCount is what GL draws and countedIndices is
// what the statistics use; they differ for quads, where 4 source indices become 6 drawn ones.
// indexOffset is in bytes.
void GLES3VBO::Draw(const ChannelAssigns& channels, DataBufferGLES30* indexBuffer, GfxPrimitiveType topology,
                    uint32_t drawIndexCount, uint32_t countedIndices, uintptr_t indexOffset, uint32_t vertexCount)
{
    uint32_t present = 0;
    for (const StreamBuffers& stream : m_StreamBuffers)
        present |= stream.channelMask;
    // True only if the colour input is wired to the mesh's own colour channel and some stream
    // really holds that channel.
    VBOContainsColorGLES30(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor &&
                           (present & (1u << kShaderChannelColor)) != 0);
    gles::SetDrawCallTopology(*g_DeviceStateGLES, topology);
    GfxDevice& device = VBODevice30();
    device.BeforeDrawCall(false);
    VertexArrayInfoGLES30 info;
    ComputeVertexInputState(info, channels);
    SetupDefaultVertexArrayStateGLES30(info);
    BindBufferIfChangedGLES30(GL_ELEMENT_ARRAY_BUFFER, indexBuffer != nullptr ? indexBuffer->GetBuffer() : 0);
    const int64_t start = GetGfxStatsTicks();
    // OpenGL ES has no quad primitive, so quads are drawn as triangles from indices that DrawVBO
    // has already expanded.
    gGL.glDrawElements(topology == kPrimitiveQuads ? GL_TRIANGLES : kTopologyGLES[topology],
                       static_cast<GLsizei>(drawIndexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(indexOffset));
    device.GetFrameStats().AddDrawCall(GetPrimitiveCount(static_cast<int>(countedIndices), topology),
                                       static_cast<int>(vertexCount), GetGfxStatsTicks() - start);
    // Records the draw on the slot in use of each stream; the other ring slots were not read.
    for (StreamBuffers& stream : m_StreamBuffers)
        if (stream.buffers[stream.currentBuffer] != nullptr)
            stream.buffers[stream.currentBuffer]->RecordRender();
    if (indexBuffer != nullptr)
        indexBuffer->RecordRender();
}

// Draws from the mesh's own index buffer, except for quads, whose indices are first expanded into
// a temporary buffer.
void GLES3VBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    if (topology == kPrimitiveQuads)
    {
        // Eight indices from byte 24 are 2 quads starting at index 12. They need 20 indices in the
        // CPU copy and become 12 triangle indices, or 24 bytes.
        const uint32_t quads = indexCount / 4;
        const size_t first = firstIndexByte / 2;
        // A range past the end of the CPU copy draws nothing instead of reading outside it.
        if (first + quads * 4 > m_IndexCopy.size())
            return;
        // The extra element keeps the array non-empty, so data() can be used even with no complete
        // quad.
        std::vector<uint16_t> expanded(quads * 6 + 1);
        FillIndexBufferForQuads(expanded.data(), static_cast<int>(quads * 12), m_IndexCopy.data() + first,
                                static_cast<int>(quads));
        DataBufferGLES30* buffer =
            GetBufferManagerGLES30().AcquireBuffer(static_cast<int>(quads * 12), DataBufferGLES30::kBufferUsageDynamicIndex);
        buffer->RecreateWithData(static_cast<int>(quads * 12), expanded.data());
        Draw(channels, buffer, topology, quads * 6, indexCount, 0, vertexCount);
        buffer->Release();
        return;
    }
    Draw(channels, m_IndexBuffer, topology, indexCount, indexCount, firstIndexByte, vertexCount);
}

// Uploads the caller's 16-bit indices to a temporary buffer for a single draw and leaves the
// mesh's index buffer untouched. The vertex range only feeds the statistics.
void GLES3VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                 uint32_t)
{
    const int bytes = static_cast<int>(indexCount * 2);
    DataBufferGLES30* buffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferUsageDynamicIndex);
    buffer->RecreateWithData(bytes, indices);
    Draw(channels, buffer, topology, indexCount, indexCount, 0, vertexRangeEnd - vertexRangeBegin);
    buffer->Release();
}

// Builds new GL buffers from the CPU copies of indices and vertices. The old ones are disowned and
// deleted here, not released as elsewhere in this class.
void GLES3VBO::Recreate()
{
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    if (m_IndexBuffer != nullptr)
    {
        m_IndexBuffer->Disown();
        delete m_IndexBuffer;
    }
    const int indexBytes = static_cast<int>(m_IndexCopy.size() * 2);
    m_IndexBuffer = pool.AcquireBuffer(
        indexBytes, m_IndicesDynamic ? DataBufferGLES30::kBufferUsageDynamicIndex : DataBufferGLES30::kBufferUsageStaticIndex);
    m_IndexBuffer->RecreateWithData(indexBytes, m_IndexCopy.empty() ? nullptr : m_IndexCopy.data());
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamBuffers& stream = m_StreamBuffers[s];
        for (DataBufferGLES30*& buffer : stream.buffers)
        {
            if (buffer == nullptr)
                continue;
            buffer->Disown();
            delete buffer;
            buffer = nullptr;
        }
        // The ring starts again with one buffer in slot 0; MapVertexStream and
        // GetSkinningTargetVBO fill the other slots when they need them.
        stream.currentBuffer = 0;
        const int size = m_VertexCount * stream.stride;
        if (size > 0)
        {
            stream.buffers[0] = pool.AcquireBuffer(size, static_cast<DataBufferGLES30::BufferUsage>(StreamUsage(s)));
            stream.buffers[0]->RecreateWithData(size, stream.cpuCopy);
        }
    }
}

// Counts the index buffer and every ring slot, so a stream that has rotated through three buffers
// counts three times. The CPU copies are not included.
int GLES3VBO::GetRuntimeMemorySize() const
{
    int total = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (const StreamBuffers& stream : m_StreamBuffers)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer != nullptr)
                total += buffer->GetSize();
    return total;
}

// Picks the buffer of stream 0 that skinning writes into and returns its GL name. It also becomes
// the current slot, so later draws read the skinned vertices. Swapping or rotating buffers does
// not carry over old contents, so the whole stream must be written.
GLuint GLES3VBO::GetSkinningTargetVBO()
{
    StreamBuffers& stream = m_StreamBuffers[0];
    const int size = stream.stride * m_VertexCount;
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    // Takes the slot by reference and replaces it in place. Storage is set up at once because
    // transform feedback writes into existing storage and cannot allocate it.
    const auto makeTarget = [&](DataBufferGLES30*& slot) {
        if (slot != nullptr)
            slot->Release();
        slot = pool.AcquireBuffer(size, DataBufferGLES30::kBufferUsageStreamOutput);
        slot->EnsureStorage(size);
    };
    DataBufferGLES30*& current = stream.buffers[stream.currentBuffer];
    // The first skinning of a mesh finds an ordinary vertex buffer here and swaps it for a
    // stream-output one.
    if (current == nullptr || current->GetUsage() != DataBufferGLES30::kBufferUsageStreamOutput)
        makeTarget(current);
    if (BufferUpdateCausesStallGLES30(stream.buffers[stream.currentBuffer]))
    {
        stream.currentBuffer = (stream.currentBuffer + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.currentBuffer];
        if (next == nullptr || next->GetUsage() != DataBufferGLES30::kBufferUsageStreamOutput)
            makeTarget(next);
    }
    DataBufferGLES30* chosen = stream.buffers[stream.currentBuffer];
    chosen->RecordUpdate();
    return chosen->GetBuffer();
}

// --- streamed geometry ---

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    Cleanup();
    // Released separately because Cleanup, which runs for every new chunk, keeps the quad indices
    // for reuse.
    if (m_QuadIndexBuffer != nullptr)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
}

void DynamicGLES3VBO::Cleanup()
{
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->Release();
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_VertexBuffer = m_IndexBuffer = nullptr;
    m_RenderMode = kDrawIndexedTriangles;
    m_ChannelMask = 0;
    m_Stride = 0;
    m_VertexCount = m_IndexCount = 0;
    // clear() keeps the vectors' capacity, so later chunks of similar size need no new allocation.
    m_VertexMemory.clear();
    m_IndexMemory.clear();
}

// Begins a chunk and hands out memory for up to maxVertices and maxIndices. The caller fills it,
// then calls ReleaseChunk with the counts used, then DrawChunk. Channels are interleaved in
// channel order, each with its default format.
bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    // Has to come before Cleanup, which drops the previous chunk's buffers and memory.
    FlushDeferredDraws();
    Cleanup();
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += static_cast<uint32_t>(VBO::GetDefaultChannelByteSize(channel));
    // With a stride of 24, 100 vertices take 2400 bytes, rounded up to 2432. ReleaseChunk relies
    // on this rounding when it flushes.
    const uint32_t vertexBytes = RoundUp64(stride * maxVertices);
    const uint32_t indexBytes = RoundUp64(maxIndices * 2);
    const bool mapped = MappedDynamicBuffers();
    const bool wholeUploads = gGraphicsCaps.gles.respecifyBuffersOnUpload;
    // Explicit flushing means that only the range ReleaseChunk flushes is sure to reach the
    // buffer, so unused reserved space need not be transferred.
    const GLbitfield access =
        GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT;
    BufferManagerGLES30& pool = GetBufferManagerGLES30();

    // Vertices and indices choose separately between a mapped buffer and client memory. Cleanup
    // has nulled both buffer pointers, so a non-null one later tells ReleaseChunk that the data
    // was mapped.
    if (mapped && (vertexBytes >= kClientMemoryLimit || wholeUploads))
    {
        m_VertexBuffer = pool.AcquireBuffer(static_cast<int>(vertexBytes), DataBufferGLES30::kBufferUsageDynamic);
        *outVertices = m_VertexBuffer->Map(0, static_cast<int>(vertexBytes), access);
    }
    else
    {
        if (m_VertexMemory.size() < vertexBytes)
            m_VertexMemory.resize(vertexBytes);
        *outVertices = m_VertexMemory.data();
    }
    // Kept in a local so that a failed index mapping is noticed even when the caller passed no
    // outIndices.
    void* indices;
    if (mapped && (indexBytes >= kClientMemoryLimit || wholeUploads))
    {
        m_IndexBuffer = pool.AcquireBuffer(static_cast<int>(indexBytes), DataBufferGLES30::kBufferUsageDynamicIndex);
        indices = m_IndexBuffer->Map(0, static_cast<int>(indexBytes), access);
    }
    else
    {
        if (m_IndexMemory.size() * 2 < indexBytes)
            m_IndexMemory.resize(indexBytes / 2);
        indices = m_IndexMemory.data();
    }
    if (outIndices != nullptr)
        *outIndices = indices;
    m_RenderMode = mode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    // Only a failed mapping fails the chunk.
    return !(m_VertexBuffer != nullptr && *outVertices == nullptr) && !(m_IndexBuffer != nullptr && indices == nullptr);
}

// Ends the writing that GetChunk began. The counts must not exceed the reserved maximums, since
// flushing and uploading trust them.
void DynamicGLES3VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    const int vertexBytes = static_cast<int>(m_Stride * actualVertices);
    if (m_VertexBuffer != nullptr)
    {
        // Rounding as in GetChunk keeps the flush inside the mapping: 50 of 100 reserved vertices
        // at stride 24 are 1200 bytes, flushed as 1216 of the 2432 mapped.
        m_VertexBuffer->FlushMappedRange(0, static_cast<int>(RoundUp64(static_cast<uint32_t>(vertexBytes))));
        m_VertexBuffer->Unmap();
    }
    else if (vertexBytes >= kClientMemoryLimit)
    {
        m_VertexBuffer = pool.AcquireBuffer(vertexBytes, DataBufferGLES30::kBufferUsageDynamic);
        m_VertexBuffer->Upload(0, vertexBytes, m_VertexMemory.data());
    }
    const int indexBytes = static_cast<int>(actualIndices * 2);
    if (m_IndexBuffer != nullptr)
    {
        m_IndexBuffer->FlushMappedRange(0, static_cast<int>(RoundUp64(static_cast<uint32_t>(indexBytes))));
        m_IndexBuffer->Unmap();
    }
    else if (indexBytes >= kClientMemoryLimit)
    {
        m_IndexBuffer = pool.AcquireBuffer(indexBytes, DataBufferGLES30::kBufferUsageDynamicIndex);
        m_IndexBuffer->Upload(0, indexBytes, m_IndexMemory.data());
    }
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
}

void DynamicGLES3VBO::ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const
{
    VertexArrayInfoGLES30 perChannel;
    const GLuint buffer = m_VertexBuffer != nullptr ? m_VertexBuffer->GetBuffer() : 0;
    // Offsets start at 0 inside a GL buffer. In client memory they start at the vector's address,
    // so the vector must not change before the draw.
    const uintptr_t base = m_VertexBuffer != nullptr ? 0 : reinterpret_cast<uintptr_t>(m_VertexMemory.data());
    uintptr_t position = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_ChannelMask & (1u << c)))
            continue;
        perChannel.Set(c, buffer, reinterpret_cast<const void*>(base + position), VBO::GetDefaultChannelFormat(c),
                       VBO::GetDefaultChannelDimension(c), static_cast<int>(m_Stride));
        // Adds up the same sizes in the same order as the stride loop in GetChunk; the two must
        // agree or attributes would read each other's bytes.
        position += static_cast<uintptr_t>(VBO::GetDefaultChannelByteSize(c));
    }
    FillFromChannels(info, channels, perChannel, m_ChannelMask);
}

// Returns indices that draw consecutive groups of four vertices as two triangles each. For 40
// vertices that is 10 quads, 60 indices and 120 bytes; one to three leftover vertices are ignored.
DataBufferGLES30* DynamicGLES3VBO::GetQuadArrayIndexBuffer(uint32_t vertices)
{
    const int quads = static_cast<int>(vertices / 4);
    const int bytes = quads * 12;
    // A larger buffer also serves fewer quads, because the draw uses only the first part of it.
    if (m_QuadIndexBuffer != nullptr && m_QuadIndexBuffer->HasStorage() && m_QuadIndexBuffer->GetSize() >= bytes)
        return m_QuadIndexBuffer;
    std::vector<uint16_t> indices(static_cast<size_t>(quads) * 6);
    FillQuadArrayIndices(indices.data(), quads);
    if (m_QuadIndexBuffer == nullptr || BufferUpdateCausesStallGLES30(m_QuadIndexBuffer))
    {
        if (m_QuadIndexBuffer != nullptr)
            m_QuadIndexBuffer->Release();
        m_QuadIndexBuffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferUsageStaticIndex);
    }
    m_QuadIndexBuffer->RecreateWithData(bytes, indices.data());
    return m_QuadIndexBuffer;
}

// Draws the chunk that ReleaseChunk finished. The chunk stays in place afterwards, so it can be
// drawn again with other channel wiring until the next GetChunk.
void DynamicGLES3VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_VertexCount == 0)
        return;
    VertexArrayInfoGLES30 info;
    ComputeVertexInputState(info, channels);
    gles::SetDrawCallTopology(*g_DeviceStateGLES, GetTopology(m_RenderMode));
    VBOContainsColorGLES30((m_ChannelMask & (1u << kShaderChannelColor)) != 0);
    GfxDevice& device = VBODevice30();
    device.BeforeDrawCall(false);
    SetupDefaultVertexArrayStateGLES30(info);

    // Quads use the shared generated indices and ignore any the caller wrote.
    DataBufferGLES30* indexBuffer = m_RenderMode == kDrawQuads ? GetQuadArrayIndexBuffer(m_VertexCount) : m_IndexBuffer;
    const void* indices = nullptr;
    if (indexBuffer != nullptr)
        BindBufferIfChangedGLES30(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetBuffer());
    else
    {
        // Binding 0 makes GL read indices as a client memory address; with a buffer still bound it
        // would be taken as an offset. In the other branch indices stays null, meaning offset 0.
        BindBufferIfChangedGLES30(GL_ELEMENT_ARRAY_BUFFER, 0);
        indices = m_IndexMemory.empty() ? nullptr : m_IndexMemory.data();
    }
    switch (m_RenderMode)
    {
    case kDrawTriangleStrip: gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_VertexCount)); break;
    case kDrawQuads:
        // The division comes first to drop an incomplete quad: 10 vertices give 2 quads and 12
        // indices.
        gGL.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_VertexCount / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        break;
    case kDrawIndexedTriangleStrip:
        gGL.glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(m_IndexCount), GL_UNSIGNED_SHORT, indices);
        break;
    case kDrawIndexedLines:
        gGL.glDrawElements(GL_LINES, static_cast<GLsizei>(m_IndexCount), GL_UNSIGNED_SHORT, indices);
        break;
    case kDrawIndexedPoints:
        gGL.glDrawElements(GL_POINTS, static_cast<GLsizei>(m_IndexCount), GL_UNSIGNED_SHORT, indices);
        break;
    default: gGL.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_IndexCount), GL_UNSIGNED_SHORT, indices); break;
    }
    if (m_VertexBuffer != nullptr)
        m_VertexBuffer->RecordRender();
    if (indexBuffer != nullptr)
        indexBuffer->RecordRender();
    const int primitives = GetPrimitiveCount(m_RenderMode, m_VertexCount, m_IndexCount);
    device.GetFrameStats().AddDrawCall(primitives, static_cast<int>(m_VertexCount));
}

// Drops everything and restores nothing. The vertex count becomes 0, so DrawChunk does nothing
// until a new chunk has been filled, and the quad indices are rebuilt when next needed.
void DynamicGLES3VBO::Recreate()
{
    Cleanup();
    if (m_QuadIndexBuffer != nullptr)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
}
