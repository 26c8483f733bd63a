// Mesh geometry editing: vertex sizing with defaults, index splicing per
// sub-mesh, triangles from any topology, bounds, clearing and copying
// through a matrix.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Edits a mesh's vertex storage, its 16-bit index buffer and the sub-mesh records that slice that
// buffer. The slices lie end to end in sub-mesh order, so changing one count moves the ones after
// it. Checked setters validate, splice, then refresh vertex range and bounds; the quicker paths
// need a single empty sub-mesh and otherwise fall back or refuse. Methods that change shared
// storage wait for the render thread first, or count on their caller having done so. Stream layout
// follows from skin and blend shapes, so these must be settled before vertices are resized.
uint32_t ReadIndex(const void* indices, uint32_t i, bool shortIndices)
{
    return shortIndices ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
}

// Up to four components of a channel of one vertex as floats, whatever
// their stored format (half and byte as CopyChannels reads them); the
// components the channel lacks are 0.
Vector4f ReadChannelAsFloat(const VertexData& data, ShaderChannel channel, uint32_t vertex)
{
    // The address is stream start, plus the channel's offset in the vertex, plus whole strides:
    // stream offset 64, channel offset 12, stride 24 and vertex 2 give byte 124. Widening to
    // size_t first keeps the product from wrapping in 32 bits.
    const ChannelInfo& info = data.GetChannel(channel);
    const StreamInfo& stream = data.GetStream(info.stream);
    const uint8_t* in = data.GetDataPtr() + stream.offset + info.offset + size_t(vertex) * stream.stride;
    float values[4] = {0, 0, 0, 0};
    // Capped at four so that the loop can't write past the array.
    const int components = std::min<int>(info.dimension, 4);
    for (int i = 0; i < components; ++i)
    {
        // Values are copied out bytewise, as packed channels need not be aligned for a float. A
        // byte maps 0 to -1 and 255 to 1. A format not named here leaves its components 0.
        if (info.format == kChannelFormatFloat)
            std::memcpy(&values[i], in + i * 4, 4);
        else if (info.format == kChannelFormatFloat16)
        {
            uint16_t half;
            std::memcpy(&half, in + i * 2, 2);
            values[i] = HalfToFloat(half);
        }
        else if (info.format == kChannelFormatByte)
            values[i] = in[i] / 255.0f * 2.0f - 1.0f;
    }
    return Vector4f(values[0], values[1], values[2], values[3]);
}

// With no point taken in, the box has no meaningful corners, so the zero box stands in for it.
inline __attribute__((always_inline)) AABB BoundsOf(const MinMaxAABB& box, bool any)
{
    return any ? AABB(box) : AABB::zero;
}

// Calls visit(index) for the indices of a list in order, leaving out, in
// each pair of triangles that make a quad (a, b, c, b, d, c: how text and
// sprite meshes are drawn), the two that repeat: a minimum or maximum over
// them is the one over the whole list, bit for bit, as a value met again
// changes neither (an equal one keeps the first met), with a third fewer
// reads.
template <class Visit>
inline __attribute__((always_inline)) void ForEachDistinctIndex(const uint16_t* in, uint32_t count, Visit&& visit)
{
    uint32_t i = 0;
    // The indices 0, 1, 2, 1, 3, 2 give visits to 0, 1, 2 and 3. Six that don't fit the quad
    // pattern, such as 0 to 5, are all visited, so the result holds for any list.
    for (; i + 6 <= count; i += 6)
    {
        visit(in[i]);
        visit(in[i + 1]);
        visit(in[i + 2]);
        if (in[i + 3] != in[i + 1])
            visit(in[i + 3]);
        visit(in[i + 4]);
        if (in[i + 5] != in[i + 2])
            visit(in[i + 5]);
    }
    // What is left after the groups of six: nine indices leave three to visit singly.
    for (; i < count; ++i)
        visit(in[i]);
}
}

// The answer depends on the present skin and shape channels, so a caller that is about to add or
// drop either must do so before asking.
const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    if (!m_Skin.empty() || !m_Shapes.channels.empty())
        return VertexDataInfo::kVertexStreamsSkinnedHotColdSplit;
    return VertexDataInfo::kVertexStreamsDefault;
}

// Compression levels 1 and 2 count only where the device reads half floats; any other level, or a
// device without them, gets the default formats.
const VertexChannelsLayout& Mesh::GetChannelsLayout() const
{
    if (gGraphicsCaps.hasVertexHalfFloat)
    {
        if (m_StreamCompression == 2)
            return VertexDataInfo::kVertexChannelsCompressedAggressive;
        if (m_StreamCompression == 1)
            return VertexDataInfo::kVertexChannelsCompressed;
    }
    return VertexDataInfo::kVertexChannelsDefault;
}

// Returns the channels asked for that the mesh lacked, in the form InitChannelsToDefault takes as
// its mask: old mask 0011 and new mask 0110 give 0100. The old mask has to be read before the
// resize replaces it.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& channelsLayout)
{
    const uint32_t oldChannels = GetAvailableChannels();
    // Count, channels and both layouts must all match for the storage to stay. This way out also
    // spares the wait on the render thread.
    if (count == GetVertexCount() && channels == oldChannels && m_VertexData.ConformsToStreamsLayout(streams) &&
        m_VertexData.ConformsToChannelsLayout(channelsLayout))
        return 0;
    WaitOnRenderThreadUse();
    m_VertexData.Resize(count, channels, streams, channelsLayout);
    // A skin keeps one influence per vertex, with zeros for added vertices. An empty skin stays
    // empty, since filling it would turn an unskinned mesh into a skinned one.
    if (!m_Skin.empty())
        m_Skin.resize(GetVertexCount(), BoneInfluence{{0, 0, 0, 0}, {0, 0, 0, 0}});
    return channels & ~oldChannels;
}

// Takes the layouts that suit the mesh as it is now; the longer overload is for callers that have
// already settled them.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

// A channel is filled when its bit is set and the mesh has it, so bits for absent channels do no
// harm. Vertices outside the range keep their values.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    VertexData& data = m_VertexData;
    if (data.GetDataPtr() == nullptr)
        return;
    // The range is cut at the vertex count: first 8 and count 10 on 12 vertices fill 8 to 11.
    const uint32_t end = std::min(first + count, data.GetVertexCount());
    // The type of the value passed sets the element type of the iterator, so the calls below
    // choose how much is written per vertex as well as what.
    auto fill = [&](ShaderChannel channel, auto value) {
        typedef decltype(value) T;
        if ((channels & (1u << channel)) == 0 || !data.HasChannel(channel))
            return;
        StrideIterator<T> it = data.MakeStrideIterator<T>(channel);
        for (uint32_t v = first; v < end; ++v)
            it[static_cast<int>(v)] = value;
    };
    fill(kShaderChannelVertex, Vector3f::zero);
    fill(kShaderChannelNormal, Vector3f::zero);
    fill(kShaderChannelColor, ColorRGBA32{255, 255, 255, 255});
    fill(kShaderChannelTexCoord0, Vector2f(0.0f, 0.0f));
    fill(kShaderChannelTangent, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // The second UV set copies the first, so it comes after the first set's fill: when both are
    // asked for, both end as zero. Without a first set it is zeroed.
    if ((channels & (1u << kShaderChannelTexCoord1)) != 0 && data.HasChannel(kShaderChannelTexCoord1))
    {
        StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
        StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        for (uint32_t v = first; v < end; ++v)
            uv1[static_cast<int>(v)] = data.HasChannel(kShaderChannelTexCoord0) ? uv0[static_cast<int>(v)]
                                                                                 : Vector2f(0.0f, 0.0f);
    }
}

// All refusals come before SetIndexData, so a false return leaves the old indices, ranges and
// bounds in place.
bool Mesh::SetIndicesComplex(const void* indices, uint32_t count, uint32_t s, GfxPrimitiveType topology, int flags)
{
    WaitOnRenderThreadUse();
    const bool reserveOnly = (flags & kIndexFlagReserveOnly) != 0;
    const bool shortIndices = (flags & kIndexFlagShortIndices) != 0;
    // A null pointer is accepted for an empty list, which empties the sub-mesh, and for reserving,
    // which reads no index.
    if (indices == nullptr && count > 0 && !reserveOnly)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (s >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Other topologies aren't held to a multiple here; the readers of quads and strips ignore what
    // makes no whole primitive.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!reserveOnly)
    {
        // Indices are stored in 16 bits: a larger one would silently name
        // another vertex, so it is refused like any out-of-range index.
        const uint32_t limit = std::min<uint32_t>(GetVertexCount(), 65536u);
        // The whole list is checked before anything is stored. With 4 vertices, index 3 passes and
        // index 4 refuses the list.
        for (uint32_t i = 0; i < count; ++i)
            if (ReadIndex(indices, i, shortIndices) >= limit)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
    }
    SetIndexData(s, count, indices, topology, flags);
    SubMesh& sub = m_SubMeshes[s];
    // The short way, without scanning the indices: the sub-mesh claims all vertices and borrows
    // the mesh's own bounds, which must therefore be up to date at the call.
    if ((flags & kIndexFlagWholeVertexRange) != 0)
    {
        sub.firstVertex = 0;
        sub.vertexCount = GetVertexCount();
        sub.localAABB = m_LocalAABB;
    }
    else
    {
        // The range follows the new indices even when bounds are kept. With the keep flag the
        // sub-mesh's old box stays and no bounds notice goes out.
        UpdateSubMeshVertexRange(s);
        if ((flags & kIndexFlagKeepBounds) == 0)
        {
            RecalculateSubmeshBoundsInternal(s);
            NotifyBoundsChanged();
        }
    }
    // Indices changed but no vertex channel did, hence the empty mask.
    SetChannelsDirty(0, true);
    return true;
}

// Resizes one slice of the index buffer and fills it. Nothing is checked here: the sub-mesh must
// exist, the indices must fit 16 bits, and the render thread must be done with the buffer.
void Mesh::SetIndexData(uint32_t s, uint32_t count, const void* indices, GfxPrimitiveType topology, int flags)
{
    SubMesh& sub = m_SubMeshes[s];
    // The change is in bytes, two per index, and signed so that shrinking doesn't wrap: going from
    // 6 indices to 3 gives -6, from 6 to 9 gives 6. Growth is inserted at the slice's end and
    // shrinkage cut from its start, so the slices behind it move whole.
    const int64_t change = 2 * (static_cast<int64_t>(count) - sub.indexCount);
    if (change <= 0)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + sub.firstByte,
                            m_IndexBuffer.begin() + sub.firstByte + static_cast<size_t>(-change));
    else
        m_IndexBuffer.insert(m_IndexBuffer.begin() + sub.firstByte + 2 * sub.indexCount,
                             static_cast<size_t>(change), 0);
    sub.indexCount = count;
    sub.topology = topology;
    // Each later start is rebuilt from its predecessor, which has to be right first: nine indices
    // in sub-mesh 0 put sub-mesh 1 at byte 18.
    for (size_t i = s + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
    // The room and the offsets are ready, but the index values are left for someone else to write.
    if ((flags & kIndexFlagReserveOnly) != 0)
        return;
    // Taken after the splice, since an insert may move the buffer and leave an earlier pointer
    // dangling.
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
    const bool shortIndices = (flags & kIndexFlagShortIndices) != 0;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(ReadIndex(indices, i, shortIndices));
}

// Sets one triangle list per sub-mesh. A mesh with one empty sub-mesh and good lists is filled in
// a single pass; anything else goes list by list through SetIndicesComplex, which reports what it
// refuses.
void Mesh::SetTriangleLists16(const uint16_t* const* lists, const uint32_t* counts, uint32_t count)
{
    WaitOnRenderThreadUse();
    const uint32_t vertexCount = GetVertexCount();
    const uint32_t limit = std::min<uint32_t>(vertexCount, 65536u);
    uint32_t total = 0;
    // The fast path overwrites the buffer from its start, so it is open only to a mesh that has no
    // indices to preserve.
    bool inRange = m_SubMeshes.size() == 1 && m_SubMeshes[0].indexCount == 0 && m_IndexBuffer.empty() && count > 0;
    // Each list's smallest and largest index, found once for the check and
    // the vertex range (kept for as many lists as a text mesh has).
    constexpr uint32_t kKeptRanges = 8;
    uint16_t lows[kKeptRanges], highs[kKeptRanges];
    for (uint32_t s = 0; s < count && inRange; ++s)
    {
        // Opposite extremes, so that the first index replaces both. An empty list leaves them so,
        // which is why the check below lets a zero count pass without looking at the highest
        // index.
        uint16_t low = 0xFFFF, high = 0;
        ForEachDistinctIndex(lists[s], counts[s], [&](uint16_t index) __attribute__((always_inline)) {
            low = std::min(low, index);
            high = std::max(high, index);
        });
        if (s < kKeptRanges)
        {
            lows[s] = low;
            highs[s] = high;
        }
        inRange = counts[s] % 3 == 0 && (counts[s] == 0 || high < limit);
        total += counts[s];
    }
    if (!inRange)
    {
        // Sub-meshes given an empty list are skipped here and stay as SetSubMeshCount left them.
        // Its recalculation is turned off because SetIndicesComplex works out bounds itself.
        SetSubMeshCount(count, false);
        for (uint32_t s = 0; s < count; ++s)
            if (counts[s] != 0)
                SetIndicesComplex(lists[s], counts[s], s, kPrimitiveTriangles, kIndexFlagShortIndices);
        return;
    }
    // The buffer gets its full size once, so the copies below cause no further growth.
    m_SubMeshes.resize(count, SubMesh());
    m_IndexBuffer.resize(size_t(total) * 2);
    StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    uint32_t firstByte = 0;
    for (uint32_t s = 0; s < count; ++s)
    {
        SubMesh& sub = m_SubMeshes[s];
        // The start is set for empty lists too, which keeps the slices end to end: counts 6, 0 and
        // 3 start at bytes 0, 12 and 12.
        sub.firstByte = firstByte;
        const uint32_t n = counts[s];
        firstByte += 2 * n;
        if (n == 0)
            continue;
        sub.indexCount = n;
        sub.topology = kPrimitiveTriangles;
        const uint16_t* in = lists[s];
        std::memcpy(m_IndexBuffer.data() + sub.firstByte, in, size_t(n) * 2);
        // Lists past the kept eight are scanned again, seeded from their first index, which exists
        // because empty lists were skipped above.
        uint16_t low = s < kKeptRanges ? lows[s] : in[0], high = s < kKeptRanges ? highs[s] : in[0];
        for (uint32_t i = 0; s >= kKeptRanges && i < n; ++i)
        {
            low = std::min(low, in[i]);
            high = std::max(high, in[i]);
        }
        MinMaxAABB box;
        if (positions.GetPointer() != nullptr)
            ForEachDistinctIndex(in, n, [&](uint16_t index) __attribute__((always_inline)) {
                // The kept value comes first in each comparison, so ties keep it, and a NaN
                // coordinate, comparing false, leaves the box unchanged.
                const Vector3f& p = positions[index];
                box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
                box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
            });
        // The range runs from lowest to highest index inclusive: 4 to 7 is four vertices. Vertices
        // in between count even if no triangle names them.
        sub.firstVertex = low;
        sub.vertexCount = uint32_t(high) - low + 1u;
        sub.localAABB = BoundsOf(box, positions.GetPointer() != nullptr);
        NotifyBoundsChanged();
        SetChannelsDirty(0, true);
    }
}

// Stores a list whose range and box the caller has already worked out. The indices aren't scanned,
// so the caller answers for their matching the range. No user is notified and nothing is marked
// dirty; that is left to the two setters below.
bool Mesh::PlaceTriangleList16(const uint16_t* list, uint32_t count, uint32_t firstVertex, uint32_t vertexCount,
                               const MinMaxAABB& box)
{
    WaitOnRenderThreadUse();
    const uint32_t limit = std::min<uint32_t>(GetVertexCount(), 65536u);
    // The claimed range must end within the vertices: first 4 with count 4 needs at least 8. False
    // means nothing was changed, so the caller can still take a slower route.
    if (m_SubMeshes.size() != 1 || m_SubMeshes[0].indexCount != 0 || !m_IndexBuffer.empty() || count % 3 != 0 ||
        (count != 0 && (vertexCount == 0 || firstVertex + vertexCount > limit)))
        return false;
    SubMesh& sub = m_SubMeshes[0];
    sub.firstByte = 0;
    // An empty list counts as placed, leaving the sub-mesh without indices.
    if (count == 0)
        return true;
    // Copied in as the buffer grows: resizing first zeroed what the copy
    // then wrote over.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(list);
    m_IndexBuffer.assign(bytes, bytes + size_t(count) * 2);
    sub.indexCount = count;
    sub.topology = kPrimitiveTriangles;
    sub.firstVertex = firstVertex;
    sub.vertexCount = vertexCount;
    sub.localAABB = BoundsOf(box, m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex).GetPointer() != nullptr);
    return true;
}

// Announces the change after placing the list, unless the list was empty and so changed nothing.
// The mesh's own bounds are not touched.
bool Mesh::SetTriangleList16WithBounds(const uint16_t* list, uint32_t count, uint32_t firstVertex,
                                       uint32_t vertexCount, const MinMaxAABB& box)
{
    if (!PlaceTriangleList16(list, count, firstVertex, vertexCount, box))
        return false;
    if (count == 0)
        return true;
    NotifyBoundsChanged();
    SetChannelsDirty(0, true);
    return true;
}

// Joins list, mesh bounds and changed vertex channels into one round of notices. Unlike the setter
// above, it goes on with an empty list, since the bounds and channels may still have changed.
bool Mesh::SetTriangleList16AndBounds(const uint16_t* list, uint32_t count, uint32_t firstVertex,
                                      uint32_t vertexCount, const MinMaxAABB& box, const AABB& bounds,
                                      uint32_t changedChannels)
{
    if (!PlaceTriangleList16(list, count, firstVertex, vertexCount, box))
        return false;
    // Stored before the notice, so that a user who reads the bounds in response gets the new ones.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
    // An empty list leaves the indices as they were.
    SetChannelsDirty(changedChannels, count != 0);
    return true;
}

// Dropping sub-meshes drops their indices; added ones start empty. The vertices stay as they are.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculate)
{
    WaitOnRenderThreadUse();
    // Zero leaves no sub-mesh at all, unlike Clear, which leaves one empty one.
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // Since the slices lie in order, cutting at the first dropped sub-mesh's start removes
        // just the dropped indices. The start must be read before the records are shortened.
        m_IndexBuffer.resize(m_SubMeshes[count].firstByte);
        m_SubMeshes.resize(count);
    }
    else if (count > m_SubMeshes.size())
    {
        // New sub-meshes start at the buffer's end, so a later insert for the first of them lands
        // behind the existing indices.
        SubMesh added;
        added.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
        m_SubMeshes.resize(count, added);
        if (recalculate)
        {
            RecalculateBoundsInternal();
            NotifyBoundsChanged();
        }
    }
}

void Mesh::UpdateSubMeshVertexRange(uint32_t s)
{
    SubMesh& sub = m_SubMeshes[s];
    const uint16_t* indices = GetSubMeshBuffer16(s);
    // Without indices the range is empty, and a scan would have no element to read.
    if (sub.indexCount == 0 || indices == nullptr)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    // One pass finds both ends: indices 5, 9 and 7 give first vertex 5 and count 5.
    const auto range = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *range.first;
    sub.vertexCount = *range.second - *range.first + 1u;
}

// Null when the slice starts at or past the buffer's end, as for an empty last sub-mesh. An empty
// one in the middle gets a pointer to its successor's indices, so callers must go by indexCount.
// Resizing the buffer can invalidate the pointer.
uint16_t* Mesh::GetSubMeshBuffer16(uint32_t s)
{
    const SubMesh& sub = m_SubMeshes[s];
    if (m_IndexBuffer.empty() || sub.firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
}

// Replaces the contents of out with the triangles in sub-mesh order. A sub-mesh of lines or points
// logs an error and adds none, but the rest are still gathered.
void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (uint32_t s = 0; s < m_SubMeshes.size(); ++s)
        AppendTriangles(out, s);
}

// Adds to out without clearing it, so that several sub-meshes can be gathered into one list.
void Mesh::AppendTriangles(std::vector<uint32_t>& out, uint32_t s) const
{
    if (s >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[s];
    if (sub.topology == kPrimitiveLines || sub.topology == kPrimitiveLineStrip || sub.topology == kPrimitivePoints)
    {
        ErrorString("Failed getting triangles. Submesh topology is lines or points.");
        return;
    }
    if (m_IndexBuffer.empty() || sub.firstByte >= m_IndexBuffer.size())
        return;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
    // Indices widen from 16 to 32 bits on the way out. A quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2,
    // 3, split along its first corner; fewer than four leftover indices are ignored.
    if (sub.topology == kPrimitiveTriangles)
        out.insert(out.end(), indices, indices + sub.indexCount);
    else if (sub.topology == kPrimitiveTriangleStrip)
        Destripify(indices, static_cast<int>(sub.indexCount), out);
    else if (sub.topology == kPrimitiveQuads)
        for (uint32_t q = 0; q + 4 <= sub.indexCount; q += 4)
        {
            const uint16_t* quad = indices + q;
            out.insert(out.end(), {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]});
        }
}

int Mesh::GetPrimitiveCount() const
{
    int count = 0;
    for (const SubMesh& sub : m_SubMeshes)
    {
        // Signed, so that a strip of one index gives -1 and is raised to 0, where unsigned
        // arithmetic would wrap to a huge count.
        const int n = static_cast<int>(sub.indexCount);
        switch (sub.topology)
        {
        case kPrimitiveTriangles: count += n / 3; break;
        // A strip too short for one primitive counts none.
        case kPrimitiveTriangleStrip: count += std::max(n - 2, 0); break;
        // Quads count as the two triangles they are split into: 10 indices make 2 whole quads and
        // so 4.
        case kPrimitiveQuads: count += (n / 4) * 2; break;
        case kPrimitiveLines: count += n / 2; break;
        case kPrimitiveLineStrip: count += std::max(n - 1, 0); break;
        case kPrimitivePoints: count += n; break;
        default: break;
        }
    }
    return count;
}

// Refreshes the mesh's box and then those of its sub-meshes. It sends no notice, so callers do
// that once they are done.
void Mesh::RecalculateBoundsInternal()
{
    MinMaxAABB box;
    const uint32_t count = GetVertexCount();
    StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    const bool hasPositions = positions.GetPointer() != nullptr;
    // All vertices count here, including those no index names.
    if (hasPositions)
        for (uint32_t v = 0; v < count; ++v)
            box.Encapsulate(positions[static_cast<int>(v)]);
    // The box also takes in each shape vertex displaced by its full offset, one at a time and not
    // summed. Entries naming a vertex beyond the count are passed over.
    if (hasPositions)
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < count)
                box.Encapsulate(positions[static_cast<int>(shape.index)] + shape.vertex);
    m_LocalAABB = BoundsOf(box, hasPositions && count > 0);
    for (uint32_t s = 0; s < m_SubMeshes.size(); ++s)
        RecalculateSubmeshBoundsInternal(s);
}

// Covers the vertices that the sub-mesh's indices name, at their base positions; blend shape
// offsets widen the mesh's box but not this one.
void Mesh::RecalculateSubmeshBoundsInternal(uint32_t s)
{
    SubMesh& sub = m_SubMeshes[s];
    MinMaxAABB box;
    const uint16_t* indices = GetSubMeshBuffer16(s);
    StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    bool any = false;
    // ResizeVertices doesn't touch the indices, so after a shrink some may point past the last
    // vertex. They are skipped here rather than read.
    if (indices != nullptr && positions.GetPointer() != nullptr)
        for (uint32_t i = 0; i < sub.indexCount; ++i)
            if (indices[i] < GetVertexCount())
            {
                box.Encapsulate(positions[indices[i]]);
                any = true;
            }
    sub.localAABB = BoundsOf(box, any);
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

// Replaces the mesh's box alone; the sub-meshes keep theirs.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

// Gives memory back as well as contents and leaves one empty sub-mesh. ClearForRefill is the
// counterpart that keeps room for the next fill.
void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    // Read before the vertices go, because the dirty marking at the end has to name the channels
    // that were there.
    const uint32_t oldChannels = GetAvailableChannels();
    m_SubMeshes.assign(1, SubMesh());
    m_Shapes = BlendShapeData();
    // Swapping with a temporary frees the storage, which clear() would keep.
    IndexContainer().swap(m_IndexBuffer);
    if (GetVertexCount() > 0)
    {
        // Keeping the layout means zero vertices with the same channels. This runs before the skin
        // is dropped, so a skinned mesh still gets the split streams.
        if (keepVertexLayout)
            ResizeVertices(0, oldChannels);
        else
        {
            VertexData empty;
            m_VertexData.swap(empty);
        }
    }
    std::vector<BoneInfluence>().swap(m_Skin);
    ClearSkinCaches();
    SetChannelsDirty(oldChannels, true);
}

// Empties indices, shapes and skin but leaves the vertex data for the following resize. It neither
// waits for the render thread nor marks anything dirty, so its callers must do both.
void Mesh::ClearForRefill()
{
    // A kept text mesh has its one sub-mesh: set in place.
    if (m_SubMeshes.size() == 1)
        m_SubMeshes[0] = SubMesh();
    else
        m_SubMeshes.assign(1, SubMesh());
    // Shapes and skin given back as Clear gives them back, where there is
    // any memory to give.
    if (m_Shapes.vertices.capacity() != 0 || m_Shapes.shapes.capacity() != 0 || m_Shapes.channels.capacity() != 0 ||
        m_Shapes.fullWeights.capacity() != 0)
        m_Shapes = BlendShapeData();
    // Keeps the capacity, so a next list of no greater length needs no allocation.
    m_IndexBuffer.clear();
    if (m_Skin.capacity() != 0)
        std::vector<BoneInfluence>().swap(m_Skin);
}

// The wait must come first, as ClearForRefill edits at once. Old channels are marked before the
// resize, which may drop some of them. The result is the mask of newly added channels, as from
// ResizeVertices.
uint32_t Mesh::RefillKeepingRoom(uint32_t count, uint32_t channels)
{
    WaitOnRenderThreadUse();
    const uint32_t oldChannels = GetAvailableChannels();
    ClearForRefill();
    ClearSkinCaches();
    SetChannelsDirty(oldChannels, true);
    // Without skin or shapes now: the default streams (see GetStreamsLayout).
    return ResizeVertices(count, channels, VertexDataInfo::kVertexStreamsDefault, GetChannelsLayout());
}

// Empties and sizes the mesh, lets the writer fill the vertices and describe its list, then stores
// list and bounds. If the writer returns false, the mesh is left with sized vertices and no
// triangles, already marked as changed.
bool Mesh::RefillWithTriangleList16(uint32_t count, uint32_t channels, TriangleList16Writer* write, void* context)
{
    // RefillKeepingRoom, its dirty marking written out: the skin caches it
    // clears hold the bone bounds the marking clears.
    if (m_RenderFencePending)
        WaitOnRenderThreadUse();
    const uint32_t oldChannels = GetAvailableChannels();
    ClearForRefill();
    m_Skin2Cache.clear();
    m_Skin1Cache.clear();
    m_CachedBonesBounds.clear();
    m_CachedMaxBoneIndex = -1;
    // Or-ed in, so that a mark still waiting from an earlier change is kept.
    m_VertexBufferDirty |= oldChannels != 0;
    m_IndexBufferDirty = true;
    m_CollisionData.VertexDataHasChanged();
    if (!m_Users.empty())
        NotifyObjectUsers(kDidModifyMesh);
    ResizeVertices(count, channels, VertexDataInfo::kVertexStreamsDefault, GetChannelsLayout());

    // The writer reports its list, vertex range and boxes here; context is handed to it untouched.
    TriangleList16Fill fill;
    if (!write(context, *this, fill))
        return false;
    const uint32_t changed = GetAvailableChannels();
    // SetTriangleList16AndBounds: the list refused where PlaceTriangleList16
    // refuses it (the writer changes nothing but the vertices, yet the
    // tests are as cheap as the reasoning).
    if (m_RenderFencePending)
        WaitOnRenderThreadUse();
    const uint32_t limit = std::min<uint32_t>(GetVertexCount(), 65536u);
    if (m_SubMeshes.size() != 1 || m_SubMeshes[0].indexCount != 0 || !m_IndexBuffer.empty() || fill.count % 3 != 0 ||
        (fill.count != 0 && (fill.vertexCount == 0 || fill.firstVertex + fill.vertexCount > limit)))
    {
        // The general path scans the indices and works out range and sub-mesh box itself. It
        // doesn't set the mesh's bounds, so those follow, and then the vertex channels are marked.
        const uint16_t* lists[1] = {fill.list};
        const uint32_t counts[1] = {fill.count};
        SetTriangleLists16(lists, counts, 1);
        SetBounds(fill.bounds);
        SetChannelsDirty(changed, false);
        return true;
    }
    SubMesh& sub = m_SubMeshes[0];
    sub.firstByte = 0;
    if (fill.count != 0)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fill.list);
        m_IndexBuffer.assign(bytes, bytes + size_t(fill.count) * 2);
        sub.indexCount = fill.count;
        sub.topology = kPrimitiveTriangles;
        sub.firstVertex = fill.firstVertex;
        sub.vertexCount = fill.vertexCount;
        // Where the positions' stride iterator is not null.
        sub.localAABB =
            BoundsOf(fill.box, m_VertexData.HasChannel(kShaderChannelVertex) && m_VertexData.GetDataPtr() != nullptr);
    }
    // In place before the notices below, whose receivers may read it.
    m_LocalAABB = fill.bounds;
    // NotifyBoundsChanged and SetChannelsDirty(changed, fill.count != 0).
    if (!m_Users.empty())
        NotifyObjectUsers(kDidModifyBounds);
    if (m_HasFirstTransientUser)
        NotifyTransientUsers(1);
    m_VertexBufferDirty |= changed != 0;
    m_IndexBufferDirty |= fill.count != 0;
    // Channel bit 0 or new indices make the collision data and cached bone bounds stale; a change
    // in other channels alone leaves them.
    if ((changed & 1u) != 0 || fill.count != 0)
    {
        m_CollisionData.VertexDataHasChanged();
        m_CachedBonesBounds.clear();
    }
    if (!m_Users.empty())
        NotifyObjectUsers(kDidModifyMesh);
    return true;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const uint32_t count = source.GetVertexCount();
    const VertexData& in = source.m_VertexData;
    // Copied before the resize, because the stream layout is chosen by whether there is a skin.
    m_Skin = source.m_Skin;
    ResizeVertices(count, in.GetChannelMask());
    VertexData& out = m_VertexData;
    if (in.GetDataPtr() != nullptr && out.GetDataPtr() != nullptr)
    {
        if (in.HasChannel(kShaderChannelVertex))
        {
            StrideIterator<Vector3f> src = in.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
            StrideIterator<Vector3f> dst = out.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
            // Both strides are passed, since source and copy may interleave their channels
            // differently.
            TransformPoints3x4(matrix, src.GetPointer(), src.GetStride(), dst.GetPointer(), dst.GetStride(), count);
        }
        // Normals need the inverse transpose to stay perpendicular under uneven scale. With x
        // scaled by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0), about (0.447, 0.894, 0)
        // at unit length.
        Matrix3x3f normalMatrix(matrix);
        normalMatrix.InvertTranspose();
        // The result has unit length, or is zero where the vector is too short to divide by its
        // length.
        auto transformDirection = [&](const Vector3f& v) {
            const Vector3f n = normalMatrix.MultiplyVector3(v);
            const float length = Magnitude(n);
            return length > Vector3f::epsilon ? n / length : Vector3f::zero;
        };
        // The copy keeps float normals and tangents; the source's may be
        // packed (a mesh stored with stream compression on a device that
        // draws half floats), and are read as floats.
        const bool floatNormals = in.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat;
        if (in.HasChannel(kShaderChannelNormal) && out.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat &&
            out.HasChannel(kShaderChannelNormal))
        {
            StrideIterator<Vector3f> src = in.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
            StrideIterator<Vector3f> dst = out.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
            for (uint32_t v = 0; v < count; ++v, ++src, ++dst)
            {
                if (floatNormals)
                    *dst = transformDirection(*src);
                else
                {
                    // Packed normals are read by vertex number; the source iterator still advances
                    // but isn't dereferenced for them.
                    const Vector4f n = ReadChannelAsFloat(in, kShaderChannelNormal, v);
                    *dst = transformDirection(Vector3f(n.x, n.y, n.z));
                }
            }
        }
        if (in.HasChannel(kShaderChannelTangent) && out.HasChannel(kShaderChannelTangent) &&
            out.GetChannel(kShaderChannelTangent).format == kChannelFormatFloat)
        {
            StrideIterator<Vector4f> dst = out.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
            for (uint32_t v = 0; v < count; ++v, ++dst)
            {
                // The first three components are turned and brought to unit length, while w is no
                // part of the direction and passes through unchanged.
                const Vector4f t = ReadChannelAsFloat(in, kShaderChannelTangent, v);
                const Vector3f direction = transformDirection(Vector3f(t.x, t.y, t.z));
                *dst = Vector4f(direction.x, direction.y, direction.z, t.w);
            }
        }
        // Positions, normals and tangents are left out of the mask, as copying them here would
        // overwrite the transformed values with the source's.
        const uint32_t copied = in.GetChannelMask() & ((1u << kShaderChannelTexCoord0) |
                                                       (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelColor));
        CopyChannels(count, copied, in.GetStreams(), in.GetChannels(), in.GetDataPtr(), out.GetStreams(),
                     out.GetChannels(), out.GetDataPtr());
    }
    // Buffer and records are taken together, since each record's start is an offset into that
    // buffer.
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_LocalAABB = source.m_LocalAABB;
    // The caches were built from the skin and vertices this mesh had before.
    ClearSkinCaches();
    SetChannelsDirty(in.GetChannelMask(), true);
}

// The caller provides room for GetVertexCount() elements. Without positions the array is left
// untouched, so it should hold sensible values beforehand.
void Mesh::ExtractVertexArray(Vector3f* out) const
{
    StrideIterator<Vector3f> it = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    if (it.GetPointer() == nullptr)
        return;
    for (uint32_t v = 0; v < GetVertexCount(); ++v, ++it)
        out[v] = *it;
}

// Set 0 is the first UV channel and any other number reads the second. As with positions, a
// missing channel leaves the array untouched.
void Mesh::ExtractUvArray(int uvSet, Vector2f* out) const
{
    const ShaderChannel channel = uvSet == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    StrideIterator<Vector2f> it = m_VertexData.MakeStrideIterator<Vector2f>(channel);
    if (it.GetPointer() == nullptr)
        return;
    for (uint32_t v = 0; v < GetVertexCount(); ++v, ++it)
        out[v] = *it;
}
