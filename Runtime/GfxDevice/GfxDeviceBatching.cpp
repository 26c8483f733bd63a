// Static batching (meshes sharing one vertex buffer drawn with a merged
// index list) and dynamic batching (small meshes transformed on the CPU into
// the device's streamed buffer).
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Color.h"

namespace
{
const int kStaticBatchIndexCount = 0xC000;

// State of the one static batch that can be open at a time. It lives at file scope, so all
// GfxDevice objects share it, and it carries values from BeginStaticBatching through
// StaticBatchMesh to EndStaticBatching.
struct StaticBatchState
{
    // Allocated on the first BeginStaticBatching and reused by later batches until
    // ReleaseStaticBatchBuffer frees it. Its capacity has to cover the indices added to join
    // strips as well as the meshes' own.
    uint16_t* indices = nullptr;
    ChannelAssigns channels;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t indexCount = 0;
    // Sum of the vertex counts passed in, so two meshes that use the same vertices count them
    // twice. It can therefore differ from the width of the lowest-to-highest range.
    uint32_t vertexTotal = 0;
    int meshCount = 0;
    uint32_t lowestVertex = 0;
    // One past the last vertex used, since it is built from firstVertex + vertexCount.
    uint32_t highestVertex = 0;
    int64_t startTime = 0;
    bool inBatch = false;
} s_Static;

// State of the one open dynamic batch. The output pointers are write cursors into the chunk from
// GetChunk, and they must move in step with the vertex and index counts.
struct DynamicBatchState
{
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Bytes per output vertex, summed from the default sizes of the channels in channelMask. The
    // source meshes' own strides play no part in it.
    uint32_t stride = 0;
    uint8_t* outVertices = nullptr;
    uint16_t* outIndices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int meshCount = 0;
    int64_t startTime = 0;
    bool chunkObtained = false;
} s_Dynamic;

// Topologies without a case of their own, plain triangles among them, use the indexed triangle
// list mode.
DynamicVBO::RenderMode RenderModeForTopology(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return DynamicVBO::kDrawIndexedTriangleStrip;
    case kPrimitiveQuads: return DynamicVBO::kDrawIndexedQuads;
    case kPrimitiveLines: return DynamicVBO::kDrawIndexedLines;
    case kPrimitivePoints: return DynamicVBO::kDrawIndexedPoints;
    default: return DynamicVBO::kDrawIndexedTriangles;
    }
}

// Returns the position just past the written floats, so calls can be chained to pack a vertex with
// no padding.
uint8_t* WriteFloats(uint8_t* dst, const float* values, int count)
{
    std::memcpy(dst, values, sizeof(float) * count);
    return dst + sizeof(float) * count;
}
} // namespace

// Clearing the pointer makes the next BeginStaticBatching allocate again. The batch's indices are
// gone after this, so it must not run between Begin and End.
void ReleaseStaticBatchBuffer()
{
    VX_FREE(kMemBatchedGeometry, s_Static.indices);
    s_Static.indices = nullptr;
}

// Appends one mesh's indices unchanged, because statically batched meshes share a vertex buffer
// and need no rebasing. Strips are joined by repeated indices, which form zero-area triangles. For
// example, strip 0,1,2 is stored as 0,1,2,2; appending 5,6,7,8 then adds 2,5,5,6,7,8 and returns
// 6, the number of entries written including the joins.
uint32_t AppendMeshIndices(uint16_t* dst, uint32_t& count, const uint16_t* src, uint32_t n, bool isStrip)
{
    const uint32_t start = count;
    // The first strip has no predecessor to join to, and an empty one has no src[0] to read.
    if (isStrip && count != 0 && n != 0)
    {
        dst[count] = dst[count - 1];
        dst[count + 1] = src[0];
        count += 2;
    }
    std::memcpy(dst + count, src, sizeof(uint16_t) * n);
    count += n;
    // Padding to an even length makes the next strip start at an even position. Winding alternates
    // along a strip, so an odd start would flip the facing of that strip's triangles.
    if (isStrip && (n & 1) != 0)
    {
        dst[count] = dst[count - 1];
        ++count;
    }
    return count - start;
}

// Copies indices while moving them from the mesh's own vertex range to its place in the batch.
// Returns the number written, which for strips can exceed count by up to three: two joining
// indices and one for padding.
uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t baseVertex, bool isStrip)
{
    const uint16_t* source = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src) + byteOffset);
    // The difference may be negative; 16-bit wraparound still gives the right result. With
    // firstVertex 100 and baseVertex 40 the offset is 65476, and source index 102 becomes 65578,
    // which wraps to 42.
    const uint16_t offset = static_cast<uint16_t>(baseVertex - firstVertex);
    uint16_t* out = dst;
    // A zero baseVertex marks the first mesh of the batch, where dst[-1] would lie before the
    // chunk. For later strips, dst must directly follow the previous mesh's indices, because its
    // last index is read back here.
    if (baseVertex != 0 && isStrip && count != 0)
    {
        out[0] = dst[-1];
        out[1] = static_cast<uint16_t>(source[0] + offset);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = static_cast<uint16_t>(source[i] + offset);
    // Same even-length padding as in AppendMeshIndices, to keep the winding of the following
    // strip.
    if (isStrip && (count & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - dst);
}

// Gathers the requested channels from their separate streams into one tightly packed vertex, in
// channel index order. Positions and directions go through the matrix on the CPU, which is what
// lets meshes with different transforms share one draw.
uint32_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask)
{
    const uint8_t* sources[kShaderChannelCount] = {};
    uint32_t strides[kShaderChannelCount] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.channels[channel];
        // A requested channel that the mesh lacks keeps a null source, which the vertex loop below
        // uses to tell it from a present one.
        if (!(channelMask & (1u << channel)) || !info.IsValid())
            continue;
        const StreamInfo& stream = data.streams[info.stream];
        strides[channel] = stream.stride;
        sources[channel] = data.buffer + stream.offset + firstVertex * stream.stride + info.offset;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (!(channelMask & (1u << channel)))
                continue;
            const int size = VBO::GetDefaultChannelByteSize(channel);
            const uint8_t* source = sources[channel] != nullptr ? sources[channel] + v * strides[channel] : nullptr;
            // Zeros fill the place of a missing channel. Skipping it would shift all later
            // channels and break the fixed stride that the batch relies on.
            if (source == nullptr)
            {
                std::memset(dst, 0, size);
                dst += size;
                continue;
            }
            float values[4];
            std::memcpy(values, source, size);
            if (channel == kShaderChannelVertex)
            {
                const Vector3f p = matrix.MultiplyPoint3(Vector3f(values[0], values[1], values[2]));
                const float out[3] = {p.x, p.y, p.z};
                dst = WriteFloats(dst, out, 3);
            }
            else if (channel == kShaderChannelNormal || channel == kShaderChannelTangent)
            {
                const Vector3f n = matrix.MultiplyVector3(Vector3f(values[0], values[1], values[2]));
                // The fourth component matters only for tangents. It holds the handedness sign, so
                // it is copied without being transformed.
                const float out[4] = {n.x, n.y, n.z, values[3]};
                dst = WriteFloats(dst, out, channel == kShaderChannelNormal ? 3 : 4);
            }
            else
            {
                std::memcpy(dst, source, size);
                dst += size;
            }
        }
    }
    return vertexCount;
}

// Writes sprite vertices in a fixed channel order and rebases their indices. Position is written
// whatever the mask says, so channelMask must include the vertex channel for the bytes written to
// match the batch stride.
void TransformSprite(uint8_t* dstVertices, uint16_t* dstIndices, uint32_t channelMask, const Matrix4x4f& matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     const ColorRGBA32& color, uint32_t baseVertex)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(vertices[v].pos[0], vertices[v].pos[1], vertices[v].pos[2]));
        const float position[3] = {p.x, p.y, p.z};
        dstVertices = WriteFloats(dstVertices, position, 3);
        if (channelMask & (1u << kShaderChannelNormal))
        {
            // Normal and tangent are constants that do not pass through the matrix, so they are
            // the same for each sprite whatever its rotation.
            const float normal[3] = {0.0f, 0.0f, -1.0f};
            dstVertices = WriteFloats(dstVertices, normal, 3);
        }
        if (channelMask & (1u << kShaderChannelColor))
        {
            std::memcpy(dstVertices, &color, sizeof(color));
            dstVertices += sizeof(color);
        }
        if (channelMask & (1u << kShaderChannelTexCoord0))
            dstVertices = WriteFloats(dstVertices, vertices[v].uv, 2);
        // SpriteVertex supplies one UV set here, so the second texture coordinate channel repeats
        // it.
        if (channelMask & (1u << kShaderChannelTexCoord1))
            dstVertices = WriteFloats(dstVertices, vertices[v].uv, 2);
        if (channelMask & (1u << kShaderChannelTangent))
        {
            const float tangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
            dstVertices = WriteFloats(dstVertices, tangent, 4);
        }
    }
    // Sprite indices count from the sprite's own first vertex, so adding baseVertex is enough.
    // With baseVertex 8, index 3 becomes 11.
    for (uint32_t i = 0; i < indexCount; ++i)
        dstIndices[i] = static_cast<uint16_t>(indices[i] + baseVertex);
}

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (s_Static.indices == nullptr)
        s_Static.indices = static_cast<uint16_t*>(
            VX_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchIndexCount * sizeof(uint16_t), 32));
    s_Static.startTime = GetGfxStatsTicks();
    s_Static.channels = channels;
    s_Static.topology = topology;
    s_Static.indexCount = 0;
    s_Static.vertexTotal = 0;
    s_Static.meshCount = 0;
    // Starting at the largest value lets the first mesh's firstVertex win the min in
    // StaticBatchMesh.
    s_Static.lowestVertex = ~0u;
    s_Static.highestVertex = 0;
    s_Static.inBatch = true;
}

// Queues a mesh by copying its indices only; the vertices stay in the shared buffer.
// firstIndexByte is a byte offset, while indexCount counts 16-bit indices.
void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount)
{
    s_Static.vertexTotal += vertexCount;
    s_Static.lowestVertex = std::min(s_Static.lowestVertex, firstVertex);
    s_Static.highestVertex = std::max(s_Static.highestVertex, firstVertex + vertexCount);
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
    AppendMeshIndices(s_Static.indices, s_Static.indexCount, source, indexCount,
                      s_Static.topology == kPrimitiveTriangleStrip);
    ++s_Static.meshCount;
}

// Issues the single draw for all queued meshes. One matrix applies to all of them, so their
// vertices must already be in a common space.
void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int)
{
    SetWorldMatrixAndType(matrix.GetPtr(), transformType);
    vbo.DrawCustomIndexed(s_Static.channels, s_Static.indices, s_Static.indexCount, s_Static.topology,
                          s_Static.lowestVertex, s_Static.highestVertex, s_Static.vertexTotal);
    m_Stats.AddBatch(GetGfxStatsTicks() - s_Static.startTime, s_Static.meshCount,
                     GetPrimitiveCount(static_cast<int>(s_Static.indexCount), s_Static.topology),
                     static_cast<int>(s_Static.vertexTotal));
    s_Static.inBatch = false;
}

// Exposes the internal buffer without a copy. The contents stay readable after EndStaticBatching,
// until the next batch overwrites them or the buffer is released. Before any batch the result is
// null with a count of zero.
const uint16_t* GetStaticBatchIndices(uint32_t* count)
{
    *count = s_Static.indexCount;
    return s_Static.indices;
}

// Reserves a chunk for the whole batch up front, so the limits must cover all meshes to be added.
// The result tells the caller whether there is memory to write into; meshes should be added only
// when it is true.
bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices,
                                     size_t maxIndices, GfxPrimitiveType topology)
{
    s_Dynamic.startTime = GetGfxStatsTicks();
    s_Dynamic.channels = channels;
    s_Dynamic.channelMask = channelMask;
    s_Dynamic.maxVertices = static_cast<uint32_t>(maxVertices);
    // Quads are expanded to two triangles each, so four incoming indices need six outgoing ones: a
    // limit of 8 becomes 12.
    s_Dynamic.maxIndices =
        static_cast<uint32_t>(topology == kPrimitiveQuads ? (maxIndices / 4) * 6 : maxIndices);
    s_Dynamic.topology = topology;
    s_Dynamic.vertexCount = s_Dynamic.indexCount = 0;
    s_Dynamic.meshCount = 0;
    s_Dynamic.stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            s_Dynamic.stride += VBO::GetDefaultChannelByteSize(channel);
    void* vertices = nullptr;
    void* indices = nullptr;
    s_Dynamic.chunkObtained = GetDynamicVBO().GetChunk(channelMask, s_Dynamic.maxVertices, s_Dynamic.maxIndices,
                                                        RenderModeForTopology(topology), &vertices, &indices);
    s_Dynamic.outVertices = static_cast<uint8_t*>(vertices);
    s_Dynamic.outIndices = static_cast<uint16_t*>(indices);
    return s_Dynamic.chunkObtained;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                 uint32_t indexCount)
{
    uint32_t written;
    if (s_Dynamic.topology == kPrimitiveQuads)
    {
        // Integer division drops any trailing indices that do not make up a full quad.
        const uint32_t quads = indexCount / 4;
        dynamic_array<uint16_t> triangles(quads * 6, kMemTempAlloc);
        const uint16_t* source =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
        // The second argument is the size in bytes: six 16-bit indices per quad take 12 bytes.
        FillIndexBufferForQuads(triangles.data(), static_cast<int>(quads * 12), source, static_cast<int>(quads));
        written = TransformIndices(s_Dynamic.outIndices, triangles.data(), 0, quads * 6, firstVertex,
                                   s_Dynamic.vertexCount, false);
    }
    else
        written = TransformIndices(s_Dynamic.outIndices, indices.indices, firstIndexByte, indexCount, firstVertex,
                                   s_Dynamic.vertexCount, s_Dynamic.topology == kPrimitiveTriangleStrip);
    // Indices are written before vertexCount grows, because its old value is this mesh's base
    // vertex. The cursors and counts advance only after both writes.
    TransformVertices(s_Dynamic.outVertices, matrix, vertices, firstVertex, vertexCount, s_Dynamic.channelMask);
    s_Dynamic.outVertices += vertexCount * s_Dynamic.stride;
    s_Dynamic.outIndices += written;
    s_Dynamic.vertexCount += vertexCount;
    s_Dynamic.indexCount += written;
    ++s_Dynamic.meshCount;
}

// Sprite counterpart of DynamicBatchMesh. It copies the indices as they are, with no strip joining
// or quad expansion, so they must already suit the batch topology.
void GfxDevice::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color)
{
    TransformSprite(s_Dynamic.outVertices, s_Dynamic.outIndices, s_Dynamic.channelMask, *matrix, vertices,
                    vertexCount, indices, indexCount, color, s_Dynamic.vertexCount);
    s_Dynamic.outVertices += vertexCount * s_Dynamic.stride;
    s_Dynamic.outIndices += indexCount;
    s_Dynamic.vertexCount += vertexCount;
    s_Dynamic.indexCount += indexCount;
    ++s_Dynamic.meshCount;
}

// Closes the chunk with the amounts really written, which may be less than reserved, and then
// draws it. The world matrix is identity because the vertices were already transformed on the CPU;
// applying a transform here would move them twice.
void GfxDevice::EndDynamicBatching(TransformType transformType)
{
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(s_Dynamic.vertexCount, s_Dynamic.indexCount);
    SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), transformType);
    vbo.DrawChunk(s_Dynamic.channels);
    // Quad batches hold triangle lists by now, so two quads give 12 indices and count as 4
    // primitives.
    const int primitives = s_Dynamic.topology == kPrimitiveQuads
                               ? static_cast<int>(s_Dynamic.indexCount / 3)
                               : GetPrimitiveCount(static_cast<int>(s_Dynamic.indexCount), s_Dynamic.topology);
    m_Stats.AddBatch(GetGfxStatsTicks() - s_Dynamic.startTime, s_Dynamic.meshCount, primitives,
                     static_cast<int>(s_Dynamic.vertexCount));
    s_Dynamic.chunkObtained = false;
}

// Records batching done elsewhere in the same statistics, with zero time because none was measured
// here.
void GfxDevice::AddBatchingStats(int batchedTriangles, int batchedVertices, int batchedCalls)
{
    m_Stats.AddBatch(0, batchedCalls, batchedTriangles, batchedVertices);
}
