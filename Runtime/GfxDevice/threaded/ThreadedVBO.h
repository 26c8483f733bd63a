// The client's vertex buffers: ThreadedVBO stands for a real VBO that the
// worker makes and owns (its address travels in a cell), or that the
// client made itself when it was not threaded; ThreadedDynamicVBO for the
// real device's streamed buffer. A ThreadedVBO keeps a CPU copy of its
// mappable streams, so that a stream is mapped and filled without waiting
// for the render thread and sent whole when it is unmapped; it answers for
// the loss of a worker-owned buffer from flags of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/BufferedVBO.h"

class GfxDeviceClient;
struct RealVBOCell;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    // The real buffer's answer when the client made it; else the flags the
    // uploads clear and a loss or a reset of the dynamic buffers sets.
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetMappedFromRenderThread(bool mapped) override { m_MappedFromRenderThread = mapped; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    void UseAsStreamOutput() override;
    int GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override;
    void ResetDynamicVB() override;

    RealVBOCell* GetCell() const { return m_Cell; }

private:
    GfxDeviceClient& m_Client;
    RealVBOCell* m_Cell;
    // The real buffer when the client was not threaded when it made it.
    VBO* m_NonThreadedVBO = nullptr;
    int m_VertexBufferSize = 0;
    int m_IndexBufferSize = 0;
    bool m_MappedFromRenderThread = false;
    bool m_VertexBufferLost = false;
    bool m_IndexBufferLost = false;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    // Chunks above these are refused, as the real buffers would be.
    static constexpr uint32_t kMaxChunkVertices = 65535;
    static constexpr uint32_t kMaxChunkIndices = 65535 * 3;

private:
    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    RenderMode m_Mode = kDrawIndexedTriangles;
    bool m_ChunkLent = false;
    // Whether the lent chunk had room for indices.
    bool m_ChunkHasIndices = false;
    bool m_ChunkReady = false;
};
