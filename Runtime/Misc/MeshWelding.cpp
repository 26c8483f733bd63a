// Vertex welding through a power-of-two hash table whose chains are threaded
// through an index array, compacting the kept vertices in place.
#include "Runtime/Misc/MeshWelding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const size_t kMaxVertexCount = 65536;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Of the weights only the first is compared, with a small tolerance.
bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
{
    return std::fabs(a.weight[0] - b.weight[0]) < 1e-6f && a.boneIndex[0] == b.boneIndex[0] &&
           a.boneIndex[1] == b.boneIndex[1] && a.boneIndex[2] == b.boneIndex[2] && a.boneIndex[3] == b.boneIndex[3];
}
}  // namespace

uint32_t WeldVertexHash(const Vector3f& v)
{
    uint32_t h = FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z);
    h &= 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t count = vertices.size();
    const bool hasSkin = !skin.empty();
    // A 16-bit index addresses at most kMaxVertexCount vertices, and every
    // vertex needs its influence; anything else is left as it is.
    if (count > kMaxVertexCount || (hasSkin && skin.size() != count))
    {
        remap.clear();
        return false;
    }
    size_t bucketCount = 1;
    while (bucketCount < count)
        bucketCount <<= 1;

    // Chain heads, then one link per vertex slot: kept vertex -> the one kept
    // before it in the same bucket.
    int32_t* table = static_cast<int32_t*>(VX_MALLOC(kMemTempAlloc, (bucketCount + count) * sizeof(int32_t)));
    if (table == nullptr)
    {
        remap.clear();
        return false;
    }
    int32_t* heads = table;
    int32_t* next = table + bucketCount;
    for (size_t b = 0; b < bucketCount; ++b)
        heads[b] = -1;

    remap.resize_uninitialized(count);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f position = vertices[i];
        const uint32_t bucket = WeldVertexHash(position) & static_cast<uint32_t>(bucketCount - 1);
        int32_t match = -1;
        for (int32_t e = heads[bucket]; e != -1; e = next[e])
        {
            if (vertices[e].x == position.x && vertices[e].y == position.y && vertices[e].z == position.z &&
                (!hasSkin || SameInfluence(skin[e], skin[i])))
            {
                match = e;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = static_cast<uint16_t>(match);
            continue;
        }
        remap[i] = static_cast<uint16_t>(kept);
        vertices[kept] = position;
        if (hasSkin)
            skin[kept] = skin[i];
        next[kept] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(kept);
        ++kept;
    }
    VX_FREE(kMemTempAlloc, table);

    if (kept == count)
        return false;
    vertices.resize_uninitialized(kept);
    if (hasSkin)
        skin.resize_uninitialized(kept);
    // An index past the vertices refers to nothing; it is left as it is
    // rather than read past the remap table.
    for (uint16_t& index : indices)
        if (index < count)
            index = remap[index];
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    dynamic_array<BoneInfluence> noSkin;
    return WeldVertexArray(vertices, noSkin, indices, remap);
}

