// The OpenGL ES 3 device's vertex and index buffers: mesh buffers
// (GLES3VBO), the streamed buffer for per-frame geometry (DynamicGLES3VBO)
// and the vertex input description of one draw (VertexArrayInfoGLES30).
// Every GL buffer comes from the pool of DataBuffersGLES30; a stream that
// would make the CPU wait for the GPU rotates among three pooled buffers.
#pragma once

#include "Runtime/GfxDevice/opengles30/BufferBindingsGLES30.h"

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Shaders/VBO.h"

class DataBufferGLES30;

enum
{
    kVertexAttributeCountGLES30 = 11
};

// The vertex input of one draw: per attribute its buffer (0 for client
// memory), address or offset, channel format, component count and stride.
struct VertexArrayInfoGLES30
{
    uint32_t enabledMask = 0;
    GLuint buffers[kVertexAttributeCountGLES30] = {};
    const void* pointers[kVertexAttributeCountGLES30] = {};
    uint8_t formats[kVertexAttributeCountGLES30] = {};
    uint8_t dimensions[kVertexAttributeCountGLES30] = {};
    uint16_t strides[kVertexAttributeCountGLES30] = {};

    void Set(int attribute, GLuint buffer, const void* pointer, int format, int dimension, int stride);
};

// Applies a description to the default vertex array: enables are diffed
// against the last applied mask, GL_ARRAY_BUFFER rebound only when the
// next attribute's buffer differs.
void SetupDefaultVertexArrayStateGLES30(const VertexArrayInfoGLES30& info);
void InvalidateVertexInputCacheGLES30();
// The device's record of GL's buffer bindings: BufferBindingsGLES30.h.
// The GL type of a vertex channel format (0 and the invalid-type error for
// an unknown one).
GLenum GetVertexTypeGLES30(int format);

class GLES3VBO : public VBO
{
public:
    GLES3VBO();
    ~GLES3VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    bool IsUsingSourceVertices() const override { return false; }
    bool IsUsingSourceIndices() const override { return true; }
    int GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override {}

    // The GL buffer transform-feedback skinning writes stream 0 into (a
    // stream-output buffer of the pool that the GPU is not reading).
    GLuint GetSkinningTargetVBO();

    // The pooled buffer in use for a stream (null when none).
    DataBufferGLES30* GetCurrentStreamBuffer(unsigned stream) const;
    int GetCurrentStreamSlot(unsigned stream) const { return m_StreamBuffers[stream].currentBuffer; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }

    // Fills the vertex input of a draw from the channel wiring.
    void ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const;

private:
    struct StreamBuffers
    {
        uint32_t channelMask = 0;
        int stride = 0;
        int currentBuffer = 0;
        DataBufferGLES30* buffers[3] = {};
        uint8_t* cpuCopy = nullptr;
    };

    void Cleanup();
    // Gives every stream buffer back to the pool and frees the copies.
    void ReleaseStreams();
    int StreamUsage(unsigned stream) const;
    void Draw(const ChannelAssigns& channels, DataBufferGLES30* indexBuffer, GfxPrimitiveType topology,
              uint32_t drawIndexCount, uint32_t countedIndices, uintptr_t indexOffset, uint32_t vertexCount);

    StreamBuffers m_StreamBuffers[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    int m_VertexCount = 0;
    std::vector<uint16_t> m_IndexCopy;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    DynamicGLES3VBO() = default;
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    // Gives the chunk's pooled buffers back and forgets the chunk.
    void Cleanup();
    DataBufferGLES30* GetVertexBuffer() const { return m_VertexBuffer; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
    DataBufferGLES30* GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

    void ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const;

private:
    DataBufferGLES30* GetQuadArrayIndexBuffer(uint32_t vertices);

    std::vector<uint8_t> m_VertexMemory;
    std::vector<uint16_t> m_IndexMemory;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    RenderMode m_RenderMode = kDrawIndexedTriangles;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
};
