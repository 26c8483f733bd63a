// Vertex and index buffers of the Metal device. Mesh buffers keep one
// stand-in buffer per stream; per-frame geometry goes into rings of three
// buffers, and a ring slot (or a mesh buffer) the GPU may still read is
// never written again before the GPU has completed its frame: a fresh
// buffer takes its place.
#pragma once

#include <memory>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/metal/ImmediateModeMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"
#include "Runtime/Shaders/VBO.h"

class GfxDeviceMetal;

namespace metal
{
struct DynamicBuffer
{
    std::shared_ptr<mtlshim::Buffer> buffer;
    size_t capacity = 0;
    size_t writeOffset = 0;
    int frame = -1;
};

std::shared_ptr<mtlshim::Buffer> CreateBuffer(const void* bytes, size_t length);
// The buffer to keep: bytes copied into buffer when its length fits and
// the GPU is done with it, else a new buffer made from them.
std::shared_ptr<mtlshim::Buffer> UpdateBuffer(std::shared_ptr<mtlshim::Buffer> buffer, bool forceNew,
                                              const void* bytes, size_t length, size_t* outLength);
void EnsureDynamicBufferLength(DynamicBuffer& db, size_t length);
// Starts the ring's slot for the frame (its contents dropped when the GPU
// may still read them).
DynamicBuffer& NewFrameSlot(DynamicBuffer ring[3], int frame);
}  // namespace metal

class MetalVBO : public VBO
{
public:
    MetalVBO() = default;
    ~MetalVBO() override = default;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override;

    mtlshim::Buffer* GetStreamBuffer(int stream) const { return m_StreamBuffers[stream].get(); }
    mtlshim::Buffer* GetIndexBuffer() const { return m_IndexBuffer.get(); }

    static void NewFrame(int frame);
    static void CleanupSharedBuffers();
    // Room for indexCount 16-bit indices in the frame's custom index ring;
    // null when the count is beyond what one call may map.
    static uint16_t* MapDynamicIndexBuffer(int indexCount, size_t* outBytes);
    static metal::DynamicBuffer& CurrentCustomIB();

private:
    int BindVertexStreams(GfxDeviceMetal& device, const ChannelAssigns& channels);
    void MarkUsed();

    std::shared_ptr<mtlshim::Buffer> m_StreamBuffers[kMaxVertexStreams];
    int m_StreamFrames[kMaxVertexStreams] = {-1, -1, -1, -1};
    StreamInfo m_StreamDescs[kMaxVertexStreams];
    ChannelInfoMetal m_Channels[kShaderChannelCount] = {};
    uint32_t m_Strides = 0;
    int m_VertexCount = 0;
    std::shared_ptr<mtlshim::Buffer> m_IndexBuffer;
    int m_IndexFrame = -1;
    size_t m_IndexByteSize = 0;
};

class DynamicMetalVBO : public DynamicVBO
{
public:
    DynamicMetalVBO(size_t vertexRingSize, size_t indexRingSize);

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void DrawImmediateChunk(int primitive, int texCoordCount, const ChannelAssigns& channels, int vertexCount,
                            const ImmediateVertexMetal* vertices);
    void NewFrame(int frame);

private:
    void InitializeQuadsIB();

    metal::DynamicBuffer m_VertexRing[3];
    metal::DynamicBuffer m_IndexRing[3];
    metal::DynamicBuffer* m_Vertices = nullptr;
    metal::DynamicBuffer* m_Indices = nullptr;
    size_t m_VertexOffset = 0;
    size_t m_IndexOffset = 0;
    int m_Stride = 0;
    uint32_t m_ChannelMask = 0;
    RenderMode m_Mode = kDrawIndexedTriangles;
    uint32_t m_ChunkVertices = 0;
    uint32_t m_ChunkIndices = 0;
    bool m_Locked = false;
    std::shared_ptr<mtlshim::Buffer> m_QuadsIB;
};
