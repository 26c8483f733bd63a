// VertexData: layout computation, resizing with channel copy and format
// conversion, and the checks on layouts read from files.
#include "Runtime/Filters/Mesh/VertexData.h"

#include <algorithm>
#include <utility>

#define IMATH_HALF_NO_LOOKUP_TABLE
#include <Imath/half.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kVertexDataAlignment = 32;
// Extra bytes allocated behind the vertices; they are not counted in m_DataSize.
const uint32_t kVertexDataSlack = 16;
// The block's size and every offset into it are 32-bit values.
const uint64_t kMaxVertexDataSize = 0xFFFFFFF0u;

// Dimension 0 makes the channel take no bytes in a stride.
const VertexChannelsLayout::Channel kAbsent = {0, 0};
}

const VertexStreamsLayout VertexDataInfo::kVertexStreamsDefault = {{kVertexChannelMaskAll, 0, 0, 0}};
// 0x23 is bits 0, 1 and 5, 0x1C bits 2, 3 and 4. With the default channels the first stream has
// position, normal and tangent in 40 bytes, the second colour and both uv sets in 20.
const VertexStreamsLayout VertexDataInfo::kVertexStreamsSkinnedHotColdSplit = {{0x23, 0x1C, 0, 0}};
// The index in the table is the channel number and the second value the component count. A vertex
// with all channels takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsDefault = {
    {{kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 1}, {kChannelFormatFloat, 2},
     {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}}};
// The normal has four halves, not three, which keeps every channel a multiple of 4 bytes. A full
// vertex takes 40 bytes.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressed = {
    {{kChannelFormatFloat, 3}, {kChannelFormatFloat16, 4}, {kChannelFormatColor, 1}, {kChannelFormatFloat16, 2},
     {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}}};
// Normal and tangent shrink to four single bytes each, for 32 bytes a full vertex.
const VertexChannelsLayout VertexDataInfo::kVertexChannelsCompressedAggressive = {
    {{kChannelFormatFloat, 3}, {kChannelFormatByte, 4}, {kChannelFormatColor, 1}, {kChannelFormatFloat16, 2},
     {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}}};

// Bytes of one component. A colour counts as a single 4-byte component, hence its dimension of 1
// in the tables. An unknown format gives 0, which ReadLayout uses to detect it.
int GetChannelFormatSize(int format)
{
    static const int kVertexChannelFormatSizes[4] = {4, 2, 4, 1};
    return format >= 0 && format < 4 ? kVertexChannelFormatSizes[format] : 0;
}

float HalfToFloat(uint16_t bits)
{
    // Computed by Imath without its lookup table; 0x3C00, for example, gives 1.0.
    return imath_half_to_float(bits);
}

VertexDataInfo::VertexDataInfo() = default;

// Works out the description only: no vertex bytes are allocated, moved or freed, so the caller
// must bring the block into line with it.
void VertexDataInfo::UpdateStreams(uint32_t mask, uint32_t count, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels)
{
    m_CurrentChannels = 0;
    m_VertexCount = count;
    m_TotalStride = 0;
    // Kept in 64 bits so that a total too large for the 32-bit fields can still be seen after the
    // loop.
    uint64_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        stream.channelMask = streams.channelMasks[s] & mask;
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            ChannelInfo& info = m_Channels[c];
            info.stream = static_cast<uint8_t>(s);
            // Channels are packed in ascending channel number without padding: position, normal
            // and colour in the default formats start at 0, 12 and 24 and give a stride of 28.
            // Offset and stride are stored in single bytes, so a vertex must stay within 255 bytes
            // per stream.
            info.offset = static_cast<uint8_t>(stride);
            info.format = channels.channels[c].format;
            info.dimension = channels.channels[c].dimension;
            stride += GetChannelFormatSize(info.format) * info.dimension;
        }
        stream.stride = static_cast<uint8_t>(stride);
        // Each stream starts on a multiple of 16: three vertices of 20 bytes end at 60, so the
        // next stream starts at 64.
        const uint64_t start = (offset + 15u) & ~uint64_t(15);
        stream.offset = static_cast<uint32_t>(start);
        offset = start + static_cast<uint64_t>(stride) * count;
        m_TotalStride += stride;
    }
    // Clearing absent channels removes values of the former layout, which would otherwise make
    // equal layouts compare as different in Resize.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    // A layout whose bytes do not fit 32 bits is refused: nothing is laid
    // out, and Resize reports it.
    if (offset > kMaxVertexDataSize)
    {
        // The recursion goes one level deep, since an empty mask leaves the offset at 0. It also
        // sets the vertex count to 0, the sign by which Resize notices the refusal.
        UpdateStreams(0, 0, streams, channels);
        return;
    }
    m_DataSize = static_cast<uint32_t>(offset);
}

VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = m_Channels[c].IsValid()
                                 ? VertexChannelsLayout::Channel{m_Channels[c].format, m_Channels[c].dimension}
                                 : kAbsent;
    return layout;
}

// A subset test for each stream: channels the data lacks do not matter, but one lying in another
// stream than the layout says does.
bool VertexDataInfo::ConformsToStreamsLayout(const VertexStreamsLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
            return false;
    return true;
}

bool VertexDataInfo::ConformsToChannelsLayout(const VertexChannelsLayout& layout) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        // Absent channels conform to any layout; present ones must match in both format and
        // dimension.
        if (info.IsValid() &&
            (info.format != layout.channels[c].format || info.dimension != layout.channels[c].dimension))
            return false;
    }
    return true;
}

VertexData::~VertexData()
{
    Deallocate();
}

VertexData::VertexData(const VertexData& other) : VertexDataInfo(other)
{
    // The base copy brings the description across; the bytes get a block of their own, so that
    // each object frees only what it owns.
    m_Bytes = nullptr;
    if (other.m_Bytes != nullptr)
    {
        Allocate(m_DataSize);
        std::memcpy(m_Bytes, other.m_Bytes, m_DataSize);
    }
}

// Overwrites m_Bytes without freeing it, so the caller must have kept or released the old block.
// Only the slack is initialised; the vertex bytes are left for the caller to fill.
void VertexData::Allocate(uint32_t dataSize)
{
    m_Bytes = static_cast<uint8_t*>(
        VX_MALLOC_ALIGNED(kMemVertexData, static_cast<size_t>(dataSize) + kVertexDataSlack, kVertexDataAlignment));
    // The slack is never a vertex, but copies of whole words may read it.
    std::memset(m_Bytes + dataSize, 0, kVertexDataSlack);
}

void VertexData::Deallocate()
{
    if (m_Bytes != nullptr)
        VX_FREE(kMemVertexData, m_Bytes);
    // With the pointer reset, a second call does nothing.
    m_Bytes = nullptr;
}

// Description and block pointer must change hands together, since the offsets only make sense for
// their own block. No vertex is copied.
void VertexData::swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_TotalStride, other.m_TotalStride);
    std::swap(m_Bytes, other.m_Bytes);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::Resize(uint32_t count, uint32_t mask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    // UpdateStreams overwrites the members, yet the old bytes can only be read through the old
    // description, so it is saved first.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(m_Channels));
    std::memcpy(oldStreams, m_Streams, sizeof(m_Streams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldBytes = m_Bytes;

    UpdateStreams(mask, count, streams, channels);
    // The counts differ only when the layout was refused and reset to empty.
    if (m_VertexCount != count)
        ErrorString(Format("%u vertices do not fit one vertex block; the vertices are dropped", count));

    // Equal descriptions, offsets included, mean every kept vertex stays where it is, so the block
    // need only change size. With streams of 40 and 20 bytes, going from 100 to 200 vertices moves
    // the second from 4000 to 8000, and the copy below is needed.
    if (oldBytes != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(m_Channels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(m_Streams)) == 0)
    {
        m_Bytes = static_cast<uint8_t*>(
            realloc_internal(oldBytes, static_cast<size_t>(m_DataSize) + kVertexDataSlack, kVertexDataAlignment,
                             kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
        // The end of the data has moved, so the slack behind it is cleared again.
        std::memset(m_Bytes + m_DataSize, 0, kVertexDataSlack);
        return;
    }
    Allocate(m_DataSize);
    if (oldBytes != nullptr)
    {
        // Only vertices and channels found in both layouts are carried over; added ones are not
        // initialised here. The old block is freed after the copy because it is the source.
        CopyChannels(std::min(oldCount, m_VertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldBytes,
                     m_Streams, m_Channels, m_Bytes);
        VX_FREE(kMemVertexData, oldBytes);
    }
}

// Expects the vertex count, and for data without streams also the channel mask, to be set already.
// It settles the description only and does not touch the vertex bytes.
bool VertexData::ReadLayout(const ChannelInfo* channels, int channelCount, const StreamInfo* streams,
                            int streamCount, uint32_t storedDataSize)
{
    // Arrays of another length are not copied: the channels then keep their present values, while
    // the streams are cleared, which leads to the default layout below.
    if (channelCount == kShaderChannelCount)
        std::memcpy(m_Channels, channels, sizeof(m_Channels));
    if (streamCount == kMaxVertexStreams)
        std::memcpy(m_Streams, streams, sizeof(m_Streams));
    else
        std::fill(std::begin(m_Streams), std::end(m_Streams), StreamInfo());

    VertexStreamsLayout streamsLayout = {};
    uint32_t streamMask = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // Bits outside the known channels are dropped before they can be used as channel numbers.
        streamsLayout.channelMasks[s] = m_Streams[s].channelMask & kVertexChannelMaskAll;
        streamMask |= streamsLayout.channelMasks[s];
    }
    VertexChannelsLayout channelsLayout = GetChannelsLayout();
    // Every present channel comes from the file: its format must be known
    // and its size must keep a vertex within the single-byte stride.
    const char* fault = nullptr;
    uint64_t stride = 0;
    // Without any stream mask the current channel mask says what is present, and the default
    // formats in a single stream say how.
    const uint32_t mask = streamMask != 0 ? streamMask : (m_CurrentChannels & kVertexChannelMaskAll);
    if (streamMask == 0)
    {
        streamsLayout = kVertexStreamsDefault;
        channelsLayout = kVertexChannelsDefault;
    }
    for (int c = 0; c < kShaderChannelCount && fault == nullptr; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const VertexChannelsLayout::Channel& channel = channelsLayout.channels[c];
        if (GetChannelFormatSize(channel.format) == 0 || channel.dimension > 4)
            fault = "unknown channel format";
        // The sum runs over all streams together, so a total within 255 also keeps each single
        // stride within its byte.
        stride += static_cast<uint64_t>(GetChannelFormatSize(channel.format)) * channel.dimension;
    }
    // A channel has one ChannelInfo and so one stream; listed in two, it would add to both strides
    // while only the later place was remembered.
    for (int s = 0; s < kMaxVertexStreams && fault == nullptr; ++s)
        for (int t = s + 1; t < kMaxVertexStreams; ++t)
            if ((streamsLayout.channelMasks[s] & streamsLayout.channelMasks[t]) != 0)
                fault = "a channel in two streams";
    // The stride is tested first, so the 64-bit product cannot overflow. The 16 bytes added for
    // each stream cover the rounding of the stream starts, which keeps UpdateStreams from refusing
    // the layout.
    if (fault == nullptr && (stride > 255 || stride * m_VertexCount + kMaxVertexStreams * 16 > 0xFFFFFFF0u))
        fault = "vertex size out of range";
    if (fault == nullptr)
    {
        // Offsets and strides are worked out anew from masks and formats, replacing those passed
        // in; the byte count must then agree with the result.
        UpdateStreams(mask, m_VertexCount, streamsLayout, channelsLayout);
        if (storedDataSize != m_DataSize)
            fault = "byte count differs from the layout";
    }
    if (fault == nullptr)
        return true;
    ErrorString(Format("Vertex data of %u vertices and %u bytes is damaged (%s); the vertices are dropped",
                       m_VertexCount, storedDataSize, fault));
    // Runs after the message, which still needs the old vertex count, and leaves an empty
    // description with no channels.
    UpdateStreams(0, 0, kVertexStreamsDefault, kVertexChannelsDefault);
    return false;
}

// Copies one channel at a time, stepping source and destination by their own strides, so the two
// layouts may differ in streams, offsets and formats. The two blocks must not overlap.
void CopyChannels(uint32_t count, uint32_t mask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcBytes, const StreamInfo* dstStreams, const ChannelInfo* dstChannels,
                  uint8_t* dstBytes)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& src = srcChannels[c];
        const ChannelInfo& dst = dstChannels[c];
        const StreamInfo& srcStream = srcStreams[src.stream];
        const StreamInfo& dstStream = dstStreams[dst.stream];
        const uint8_t* in = srcBytes + srcStream.offset + src.offset;
        uint8_t* out = dstBytes + dstStream.offset + dst.offset;
        const int components = std::min(src.dimension, dst.dimension);
        if (src.format == dst.format)
        {
            // A layout read from a file may give the channel more components
            // than the new one: only those that fit are copied (the rest
            // would run into the next channel or vertex), missing ones are 0.
            const size_t size = static_cast<size_t>(GetChannelFormatSize(src.format));
            const size_t bytes = size * components;
            // Never negative, as the components copied are at most those of the destination. Two
            // floats into three copy 8 bytes and clear 4; four into three copy 12 and clear none.
            const size_t rest = size * dst.dimension - bytes;
            for (uint32_t v = 0; v < count; ++v, in += srcStream.stride, out += dstStream.stride)
            {
                std::memcpy(out, in, bytes);
                if (rest != 0)
                    std::memset(out + bytes, 0, rest);
            }
        }
        else if (src.format == kChannelFormatFloat16 && dst.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < count; ++v, in += srcStream.stride, out += dstStream.stride)
            {
                // Components the source lacks keep these zeros when the whole destination channel
                // is written.
                float values[4] = {0, 0, 0, 0};
                for (int i = 0; i < components; ++i)
                {
                    uint16_t half;
                    // Copied bytewise, so the half may lie at any address.
                    std::memcpy(&half, in + i * 2, sizeof(half));
                    values[i] = HalfToFloat(half);
                }
                std::memcpy(out, values, sizeof(float) * dst.dimension);
            }
        }
        else if (src.format == kChannelFormatByte && dst.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < count; ++v, in += srcStream.stride, out += dstStream.stride)
            {
                float values[4] = {0, 0, 0, 0};
                for (int i = 0; i < components; ++i)
                    values[i] = in[i] / 255.0f * 2.0f - 1.0f;
                std::memcpy(out, values, sizeof(float) * dst.dimension);
            }
        }
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}
