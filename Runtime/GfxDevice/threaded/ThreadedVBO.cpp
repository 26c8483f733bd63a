// The client's vertex buffers and the commands they write.
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Utilities/LogAssert.h"

using gfxstream::Write;
using gfxstream::WriteBlock;
using gfxstream::WriteCommand;
using gfxstream::WritePointer;

// Turns vertex buffer calls into commands for the worker, or passes them straight to the real
// buffer when the client is not serializing. A shared cell stands for the real buffer in the
// commands, so a buffer can be named before the worker has made it. Sizes, lost flags and stream
// modes are also kept on this side, so asking for them needs no wait. Each command is followed by
// its arguments in a fixed order with no tags, which the reader has to match. Dynamic chunks are
// lent by GetChunk, sent by ReleaseChunk and drawn by DrawChunk, in that order.
ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : m_Client(client), m_Cell(new RealVBOCell)
{
    // A client that is not threaded, or one whose calling thread holds the
    // device now, makes the real buffer at once.
    if (!m_Client.IsThreaded() || !m_Client.IsSerializing())
    {
        m_Cell->vbo = m_Client.GetRealDevice()->CreateVBO();
        // Only an unthreaded client's buffers are its own to ask later: a
        // threaded one's belong to the render thread.
        if (!m_Client.IsThreaded())
            m_NonThreadedVBO = m_Cell->vbo;
        return;
    }
    // From here on the buffer is known to this thread only through the cell. Its vbo pointer is
    // not for this side to follow while commands are being serialized.
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    WriteCommand(stream, kGfxCmd_CreateVBO);
    WritePointer(stream, m_Cell);
    stream.WriteSubmitData();
}

ThreadedVBO::~ThreadedVBO()
{
    // With no serializing going on, the real buffer and its cell can go at once, buffer first
    // because the cell holds its pointer.
    if (m_NonThreadedVBO != nullptr || !m_Client.IsSerializing())
    {
        m_Client.GetRealDevice()->DeleteVBO(m_Cell->vbo);
        delete m_Cell;
    }
    else
    {
        // The worker deletes the real buffer and the cell, after every
        // command before this one that names them.
        WriteCommand(m_Client.GetCommandQueue(), kGfxCmd_DeleteVBO);
        WritePointer(m_Client.GetCommandQueue(), m_Cell);
    }
    // Once the delete command is written the cell belongs to the worker, so this side drops its
    // pointer.
    m_Cell = nullptr;
    m_NonThreadedVBO = nullptr;
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        m_Streams[i] = buffer.streams[i];
    // A missing buffer counts as empty whatever size it claims, and a negative size becomes 0. The
    // size is stored on both paths, for GetRuntimeMemorySize.
    m_VertexBufferSize = buffer.buffer != nullptr ? std::max(buffer.bufferSize, 0) : 0;
    // New contents end the lost state that MarkBuffersLost or ResetDynamicVB set.
    m_VertexBufferLost = false;
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->UpdateVertexData(buffer);
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    // The caller's structure is copied so that its size can be corrected before it travels. A null
    // buffer claiming 4096 bytes is sent with size 0 and no data behind it, so the reader can tell
    // from the header whether bytes follow.
    VertexBufferData header = buffer;
    header.bufferSize = m_VertexBufferSize;
    WriteCommand(stream, kGfxCmd_VBO_UpdateVertexData);
    WritePointer(stream, m_Cell);
    Write(stream, header);
    if (m_VertexBufferSize > 0)
        gfxstream::WriteBufferData(stream, buffer.buffer, static_cast<uint32_t>(m_VertexBufferSize));
    // Streams the render thread writes (skinning) need no copy here; the
    // others are kept so that mapping them needs no round trip.
    if (m_MappedFromRenderThread || buffer.buffer == nullptr)
        UnbufferVertexData();
    else
        BufferAccessibleVertexData(buffer);
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Null indices or a negative count are treated as an empty index buffer.
    const int count = buffer.indices != nullptr ? std::max(buffer.count, 0) : 0;
    // Indices take two bytes each, so 6 of them give 12 bytes, both here and in the data sent
    // below.
    m_IndexBufferSize = count * 2;
    m_IndexBufferLost = false;
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->UpdateIndexData(buffer);
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    WriteCommand(stream, kGfxCmd_VBO_UpdateIndexData);
    WritePointer(stream, m_Cell);
    // The count goes ahead of the data because the reader needs it to know how much follows.
    Write<int32_t>(stream, count);
    Write<uint32_t>(stream, buffer.hasTopologies);
    gfxstream::WriteBufferData(stream, buffer.indices, static_cast<uint32_t>(count * 2));
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                          GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // The client's surfaces learn that their targets are drawn into.
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
    // Has to come before the command is begun: a command and its arguments must lie together in
    // the queue, so nothing else may be written between them.
    m_Client.SyncBuiltinValues();
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    WriteCommand(stream, kGfxCmd_VBO_Draw);
    WritePointer(stream, m_Cell);
    Write(stream, channels);
    // Sent as one block of five 32-bit values. The reader depends on their order, and the topology
    // is widened to fit.
    const uint32_t tail[5] = {firstIndexByte, indexCount, static_cast<uint32_t>(topology), firstVertex, vertexCount};
    WriteBlock(stream, tail, sizeof(tail));
    stream.WriteSubmitData();
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                    GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                    uint32_t drawVertexCount)
{
    m_Client.BeforeDrawCall(false);
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin,
                                              vertexRangeEnd, drawVertexCount);
    // With the count at 0 the copy below takes no bytes from the null pointer. The command itself
    // is still written, so the stream keeps its shape.
    if (indices == nullptr)
        indexCount = 0;
    m_Client.SyncBuiltinValues();
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    WriteCommand(stream, kGfxCmd_VBO_DrawCustomIndexed);
    WritePointer(stream, m_Cell);
    Write(stream, channels);
    const uint32_t tail[5] = {indexCount, static_cast<uint32_t>(topology), vertexRangeBegin, vertexRangeEnd,
                              drawVertexCount};
    WriteBlock(stream, tail, sizeof(tail));
    // The caller's indices are copied into the stream, two bytes each, so 300 of them take 600
    // bytes.
    stream.WriteStreamingData(indices, indexCount * 2, 4, gfxstream::kStreamChunk);
    stream.WriteSubmitData();
}

void ThreadedVBO::Recreate()
{
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->Recreate();
    WriteCommand(m_Client.GetCommandQueue(), kGfxCmd_VBO_Recreate);
    WritePointer(m_Client.GetCommandQueue(), m_Cell);
}

bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // The range test has to come first, as it guards the array index. A stream that is already
    // mapped is refused until it is unmapped.
    if (stream >= kMaxVertexStreams || m_IsStreamMapped[stream])
        return false;
    if (!m_Client.IsSerializing())
    {
        // The flag follows the result, so a failed map can be tried again and leaves nothing to
        // unmap.
        m_IsStreamMapped[stream] = m_Cell->vbo != nullptr && m_Cell->vbo->MapVertexStream(outData, stream);
        return m_IsStreamMapped[stream];
    }
    // The CPU copy, at once: only a stream that is not static and while a
    // copy is kept.
    return BufferedVBO::MapVertexStream(outData, stream);
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    // An unmap without a matching map is dropped here, so it never sends a stream nobody wrote to.
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    m_IsStreamMapped[stream] = false;
    if (!m_Client.IsSerializing())
    {
        if (m_Cell->vbo != nullptr)
            m_Cell->vbo->UnmapVertexStream(stream);
        return;
    }
    BufferedVBO::UnmapVertexStream(stream);
    // The whole stream travels: the real buffer never gets partial writes.
    const uint32_t size = static_cast<uint32_t>(m_VertexData.vertexCount) * m_VertexData.streams[stream].stride;
    ThreadedStreamBuffer& queue = m_Client.GetCommandQueue();
    WriteCommand(queue, kGfxCmd_VBO_UnmapVertexStream);
    WritePointer(queue, m_Cell);
    // Stream number and byte count go ahead of the bytes. The count is vertices times the stream's
    // stride: 100 vertices of 32 bytes send 3200, even if only one vertex was changed.
    const uint32_t tail[2] = {stream, size};
    WriteBlock(queue, tail, sizeof(tail));
    queue.WriteStreamingData(GetStreamBuffer(stream), size, 4, gfxstream::kStreamChunk);
    queue.WriteSubmitData();
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    // Only an unthreaded client's real buffer is asked directly. Otherwise the answer is this
    // side's flag, which stays set until UpdateVertexData clears it.
    return m_NonThreadedVBO != nullptr ? m_NonThreadedVBO->IsVertexBufferLost() : m_VertexBufferLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    return m_NonThreadedVBO != nullptr ? m_NonThreadedVBO->IsIndexBufferLost() : m_IndexBufferLost;
}

int ThreadedVBO::GetRuntimeMemorySize() const
{
    // A worker-owned buffer is not read from this thread: what was sent.
    return m_NonThreadedVBO != nullptr ? m_NonThreadedVBO->GetRuntimeMemorySize()
                                       : m_VertexBufferSize + m_IndexBufferSize;
}

// Sets only this side's flags; with an unthreaded client the real buffer answers instead and these
// are not looked at.
void ThreadedVBO::MarkBuffersLost()
{
    m_VertexBufferLost = true;
    m_IndexBufferLost = true;
}

void ThreadedVBO::ResetDynamicVB()
{
    // One dynamic stream is enough to mark the vertex buffer lost as a whole, since there is a
    // single flag for all streams. The index flag is left alone.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (GetStreamMode(stream) == kStreamModeDynamic)
            m_VertexBufferLost = true;
}

void ThreadedVBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    // Setting the mode a stream already has costs no command. The range test comes first because
    // the mode is looked up by stream number.
    if (stream >= kMaxVertexStreams || GetStreamMode(stream) == mode)
        return;
    // The base class is told on this thread too, so GetStreamMode gives the new mode at once,
    // before the worker has reached the command.
    VBO::SetVertexStreamMode(stream, mode);
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->SetVertexStreamMode(stream, mode);
    ThreadedStreamBuffer& queue = m_Client.GetCommandQueue();
    WriteCommand(queue, kGfxCmd_VBO_SetVertexStreamMode);
    WritePointer(queue, m_Cell);
    const uint32_t tail[2] = {stream, static_cast<uint32_t>(mode)};
    WriteBlock(queue, tail, sizeof(tail));
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    // Compared with the mode kept on this side, so repeated calls write nothing to the queue.
    if (dynamic == AreIndicesDynamic())
        return;
    VBO::SetIndicesDynamic(dynamic);
    if (!m_Client.IsSerializing())
        return m_Cell->vbo->SetIndicesDynamic(dynamic);
    ThreadedStreamBuffer& queue = m_Client.GetCommandQueue();
    WriteCommand(queue, kGfxCmd_VBO_SetIndicesDynamic);
    WritePointer(queue, m_Cell);
    // Sent as a 32-bit integer and not as a bool, whose size is left to the compiler.
    Write<int32_t>(queue, dynamic ? 1 : 0);
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!m_Client.IsSerializing())
    {
        if (m_Cell->vbo != nullptr)
            m_Cell->vbo->UseAsStreamOutput();
        return;
    }
    WriteCommand(m_Client.GetCommandQueue(), kGfxCmd_VBO_UseAsStreamOutput);
    WritePointer(m_Client.GetCommandQueue(), m_Cell);
}

bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                                  void** outVertices, void** outIndices)
{
    // Draws that are still held back go out first, ahead of anything done with the new chunk.
    FlushDeferredDraws();
    if (!m_Client.IsSerializing())
        return m_Client.GetRealDevice()->GetDynamicVBO().GetChunk(channelMask, maxVertices, maxIndices, mode,
                                                                  outVertices, outIndices);
    // One chunk can be lent at a time, so a second request fails until ReleaseChunk. A chunk needs
    // at least one vertex, but may have no indices.
    if (m_ChunkLent || maxVertices == 0 || maxVertices > kMaxChunkVertices || maxIndices > kMaxChunkIndices)
        return false;
    // The stride is the sum of the default sizes of the channels in the mask. A mask of 5 picks
    // channels 0 and 2; were those 12 and 4 bytes, the stride would be 16.
    m_Stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            m_Stride += static_cast<uint32_t>(VBO::GetDefaultChannelByteSize(channel));
    m_ChannelMask = channelMask;
    m_MaxVertices = maxVertices;
    m_MaxIndices = maxIndices;
    m_Mode = mode;
    // Widened before multiplying so that the product is not cut to 32 bits. Resizing may move the
    // arrays, so pointers from an earlier chunk must not be used after this.
    m_Vertices.resize(static_cast<size_t>(m_Stride) * maxVertices);
    m_Indices.resize(std::max<uint32_t>(maxIndices, 1));
    *outVertices = m_Vertices.data();
    if (outIndices != nullptr)
        *outIndices = maxIndices > 0 ? m_Indices.data() : nullptr;
    // Remembers whether the caller was really given an index array; ReleaseChunk needs it to tell
    // a chunk without indices from one whose indices were never filled.
    m_ChunkHasIndices = outIndices != nullptr && maxIndices > 0;
    m_ChunkLent = true;
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    // The chunk has to be given back in the same mode it was lent in, as the two modes lend memory
    // from different owners.
    if (!m_Client.IsSerializing())
        return m_Client.GetRealDevice()->GetDynamicVBO().ReleaseChunk(actualVertices, actualIndices);
    if (!m_ChunkLent)
        return;
    // Cleared before the tests below, so a chunk given back empty still makes room for the next
    // GetChunk.
    m_ChunkLent = false;
    // Counts past what was lent would read past the chunk.
    actualVertices = std::min(actualVertices, m_MaxVertices);
    // With 100 vertices and 150 indices lent, a release of 120 and 200 is held to 100 and 150.
    actualIndices = std::min(actualIndices, m_MaxIndices);
    // An empty chunk, or one lent for indexed drawing that got none, is
    // neither sent nor drawn.
    m_ChunkReady = actualVertices > 0 && (!m_ChunkHasIndices || actualIndices > 0);
    if (!m_ChunkReady)
        return;
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    WriteCommand(stream, kGfxCmd_DynVBO_ReleaseChunk);
    // The header carries the stride and both counts, from which the size of the data follows: 50
    // vertices of 24 bytes make 1200, and 75 indices make 150. With no indices the second block is
    // left out entirely.
    Write(stream, GfxCmdDynamicChunk{m_ChannelMask, m_Stride, actualVertices, actualIndices, m_Mode});
    stream.WriteStreamingData(m_Vertices.data(), actualVertices * m_Stride, 4, gfxstream::kStreamChunk);
    if (actualIndices > 0)
        stream.WriteStreamingData(m_Indices.data(), actualIndices * 2, 4, gfxstream::kStreamChunk);
    stream.WriteSubmitData();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_Client.IsSerializing())
    {
        m_Client.BeforeDrawCall(false);
        return m_Client.GetRealDevice()->GetDynamicVBO().DrawChunk(channels);
    }
    // Tested before BeforeDrawCall, so an empty chunk does not count as drawing into the targets.
    // The flag is not cleared by drawing, so a chunk can be drawn again until another one is
    // released.
    if (!m_ChunkReady)
        return;
    m_Client.BeforeDrawCall(false);
    m_Client.SyncBuiltinValues();
    ThreadedStreamBuffer& stream = m_Client.GetCommandQueue();
    // Only the channels are sent, as the vertices and indices went ahead with ReleaseChunk.
    WriteCommand(stream, kGfxCmd_DynVBO_DrawChunk);
    Write(stream, channels);
    stream.WriteSubmitData();
}
