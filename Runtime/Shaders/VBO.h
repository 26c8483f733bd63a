// Vertex buffers as the device draws them: the vertex and index data a mesh
// hands over, the abstract vertex buffer object (VBO) every device makes,
// and the device's one streamed buffer for per-frame geometry
// (DynamicVBO). Every VBO a device makes is linked into the device's list
// so that all of them can be recreated after a context loss.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,  // four bytes read as one component
    kChannelFormatByte = 3,
};

enum
{
    kMaxVertexStreams = 4
};

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;  // 0: the channel is absent
    bool IsValid() const { return dimension != 0; }
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;
    uint16_t frequency = 0;
};

// Vertex data as the mesh side keeps it.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    int bufferSize = 0;
    int vertexCount = 0;
};

struct IndexBufferData
{
    void* indices = nullptr;  // 16-bit indices
    int count = 0;
    uint32_t hasTopologies = 0;
};

// One vertex of a sprite: position and texture coordinates (20 bytes).
struct SpriteVertex
{
    float pos[3];
    float uv[2];
};

// What mapping one stream gives.
struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

// Link of a buffer in its device's circular list; the device holds the
// head.
struct VBOListNode
{
    VBOListNode* prev = nullptr;
    VBOListNode* next = nullptr;

    bool IsLinked() const { return next != nullptr; }
    // Makes this node an empty list head.
    void MakeHead() { prev = next = this; }
    void InsertBefore(VBOListNode& node)
    {
        Unlink();
        prev = node.prev;
        next = &node;
        node.prev->next = this;
        node.prev = this;
    }
    void Unlink()
    {
        if (!IsLinked())
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

class VBO : public VBOListNode
{
public:
    enum StreamMode
    {
        kStreamModeNoAccess = 0,  // the in-memory copy is dropped after upload
        kStreamModeWritePersist = 1,
        kStreamModeDynamic = 2,   // kept, and the graphics buffers rotate
    };

    VBO();
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    // Draws this buffer's vertices with an index list from memory.
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                   GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                   uint32_t drawVertexCount) = 0;
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetMappedFromRenderThread(bool) {}
    virtual void SetVertexStreamMode(unsigned stream, StreamMode mode) { m_StreamModes[stream] = static_cast<uint8_t>(mode); }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    virtual void MarkBuffersLost() {}
    virtual void UseAsStreamOutput() {}
    // The device's per-frame buffers were reset: a buffer whose dynamic
    // streams lived in them must be filled again.
    virtual void ResetDynamicVB() {}

    // A stream with channels has mode.
    bool HasStreamWithMode(StreamMode mode) const;
    StreamMode GetStreamMode(unsigned stream) const { return static_cast<StreamMode>(m_StreamModes[stream]); }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }

    // The default layout of a channel: bytes, format, component count.
    static int GetDefaultChannelByteSize(int channel);
    static int GetDefaultChannelFormat(int channel);
    static int GetDefaultChannelDimension(int channel);

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    uint8_t m_StreamModes[kMaxVertexStreams] = {};
    bool m_IsStreamMapped[kMaxVertexStreams] = {};
    bool m_IndicesDynamic = false;
};

// The streamed buffer for per-frame geometry: each chunk goes GetChunk,
// write, ReleaseChunk, DrawChunk.
class DynamicVBO
{
public:
    enum RenderMode
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,  // no indices
        kDrawQuads = 2,          // no indices; drawn with a prepared quad index list
        kDrawIndexedTriangleStrip = 3,
        kDrawIndexedLines = 4,
        kDrawIndexedPoints = 5,
        kDrawIndexedQuads = 6,  // indices of triangles built from quads
    };

    DynamicVBO() = default;
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Room for maxVertices vertices of the channels in channelMask (default
    // layout) and maxIndices 16-bit indices; false when none can be had.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

    // The topology a chunk of mode draws with, and how many primitives a
    // chunk of vertices and indices counts in the statistics.
    static GfxPrimitiveType GetTopology(RenderMode mode);
    static int GetPrimitiveCount(RenderMode mode, uint32_t vertices, uint32_t indices);
};

// Writes quadCount quads of the array pattern: quad q of vertices 4q to
// 4q+3 as the triangles (4q+1, 4q+2, 4q) and (4q+2, 4q+3, 4q).
void FillQuadArrayIndices(uint16_t* dst, int quadCount);

// Writes min(dstBytes / 12, quadCount) quads (a, b, c, d) as triangles
// (a, b, c, a, c, d); returns the end of what was written.
uint16_t* FillIndexBufferForQuads(uint16_t* dst, int dstBytes, const uint16_t* quadIndices, int quadCount);

// Copies vertexCount x stride bytes of one stream of the data to dst.
void CopyVertexStream(const VertexBufferData& data, void* dst, unsigned stream);
