// Mesh skinning data: one- and two-bone forms of the skin, the largest
// bone index, and per-bone bind-space bounds.
#include "Runtime/Filters/Mesh/MeshSkinningData.h"

#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>

// Returns the skin in the layout for 4, 2 or 1 bones per vertex, or null for another count or an
// empty skin. The smaller layouts are converted on first request and reused while their cache is
// non-empty, so they show m_Skin as it was at conversion. The pointers belong to the mesh.
const void* Mesh::GetSkinInfluence(int bones)
{
    if (m_Skin.empty())
        return nullptr;
    if (bones == 4)
        return m_Skin.data();
    if (bones == 2)
    {
        if (m_Skin2Cache.empty())
        {
            m_Skin2Cache.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                BoneInfluence2& out = m_Skin2Cache[v];
                // The first two influences are taken as they stand, without sorting, and rescaled
                // to sum to 1: weights 0.5, 0.3, 0.2, 0 become 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // Two zero weights would divide by zero: the first bone
                // takes the whole vertex.
                const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
                out.weight[0] = sum != 0.0f ? in.weight[0] * scale : 1.0f;
                out.weight[1] = sum != 0.0f ? in.weight[1] * scale : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_Skin2Cache.data();
    }
    if (bones == 1)
    {
        if (m_Skin1Cache.empty())
        {
            m_Skin1Cache.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_Skin1Cache[v] = m_Skin[v].boneIndex[0];
        }
        return m_Skin1Cache.data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    // -1 marks the value as not computed yet. Weights are not looked at, so a bone listed with
    // weight 0 still counts, and an empty skin gives 0.
    if (m_CachedMaxBoneIndex != -1)
        return m_CachedMaxBoneIndex;
    m_CachedMaxBoneIndex = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int i = 0; i < 4; ++i)
            m_CachedMaxBoneIndex = std::max(m_CachedMaxBoneIndex, influence.boneIndex[i]);
    return m_CachedMaxBoneIndex;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    // One box per bind pose means the cache is filled.
    if (m_BindPose.empty() || m_CachedBonesBounds.size() == m_BindPose.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.assign(m_BindPose.size(), MinMaxAABB());
    // A skin of another length than the vertex array would be read out of step or past its end; a
    // count of 0 makes the computation return at once and leaves the boxes empty.
    const uint32_t count = m_Skin.size() == GetVertexCount() ? GetVertexCount() : 0;
    ComputeBoneBindPoseAABB(m_BindPose.data(), static_cast<int>(m_BindPose.size()),
                            m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex), m_Skin.data(),
                            static_cast<int>(count), m_Shapes.vertices, m_CachedBonesBounds.data());
    return m_CachedBonesBounds;
}

void ComputeBoneBindPoseAABB(const Matrix4x4f* bindPoses, int bindPoseCount, StrideIterator<Vector3f> positions,
                             const BoneInfluence* influences, int vertexCount,
                             const std::vector<BlendShapeVertex>& blendShapeVertices, MinMaxAABB* outBounds)
{
    if (bindPoses == nullptr || positions.GetPointer() == nullptr || vertexCount <= 0)
        return;
    auto widen = [&](int vertex, const Vector3f& low, const Vector3f* high) {
        const BoneInfluence& influence = influences[vertex];
        for (int slot = 0; slot < 4; ++slot)
        {
            const int bone = influence.boneIndex[slot];
            // Written as a negated comparison so that a NaN weight is skipped as well.
            if (!(influence.weight[slot] > 0.0f) || bone < 0 || bone >= bindPoseCount)
                continue;
            outBounds[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(low));
            if (high != nullptr)
                outBounds[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(*high));
        }
    };
    if (blendShapeVertices.empty())
    {
        for (int v = 0; v < vertexCount; ++v)
            widen(v, positions[v], nullptr);
        return;
    }
    std::vector<Vector3f> low(static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        low[v] = positions[v];
    // Both ends start at the unshaped position, so it stays inside the range even if every offset
    // points one way.
    std::vector<Vector3f> high = low;
    for (const BlendShapeVertex& shape : blendShapeVertices)
    {
        if (shape.index >= static_cast<uint32_t>(vertexCount))
            continue;
        // Each offset is applied to the original position on its own, not added to earlier ones: x
        // = 1 with offsets 2 and -0.5 gives the range 0.5 to 3.
        const Vector3f moved = positions[static_cast<int>(shape.index)] + shape.vertex;
        Vector3f& lo = low[shape.index];
        Vector3f& hi = high[shape.index];
        lo = Vector3f(std::min(lo.x, moved.x), std::min(lo.y, moved.y), std::min(lo.z, moved.z));
        hi = Vector3f(std::max(hi.x, moved.x), std::max(hi.y, moved.y), std::max(hi.z, moved.z));
    }
    for (int v = 0; v < vertexCount; ++v)
        widen(v, low[v], &high[v]);
}
