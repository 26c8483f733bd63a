// The in-memory vertex copy of buffered vertex buffers.
#include "Runtime/Shaders/BufferedVBO.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
uint32_t RoundUp16(uint32_t value)
{
    return (value + 15u) & ~15u;
}
} // namespace

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

void BufferedVBO::BufferVertexData(const VertexBufferData& buffer, unsigned wantedByMode)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        m_VertexData.channels[channel] = buffer.channels[channel];
    uint32_t size = 0;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        const StreamInfo& source = buffer.streams[stream];
        StreamInfo& kept = m_VertexData.streams[stream];
        if ((wantedByMode & (1u << m_StreamModes[stream])) != 0 && source.channelMask != 0)
        {
            kept = source;
            kept.offset = size;
            size = RoundUp16(size + static_cast<uint32_t>(source.stride) * buffer.vertexCount);
        }
        else
            kept = StreamInfo();
    }
    if (static_cast<int>(size) + 16 != m_AllocatedSize)
    {
        UnbufferVertexData();
        m_AllocatedSize = static_cast<int>(size) + 16;
        m_VertexData.buffer = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemVertexData, m_AllocatedSize, 32));
    }
    m_VertexData.bufferSize = static_cast<int>(size);
    m_VertexData.vertexCount = buffer.vertexCount;
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        if (m_VertexData.streams[stream].channelMask == 0)
            continue;
        CopyVertexStream(buffer, GetStreamBuffer(stream), stream);
    }
}

void BufferedVBO::UnbufferVertexData()
{
    VX_FREE(kMemVertexData, m_VertexData.buffer);
    m_VertexData.buffer = nullptr;
    m_AllocatedSize = 0;
}

bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (m_StreamModes[stream] == kStreamModeNoAccess || m_VertexData.buffer == nullptr)
        return false;
    outData.buffer = GetStreamBuffer(stream);
    outData.channelMask = m_VertexData.streams[stream].channelMask;
    outData.stride = m_VertexData.streams[stream].stride;
    outData.vertexCount = m_VertexData.vertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    m_IsStreamMapped[stream] = false;
}

uint8_t* BufferedVBO::GetChannelDataAndStride(ShaderChannel channel, uint32_t& stride) const
{
    const ChannelInfo& info = m_VertexData.channels[channel];
    if (!info.IsValid() || m_VertexData.buffer == nullptr)
    {
        stride = 0;
        return nullptr;
    }
    const StreamInfo& streamInfo = m_VertexData.streams[info.stream];
    stride = streamInfo.stride;
    return m_VertexData.buffer + streamInfo.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void* channelData[kShaderChannelCount],
                                           uint32_t strides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        channelData[channel] = GetChannelDataAndStride(static_cast<ShaderChannel>(channel), strides[channel]);
}

void BufferedVBO::GetChannelOffsetsAndStrides(void* offsets[kShaderChannelCount],
                                              uint32_t strides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_VertexData.channels[channel];
        const StreamInfo& streamInfo = m_VertexData.streams[info.stream];
        offsets[channel] = reinterpret_cast<void*>(static_cast<uintptr_t>(info.offset + streamInfo.offset));
        strides[channel] = streamInfo.stride;
    }
}
