// The vertex buffer base and its default channel layout.
#include "Runtime/Shaders/VBO.h"

#include <cstring>

namespace
{
// Both tables are indexed by shader channel and must stay in step: a size is four bytes per
// component, as in 3 floats for 12 bytes. The colour channel packs its four bytes into one
// component.
const int kDefaultChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kDefaultChannelDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
} // namespace

VBO::VBO() = default;

VBO::~VBO()
{
    // A buffer that goes away must leave the device's circular list, or its neighbours would keep
    // pointing at it. For a buffer that was never linked this does nothing.
    Unlink();
}

bool VBO::HasStreamWithMode(StreamMode mode) const
{
    // Unused streams keep mode 0, which equals kStreamModeNoAccess, so without the channel mask
    // test they would match that mode.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_Streams[stream].channelMask != 0 && m_StreamModes[stream] == mode)
            return true;
    return false;
}

int VBO::GetDefaultChannelByteSize(int channel)
{
    return kDefaultChannelSizes[channel];
}

int VBO::GetDefaultChannelFormat(int channel)
{
    return channel == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat;
}

int VBO::GetDefaultChannelDimension(int channel)
{
    return kDefaultChannelDimensions[channel];
}

void FillQuadArrayIndices(uint16_t* dst, int quadCount)
{
    for (int q = 0; q < quadCount; ++q)
    {
        // Indices are 16-bit, so quadCount may be at most 16384: the last quad then uses vertices
        // 65532 to 65535, and a further one would wrap round to vertex 0. The destination needs
        // room for six indices per quad.
        const uint16_t v = static_cast<uint16_t>(4 * q);
        *dst++ = static_cast<uint16_t>(v + 1);
        *dst++ = static_cast<uint16_t>(v + 2);
        *dst++ = v;
        *dst++ = static_cast<uint16_t>(v + 2);
        *dst++ = static_cast<uint16_t>(v + 3);
        *dst++ = v;
    }
}

GfxPrimitiveType DynamicVBO::GetTopology(RenderMode mode)
{
    switch (mode)
    {
    case kDrawTriangleStrip:
    case kDrawIndexedTriangleStrip: return kPrimitiveTriangleStrip;
    case kDrawIndexedLines: return kPrimitiveLines;
    case kDrawIndexedPoints: return kPrimitivePoints;
    // Both quad modes land here too, since their quads are drawn as two triangles each through an
    // index list.
    default: return kPrimitiveTriangles;
    }
}

int DynamicVBO::GetPrimitiveCount(RenderMode mode, uint32_t vertices, uint32_t indices)
{
    switch (mode)
    {
    case kDrawTriangleStrip: return static_cast<int>(vertices) - 2;
    // Four vertices make one quad of two triangles, so 8 vertices count as 4 primitives.
    case kDrawQuads: return static_cast<int>(vertices / 2);
    case kDrawIndexedTriangleStrip: return indices < 3 ? 0 : static_cast<int>(indices) - 2;
    case kDrawIndexedLines: return static_cast<int>(indices / 2);
    case kDrawIndexedPoints: return static_cast<int>(indices);
    default: return static_cast<int>(indices / 3);
    }
}

uint16_t* FillIndexBufferForQuads(uint16_t* dst, int dstBytes, const uint16_t* quadIndices, int quadCount)
{
    // A quad takes six 16-bit indices, 12 bytes. Only whole quads are written: 30 bytes hold two,
    // and the last 6 bytes stay untouched.
    const int quads = dstBytes / 12 < quadCount ? dstBytes / 12 : quadCount;
    for (int q = 0; q < quads; ++q, quadIndices += 4)
    {
        *dst++ = quadIndices[0];
        *dst++ = quadIndices[1];
        *dst++ = quadIndices[2];
        *dst++ = quadIndices[0];
        *dst++ = quadIndices[2];
        *dst++ = quadIndices[3];
    }
    return dst;
}

void CopyVertexStream(const VertexBufferData& data, void* dst, unsigned stream)
{
    if (data.buffer == nullptr)
        return;
    const StreamInfo& info = data.streams[stream];
    // A stream's vertices lie in one block from its offset, so one copy takes them all. The count
    // is widened before the multiplication so that a large buffer does not overflow int.
    std::memcpy(dst, data.buffer + info.offset, static_cast<size_t>(data.vertexCount) * info.stride);
}
