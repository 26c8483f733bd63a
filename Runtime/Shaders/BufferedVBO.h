// BufferedVBO: a vertex buffer that keeps an in-memory copy of its vertex
// data (the streams packed one after another, each starting on a 16-byte
// boundary), from which mapped streams are served and graphics buffers are
// filled.
#pragma once

#include "Runtime/Shaders/VBO.h"

class BufferedVBO : public VBO
{
public:
    BufferedVBO() = default;
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    void UnloadSourceVertices() override { UnbufferVertexData(); }
    int GetRuntimeMemorySize() const override { return m_AllocatedSize; }

protected:
    // Copies the channel layout and the streams whose mode wantedByMode
    // selects (bit per StreamMode).
    void BufferVertexData(const VertexBufferData& buffer, unsigned wantedByMode);
    void BufferAllVertexData(const VertexBufferData& buffer) { BufferVertexData(buffer, 7); }
    void BufferAccessibleVertexData(const VertexBufferData& buffer)
    {
        BufferVertexData(buffer, 1u << kStreamModeWritePersist | 1u << kStreamModeDynamic);
    }
    void UnbufferVertexData();

    uint8_t* GetStreamBuffer(unsigned stream) const { return m_VertexData.buffer + m_VertexData.streams[stream].offset; }
    // Null and stride 0 for an absent channel.
    uint8_t* GetChannelDataAndStride(ShaderChannel channel, uint32_t& stride) const;
    void GetChannelDataAndStrides(void* channelData[kShaderChannelCount], uint32_t strides[kShaderChannelCount]) const;
    void GetChannelOffsetsAndStrides(void* offsets[kShaderChannelCount], uint32_t strides[kShaderChannelCount]) const;

    VertexBufferData m_VertexData;
    int m_AllocatedSize = 0;
};
