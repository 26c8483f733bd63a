// Vertex and index buffers of the Metal device (see VBOMetal.h).
#include "Runtime/GfxDevice/metal/VBOMetal.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One slot per frame, used in turn and shared by all MetalVBO objects. The pointer below always
// points into this array, so it is never null, though the slot's buffer may be.
metal::DynamicBuffer s_MetalCustomIB[3];
metal::DynamicBuffer* s_MetalCurFrameCustomIB = &s_MetalCustomIB[0];

size_t RoundUp64Metal(size_t bytes)
{
    // Adding 63 and clearing the low six bits rounds up: 1 gives 64, 64 stays 64 and 65 gives 128.
    // Ring offsets that move only by such steps stay multiples of 64.
    return (bytes + 63) & ~size_t{63};
}

// The GPU may still read what a frame later than the safe one bound.
bool InFlightMetal(int frame)
{
    // A frame of -1 marks a buffer no draw has used since it was written. With a safe frame of 10,
    // a buffer last used in frame 11 is in flight and one used in frame 10 is free.
    return frame >= 0 && frame > metal::buffer::g_SafeFrame.load(std::memory_order_acquire);
}

const int kMetalIndexTypeUInt16 = 0;
}  // namespace

namespace metal
{
std::shared_ptr<mtlshim::Buffer> CreateBuffer(const void* bytes, size_t length)
{
    // Without a device the result is null, so callers have to test it before they use the
    // contents.
    if (!g_Device)
        return nullptr;
    return bytes != nullptr ? g_Device->newBufferWithBytes(bytes, length) : g_Device->newBufferWithLength(length);
}

// The caller must store the result, which may be another buffer than the one passed in. Contents
// are overwritten in place only when the length matches exactly and forceNew is false; forceNew is
// how callers protect data the GPU may still read. Null bytes with a matching length leave the
// buffer as it is.
std::shared_ptr<mtlshim::Buffer> UpdateBuffer(std::shared_ptr<mtlshim::Buffer> buffer, bool forceNew,
                                              const void* bytes, size_t length, size_t* outLength)
{
    if (!buffer || forceNew || buffer->length() != length)
        buffer = CreateBuffer(bytes, length);
    else if (bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    if (outLength != nullptr)
        *outLength = buffer ? buffer->length() : 0;
    return buffer;
}

// Makes room for length bytes at the write offset but does not reserve them; the caller moves the
// offset on once the space is used. With 256 bytes of capacity, an offset of 192 and 100 bytes
// wanted, the need is 320, so a new buffer of 320 bytes is made and the offset returns to 0.
// Callers must therefore read the buffer and the offset after this call. Earlier contents are not
// copied over.
void EnsureDynamicBufferLength(DynamicBuffer& db, size_t length)
{
    const size_t need = RoundUp64Metal(db.writeOffset + length);
    // The buffer is tested too, because the capacity is set below even when no buffer could be
    // made.
    if (db.capacity >= need && db.buffer)
        return;
    db.buffer = CreateBuffer(nullptr, need);
    db.capacity = need;
    db.writeOffset = 0;
}

DynamicBuffer& NewFrameSlot(DynamicBuffer ring[3], int frame)
{
    // The added 3 keeps the index in range for a negative frame: -1 gives slot 2.
    DynamicBuffer& slot = ring[((frame % 3) + 3) % 3];
    // A capacity of 0 makes EnsureDynamicBufferLength replace the buffer as soon as bytes are
    // asked for, so data the GPU may still read is not overwritten. A slot whose frame is finished
    // keeps its buffer and is filled again from the start.
    if (InFlightMetal(slot.frame))
        slot.capacity = 0;
    slot.frame = frame;
    slot.writeOffset = 0;
    return slot;
}

// The results are Metal's own primitive numbers: 0 points, 1 lines, 2 line strip, 3 triangles, 4
// triangle strip. Metal has no quads; they fall to 3, which fits once DrawVBO has turned their
// indices into triangles.
int PrimitiveTypeMetal(int primitive)
{
    switch (primitive)
    {
    case kPrimitiveTriangleStrip: return 4;
    case kPrimitiveLines: return 1;
    case kPrimitiveLineStrip: return 2;
    case kPrimitivePoints: return 0;
    default: return 3;
    }
}
}  // namespace metal

// ---- MetalVBO ----------------------------------------------------------------

void MetalVBO::NewFrame(int frame)
{
    s_MetalCurFrameCustomIB = &metal::NewFrameSlot(s_MetalCustomIB, frame);
}

void MetalVBO::CleanupSharedBuffers()
{
    // Assigning an empty record drops the buffer and also resets the capacity, offset and frame,
    // so the next map starts from scratch.
    for (metal::DynamicBuffer& db : s_MetalCustomIB)
        db = metal::DynamicBuffer();
    s_MetalCurFrameCustomIB = &s_MetalCustomIB[0];
}

metal::DynamicBuffer& MetalVBO::CurrentCustomIB()
{
    return *s_MetalCurFrameCustomIB;
}

// Returns the free space at the ring's write offset without moving the offset. The draw functions
// move it after the draw is encoded, so a draw given up halfway leaves the space to the next
// caller. Two maps in a row without that step return the same memory.
uint16_t* MetalVBO::MapDynamicIndexBuffer(int indexCount, size_t* outBytes)
{
    // One call maps at most 64000 indices; more would write past the space.
    if (indexCount < 0 || indexCount > 64000)
        return nullptr;
    const size_t bytes = static_cast<size_t>(indexCount) * 2;
    metal::DynamicBuffer& slot = *s_MetalCurFrameCustomIB;
    if (!slot.buffer)
    {
        // The smallest buffer is 131072 bytes, enough for the 128000 that the largest permitted
        // call needs, and small draws can share it.
        slot.buffer = metal::CreateBuffer(nullptr, std::max<size_t>(bytes, 131072));
        slot.capacity = slot.buffer ? slot.buffer->length() : 0;
        slot.writeOffset = 0;
    }
    // This may put another buffer in the slot and reset its offset, so the pointer is computed
    // only afterwards.
    metal::EnsureDynamicBufferLength(slot, bytes);
    if (!slot.buffer)
        return nullptr;
    *outBytes = bytes;
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(slot.buffer->contents()) + slot.writeOffset);
}

void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    m_Strides = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_StreamDescs[s] = data.streams[s];
        // The arithmetic is done in size_t so that a large mesh cannot overflow an int, and a
        // negative vertex count is taken as zero. A stream that is empty or reaches past the end
        // of the source data loses its buffer, and the draws then leave it unbound.
        const size_t size = static_cast<size_t>(std::max(data.vertexCount, 0)) * data.streams[s].stride;
        if (size > 0 && data.buffer != nullptr &&
            static_cast<size_t>(data.streams[s].offset) + size <= static_cast<size_t>(std::max(data.bufferSize, 0)))
        {
            // A buffer still in flight is replaced; one the GPU has finished with is overwritten
            // if its size is unchanged.
            m_StreamBuffers[s] = metal::UpdateBuffer(m_StreamBuffers[s], InFlightMetal(m_StreamFrames[s]),
                                                     data.buffer + data.streams[s].offset, size, nullptr);
            m_StreamFrames[s] = -1;
            // Strides are packed one byte per stream, and this value is part of what selects the
            // vertex declaration. Stride 32 in stream 0 and 12 in stream 1 give 0x0C20, and a
            // dropped stream leaves its byte at 0.
            m_Strides |= static_cast<uint32_t>(data.streams[s].stride) << (8 * s);
        }
        else
            m_StreamBuffers[s].reset();
    }
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        m_Channels[c].stream = data.channels[c].stream;
        m_Channels[c].offset = data.channels[c].offset;
        m_Channels[c].format = data.channels[c].format;
        m_Channels[c].dimension = data.channels[c].dimension;
    }
    m_VertexCount = data.vertexCount;
}

void MetalVBO::UpdateIndexData(const IndexBufferData& data)
{
    if (data.indices != nullptr && data.count > 0)
    {
        // The count is in 16-bit indices, hence the factor of 2. As with the vertices, a buffer in
        // flight is replaced and not written over.
        m_IndexBuffer = metal::UpdateBuffer(m_IndexBuffer, InFlightMetal(m_IndexFrame), data.indices,
                                            static_cast<size_t>(data.count) * 2, &m_IndexByteSize);
        m_IndexFrame = -1;
    }
    else
        m_IndexBuffer.reset();
}

bool MetalVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_StreamBuffers[stream])
    {
        printf_console("metal: attempt to map null vertex buffer\n");
        return false;
    }
    // Written in place: a buffer the GPU may still read is replaced first.
    if (InFlightMetal(m_StreamFrames[stream]))
    {
        // The new buffer starts as a copy, so vertices the caller does not rewrite keep their
        // values.
        std::shared_ptr<mtlshim::Buffer> fresh = metal::CreateBuffer(m_StreamBuffers[stream]->contents(),
                                                                     m_StreamBuffers[stream]->length());
        m_StreamBuffers[stream] = fresh;
        // The new buffer has not been drawn from, so mapping it again before the next draw writes
        // in place.
        m_StreamFrames[stream] = -1;
    }
    out.buffer = static_cast<uint8_t*>(m_StreamBuffers[stream]->contents());
    out.channelMask = m_StreamDescs[stream].channelMask;
    out.stride = m_StreamDescs[stream].stride;
    out.vertexCount = m_VertexCount;
    return true;
}

// The size is worked out from the stream descriptions and not from the buffers: 100 vertices with
// strides 24 and 8 plus 600 bytes of indices give 3800.
int MetalVBO::GetRuntimeMemorySize() const
{
    int size = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        size += m_StreamDescs[s].stride * m_VertexCount;
    return size + static_cast<int>(m_IndexByteSize);
}

// Stamps the buffers with the current frame, which InFlightMetal checks at the next update or map.
// A draw that skipped this would let that update overwrite data the GPU is still reading.
void MetalVBO::MarkUsed()
{
    const int frame = metal::buffer::g_CurFrame;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamBuffers[s])
            m_StreamFrames[s] = frame;
    if (m_IndexBuffer)
        m_IndexFrame = frame;
}

// Binds the streams that have a buffer, picks the declaration for this layout and sets up the
// pipeline with it. The result is that of SetupMetalPipeline, and the draw functions go on only
// when it is 1. The declaration can also depend on the device's texgen masks, so it is looked up
// for each draw.
int MetalVBO::BindVertexStreams(GfxDeviceMetal& device, const ChannelAssigns& channels)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamBuffers[s])
            device.SetupVertexStream(m_StreamBuffers[s].get(), 0, s);
    const MetalVertexDecl* decl = device.GetVertexDeclarations().GetVertexDecl(
        VertexDeclarationsMetal::SourcesOf(channels), m_Channels, m_Strides, device.GetTexGenPositionMask(),
        device.GetTexGenNormalMask());
    if (decl != nullptr && decl->needsConstantStream)
        device.SetupDummyVertexStream();
    return device.SetupMetalPipeline(decl, channels);
}

void MetalVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    if (m_IndexByteSize == 0)
        return;
    if (!m_StreamBuffers[0] || !m_IndexBuffer)
    {
        printf_console("metal: VB or IB is null\n");
        return;
    }
    // Indices beyond the buffer (damaged mesh data) are not drawn.
    if (uint64_t{firstIndexByte} + uint64_t{indexCount} * 2 > m_IndexBuffer->length())
        return;
    GfxDeviceMetal* device = GetMetalDevice();
    // The order matters: the device is tested before it is used, and the encoder is asked for only
    // after the pipeline has been set up.
    if (device == nullptr || BindVertexStreams(*device, channels) != 1 || device->GetEncoder() == nullptr)
        return;
    const mtlshim::Buffer* indexBuffer = m_IndexBuffer.get();
    size_t offset = firstIndexByte;
    if (topology == kPrimitiveQuads)
    {
        size_t bytes = 0;
        // Four quad indices become six triangle indices, so 8 indices give 12, and a remainder of
        // fewer than four is dropped. More than 10666 quads would need over 64000 indices; the map
        // then returns null and nothing is drawn.
        uint16_t* dst = MapDynamicIndexBuffer(static_cast<int>(indexCount / 4 * 6), &bytes);
        if (dst == nullptr)
            return;
        const uint16_t* quads =
            reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(m_IndexBuffer->contents()) + firstIndexByte);
        uint16_t* end = FillIndexBufferForQuads(dst, static_cast<int>(bytes), quads, static_cast<int>(indexCount / 4));
        // The size is taken from the end pointer the fill returned, not from the space that was
        // mapped.
        const size_t written = static_cast<size_t>(end - dst) * 2;
        metal::DynamicBuffer& ring = CurrentCustomIB();
        indexBuffer = ring.buffer.get();
        // The draw's offset is saved before the ring moves on. Twelve indices take 24 bytes, and
        // the ring advances by 64.
        offset = ring.writeOffset;
        ring.writeOffset += RoundUp64Metal(written);
        // From here on the count is that of the triangle indices, which both the draw and the
        // statistics use.
        indexCount = static_cast<uint32_t>(written / 2);
    }
    device->GetEncoder()->drawIndexedPrimitives(metal::PrimitiveTypeMetal(topology), static_cast<int>(indexCount),
                                                kMetalIndexTypeUInt16, indexBuffer, offset);
    MarkUsed();
    // Quads were turned into triangles above, so they are counted as triangles.
    device->AddDrawStats(::GetPrimitiveCount(static_cast<int>(indexCount),
                                             topology == kPrimitiveQuads ? kPrimitiveTriangles : topology),
                         static_cast<int>(vertexCount));
}

void MetalVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t drawVertexCount)
{
    if (!m_StreamBuffers[0])
    {
        printf_console("metal: VB is null\n");
        return;
    }
    size_t bytes = 0;
    uint16_t* dst = MapDynamicIndexBuffer(static_cast<int>(indexCount), &bytes);
    if (dst == nullptr || indices == nullptr)
        return;
    // The indices are copied into the frame's ring, so the caller's array need not outlive the
    // call. A count above 64000 has already ended in the null test above.
    std::memcpy(dst, indices, bytes);
    GfxDeviceMetal* device = GetMetalDevice();
    if (device == nullptr || BindVertexStreams(*device, channels) != 1 || device->GetEncoder() == nullptr)
        return;
    metal::DynamicBuffer& ring = CurrentCustomIB();
    device->GetEncoder()->drawIndexedPrimitives(metal::PrimitiveTypeMetal(topology), static_cast<int>(indexCount),
                                                kMetalIndexTypeUInt16, ring.buffer.get(), ring.writeOffset);
    // The space is taken only now; the early returns above leave it free for the next draw.
    ring.writeOffset += RoundUp64Metal(bytes);
    MarkUsed();
    device->AddDrawStats(::GetPrimitiveCount(static_cast<int>(indexCount), topology),
                         static_cast<int>(drawVertexCount));
}

// ---- DynamicMetalVBO ---------------------------------------------------------

DynamicMetalVBO::DynamicMetalVBO(size_t vertexRingSize, size_t indexRingSize)
{
    // All three slots of both rings get their buffers up front. NewFrame then selects the current
    // pair, so the two slot pointers are set before the first chunk is asked for.
    for (int i = 0; i < 3; ++i)
    {
        m_VertexRing[i].buffer = metal::CreateBuffer(nullptr, vertexRingSize);
        m_VertexRing[i].capacity = vertexRingSize;
        m_IndexRing[i].buffer = metal::CreateBuffer(nullptr, indexRingSize);
        m_IndexRing[i].capacity = indexRingSize;
    }
    NewFrame(metal::buffer::g_CurFrame);
}

// Both rings move together. DrawChunk applies the chunk's saved offsets to the slots chosen here,
// so a chunk has to be drawn in the frame in which it was filled.
void DynamicMetalVBO::NewFrame(int frame)
{
    m_Vertices = &metal::NewFrameSlot(m_VertexRing, frame);
    m_Indices = &metal::NewFrameSlot(m_IndexRing, frame);
}

bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    // Deferred draws go out before this call changes the chunk state that DrawChunk reads.
    FlushDeferredDraws();
    // Only one chunk can be open: a second request before ReleaseChunk fails and leaves the first
    // as it is.
    if (m_Locked || outVertices == nullptr)
        return false;
    m_Locked = true;
    m_Mode = mode;
    m_ChannelMask = channelMask;
    m_Stride = 0;
    // The vertex is the chosen channels packed in rising channel order. DrawChunk works out its
    // offsets by the same walk, so the caller has to write the data in that order.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            m_Stride += VBO::GetDefaultChannelByteSize(c);
    // A maximum of 0 vertices still gets room for 8.
    const size_t vertexBytes = static_cast<size_t>(m_Stride) * (maxVertices != 0 ? maxVertices : 8);
    metal::EnsureDynamicBufferLength(*m_Vertices, vertexBytes);
    // The offset is read after the call above, which may have reset it, and kept because
    // ReleaseChunk moves the ring on before DrawChunk runs.
    m_VertexOffset = m_Vertices->writeOffset;
    *outVertices = static_cast<uint8_t*>(m_Vertices->buffer->contents()) + m_VertexOffset;
    // Plain strips are drawn without indices and plain quads use the shared quad buffer, so for
    // both outIndices is left unwritten.
    if (maxIndices != 0 && mode != kDrawTriangleStrip && mode != kDrawQuads && outIndices != nullptr)
    {
        metal::EnsureDynamicBufferLength(*m_Indices, static_cast<size_t>(maxIndices) * 2);
        m_IndexOffset = m_Indices->writeOffset;
        *outIndices = static_cast<uint8_t*>(m_Indices->buffer->contents()) + m_IndexOffset;
    }
    return true;
}

void DynamicMetalVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_Locked = false;
    m_ChunkVertices = actualVertices;
    m_ChunkIndices = actualIndices;
    // An empty chunk clears the channel mask, which makes DrawChunk return at once, and its space
    // is handed out again.
    if (actualVertices > 0 && (actualIndices > 0 || m_Mode == kDrawTriangleStrip || m_Mode == kDrawQuads))
    {
        // The ring advances by what was really used, not by the maximum asked for: 10 vertices of
        // 20 bytes take 256. Modes without indices add 0 to the index ring.
        m_Vertices->writeOffset += RoundUp64Metal(static_cast<size_t>(actualVertices) * m_Stride);
        m_Indices->writeOffset += RoundUp64Metal(static_cast<size_t>(actualIndices) * 2);
    }
    else
        m_ChannelMask = 0;
}

void DynamicMetalVBO::InitializeQuadsIB()
{
    // 16380 quads take 6 indices each, 98280 in all, and reach 65520 vertices, which 16-bit
    // indices can still address. The buffer is built once, at the first quad draw.
    std::vector<uint16_t> indices(98280);
    FillQuadArrayIndices(indices.data(), 16380);
    m_QuadsIB = metal::CreateBuffer(indices.data(), indices.size() * 2);
}

// The mask stays set after a draw, so the same chunk can be drawn again, for example with other
// channel assignments, until the next GetChunk.
void DynamicMetalVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_ChannelMask == 0 || m_Locked)
        return;
    GfxDeviceMetal* device = GetMetalDevice();
    if (device == nullptr)
        return;
    // The chunk's offset goes into the stream binding, so the draws below count their vertices
    // from 0.
    device->SetupVertexStream(m_Vertices->buffer.get(), m_VertexOffset, 0);
    ChannelInfoMetal layout[kShaderChannelCount] = {};
    int offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_ChannelMask & (1u << c))
        {
            // All channels lie interleaved in stream 0. Channels outside the mask keep the zeroed
            // entry.
            layout[c] = {0, static_cast<uint8_t>(offset), static_cast<uint8_t>(VBO::GetDefaultChannelFormat(c)),
                         static_cast<uint8_t>(VBO::GetDefaultChannelDimension(c))};
            offset += VBO::GetDefaultChannelByteSize(c);
        }
    const MetalVertexDecl* decl = device->GetVertexDeclarations().GetVertexDecl(
        VertexDeclarationsMetal::SourcesOf(channels), layout, static_cast<uint32_t>(m_Stride),
        device->GetTexGenPositionMask(), device->GetTexGenNormalMask());
    if (decl != nullptr && decl->needsConstantStream)
        device->SetupDummyVertexStream();
    if (device->SetupMetalPipeline(decl, channels) != 1 || device->GetEncoder() == nullptr)
        return;
    mtlshim::RenderCommandEncoder& encoder = *device->GetEncoder();
    const int vertices = static_cast<int>(m_ChunkVertices);
    const int indices = static_cast<int>(m_ChunkIndices);
    const mtlshim::Buffer* indexBuffer = m_Indices->buffer.get();
    int primitives = 0;
    switch (m_Mode)
    {
    case kDrawTriangleStrip:
        encoder.drawPrimitives(4, 0, vertices);
        // Each vertex after the first two adds a triangle, so 6 vertices make 4.
        primitives = vertices - 2;
        break;
    case kDrawQuads:
        if (!m_QuadsIB)
            InitializeQuadsIB();
        // The cap of 65520 vertices is what the shared index buffer covers. Incomplete quads are
        // dropped: 10 vertices give 2 quads, or 12 indices.
        encoder.drawIndexedPrimitives(3, std::min(vertices, 65520) / 4 * 6, kMetalIndexTypeUInt16, m_QuadsIB.get(), 0);
        // Each quad counts as two triangles, so 4 vertices make 2.
        primitives = vertices / 2;
        break;
    case kDrawIndexedTriangleStrip:
        encoder.drawIndexedPrimitives(4, indices, kMetalIndexTypeUInt16, indexBuffer, m_IndexOffset);
        primitives = indices - 2;
        break;
    case kDrawIndexedLines:
        encoder.drawIndexedPrimitives(1, indices, kMetalIndexTypeUInt16, indexBuffer, m_IndexOffset);
        primitives = indices / 2;
        break;
    case kDrawIndexedPoints:
        encoder.drawIndexedPrimitives(0, indices, kMetalIndexTypeUInt16, indexBuffer, m_IndexOffset);
        primitives = indices;
        break;
    case kDrawIndexedTriangles:
    // Indexed quads are sent unchanged as a triangle list, so the chunk's indices must already
    // describe triangles.
    case kDrawIndexedQuads:
        encoder.drawIndexedPrimitives(3, indices, kMetalIndexTypeUInt16, indexBuffer, m_IndexOffset);
        primitives = indices / 3;
        break;
    default:
        encoder.drawIndexedPrimitives(3, indices, kMetalIndexTypeUInt16, indexBuffer, m_IndexOffset);
        break;
    }
    device->AddDrawStats(primitives, vertices);
}

// Uses the same vertex ring as the chunks but copies, draws and moves the offset in a single call.
// Between GetChunk and ReleaseChunk the offset still points at the open chunk, so a call made
// there would write over its vertices.
void DynamicMetalVBO::DrawImmediateChunk(int primitive, int texCoordCount, const ChannelAssigns& channels,
                                         int vertexCount, const ImmediateVertexMetal* vertices)
{
    GfxDeviceMetal* device = GetMetalDevice();
    if (device == nullptr || vertexCount <= 0 || vertices == nullptr)
        return;
    const size_t bytes = static_cast<size_t>(vertexCount) * sizeof(ImmediateVertexMetal);
    metal::EnsureDynamicBufferLength(*m_Vertices, bytes);
    const size_t offset = m_Vertices->writeOffset;
    std::memcpy(static_cast<uint8_t*>(m_Vertices->buffer->contents()) + offset, vertices, bytes);
    // The space is taken before the pipeline is set up, so a draw that fails below has still used
    // it up.
    m_Vertices->writeOffset += RoundUp64Metal(bytes);
    device->SetupVertexStream(m_Vertices->buffer.get(), offset, 0);
    const MetalVertexDecl* decl = device->GetVertexDeclarations().GetImmediateVertexDecl(
        texCoordCount, channels.GetSourceMap(), device->GetTexGenPositionMask(), device->GetTexGenNormalMask());
    if (decl != nullptr && decl->needsConstantStream)
        device->SetupDummyVertexStream();
    if (device->SetupMetalPipeline(decl, channels) != 1 || device->GetEncoder() == nullptr)
        return;
    mtlshim::RenderCommandEncoder& encoder = *device->GetEncoder();
    int primitives = 0;
    switch (primitive)
    {
    case kPrimitiveTriangles:
        encoder.drawPrimitives(3, 0, vertexCount);
        primitives = vertexCount / 3;
        break;
    case kPrimitiveTriangleStrip:
        encoder.drawPrimitives(4, 0, vertexCount);
        primitives = vertexCount - 2;
        break;
    case kPrimitiveQuads:
        if (!m_QuadsIB)
            InitializeQuadsIB();
        encoder.drawIndexedPrimitives(3, vertexCount / 4 * 6, kMetalIndexTypeUInt16, m_QuadsIB.get(), 0);
        primitives = vertexCount / 2;
        break;
    case kPrimitiveLines:
        encoder.drawPrimitives(1, 0, vertexCount);
        primitives = vertexCount / 2;
        break;
    // A primitive not listed here draws nothing, though its vertices are still added to the
    // statistics.
    default: break;
    }
    device->AddDrawStats(primitives, vertexCount);
}
