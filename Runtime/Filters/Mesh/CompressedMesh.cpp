// CompressedMesh: quantising a mesh into packed arrays and back.
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct LevelBits
{
    int positions, uvs, normals;
};

// Decompress holds a file's counts to these before allocating. A bone takes 16 floats, so bind
// poses may have 16 * 65536 = 1048576 items.
const uint32_t kMaxVertices = 1u << 20;
const uint32_t kMaxIndices = 1u << 24;
const uint32_t kMaxBones = 1u << 16;

// A level outside 1 to 3 yields zero bits for all three kinds.
LevelBits GetLevelBits(int level)
{
    switch (level)
    {
    case 1: return {20, 16, 8};
    case 2: return {16, 10, 8};
    case 3: return {10, 8, 6};
    default: return {0, 0, 0};
    }
}

// The pointer refers into data's own memory, so PackFloats reads the channel in place, stepping by
// the stride in bytes.
template <class T>
const float* ChannelFloats(const VertexData& data, ShaderChannel channel, int& stride)
{
    StrideIterator<T> it = data.MakeStrideIterator<T>(channel);
    stride = it.GetStride();
    return reinterpret_cast<const float*>(it.GetPointer());
}

// x and y of each vector in one array, and the signs of z (and w).
template <class T>
void PackDirections(const VertexData& data, ShaderChannel channel, int bits, PackedFloatVector& xy,
                    PackedIntVector& signs, bool withW)
{
    const uint32_t n = data.GetVertexCount();
    std::vector<float> pairs;
    std::vector<uint32_t> signBits;
    pairs.reserve(n * 2);
    for (StrideIterator<T> it = data.MakeStrideIterator<T>(channel), end = data.GetEndPointer<T>(channel);
         it != end; ++it)
    {
        const float* v = reinterpret_cast<const float*>(it.GetPointer());
        pairs.push_back(v[0]);
        pairs.push_back(v[1]);
        // RebuildDirection's square root loses the sign of z, so it is kept here as 0 or 1; a z of
        // exactly 0 counts as negative.
        signBits.push_back(v[2] > 0.0f ? 1u : 0u);
        // For a tangent the sign of w follows that of z, so vertex v has entries 2 * v and 2 * v +
        // 1.
        if (withW)
            signBits.push_back(v[3] > 0.0f ? 1u : 0u);
    }
    xy.PackFloats(pairs.data(), 2, 8, static_cast<int>(n), bits, false);
    signs.PackInts(signBits.data(), static_cast<int>(signBits.size()));
}

// Finds z by assuming unit length: x = 0.6 and y = 0 give zz = 0.64 and z = 0.8. The original
// length is not stored, so it cannot be restored.
void RebuildDirection(float x, float y, bool positive, float out[3])
{
    const float zz = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        // Quantising can push x and y outside the unit circle, where no real z exists. With 0.8
        // and 0.61, zz is -0.0121, so both are divided by about 1.006 and z stays 0.
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    if (!positive)
        z = -z;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
}

// Arrays of absent channels are left as they are, so this needs a freshly made object, as
// Mesh::Transfer gives it. Bind poses are not packed here; Mesh::Transfer writes them in a field
// of their own.
void CompressedMesh::Compress(Mesh& mesh, int level)
{
    const LevelBits bits = GetLevelBits(level);
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();
    int stride = 0;
    if (data.GetDataPtr() != nullptr && data.HasChannel(kShaderChannelVertex))
    {
        const float* positions = ChannelFloats<Vector3f>(data, kShaderChannelVertex, stride);
        m_Vertices.PackFloats(positions, 3, stride, static_cast<int>(n), bits.positions, false);
    }
    const Mesh::IndexContainer& indices = mesh.GetIndexBuffer();
    // The indices lie in a byte container, so 12 bytes are copied out as 6 typed values. An empty
    // vector's data() may be null, which memcpy does not allow.
    std::vector<uint16_t> indices16(indices.size() / 2);
    if (!indices16.empty())
        std::memcpy(indices16.data(), indices.data(), indices16.size() * 2);
    m_Triangles.PackInts(indices16.data(), static_cast<int>(indices16.size()));
    // Indices are packed before this return, so a mesh without vertex memory still stores them.
    if (data.GetDataPtr() == nullptr)
        return;

    const bool uv0 = data.HasChannel(kShaderChannelTexCoord0);
    const bool uv1 = data.HasChannel(kShaderChannelTexCoord1);
    if (uv0 && uv1)
    {
        // All of set 0 is followed by all of set 1. Decompress tells the cases apart by count
        // alone: for 3 vertices, 12 floats mean two sets and 6 mean one.
        std::vector<Vector2f> uvs(n * 2);
        mesh.ExtractUvArray(0, uvs.data());
        mesh.ExtractUvArray(1, uvs.data() + n);
        m_UV.PackFloats(reinterpret_cast<const float*>(uvs.data()), 2, 8, static_cast<int>(n * 2), bits.uvs, true);
    }
    else if (uv0)
    {
        const float* uv = ChannelFloats<Vector2f>(data, kShaderChannelTexCoord0, stride);
        m_UV.PackFloats(uv, 2, stride, static_cast<int>(n), bits.uvs, true);
    }
    else if (uv1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
                    "will be dropped.");

    if (data.HasChannel(kShaderChannelNormal))
        PackDirections<Vector3f>(data, kShaderChannelNormal, bits.normals, m_Normals, m_NormalSigns, false);
    if (data.HasChannel(kShaderChannelTangent))
        PackDirections<Vector4f>(data, kShaderChannelTangent, bits.normals, m_Tangents, m_TangentSigns, true);
    if (data.HasChannel(kShaderChannelColor))
    {
        // A colour is packed as one 32-bit word, its bytes as they lie in memory, so the level
        // does not affect it.
        std::vector<uint32_t> colors;
        for (StrideIterator<ColorRGBA32> it = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor),
                                         end = data.GetEndPointer<ColorRGBA32>(kShaderChannelColor);
             it != end; ++it)
        {
            uint32_t word;
            std::memcpy(&word, it.GetPointer(), 4);
            colors.push_back(word);
        }
        m_Colors.PackInts(colors.data(), static_cast<int>(colors.size()));
    }

    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty() && skin.size() == n)
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        for (const BoneInfluence& influence : skin)
        {
            int last = 0;
            for (int j = 1; j < 4; ++j)
                if (influence.weight[j] != 0.0f)
                    last = j;
            uint32_t sum = 0;
            int stored = 0;
            // Weights become whole 31sts, rounded down, until the sum reaches 31, the last
            // non-zero slot is written or three are stored. 0.4, 0.3, 0.2 and 0.1 give 12, 9 and
            // 6, a sum of 27.
            for (int j = 0; j < 3 && j <= last && sum <= 30; ++j)
            {
                const uint32_t w = static_cast<uint32_t>(std::max(influence.weight[j], 0.0f) * 31.0f);
                weights.push_back(w);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += w;
                ++stored;
            }
            // Decompress ends a vertex at a sum of 31 or after three weights, so each vertex must
            // meet one of the two. With four bones just the fourth index is added. With fewer, the
            // last weight takes the shortfall: 0.5, 0.3 and 0.2 give 15, 9 and 6, and the 6
            // becomes 7. Four zero weights end as 31 on the first bone.
            if (last == 3 && sum <= 30 && stored == 3)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            else if (sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), static_cast<int>(weights.size()));
        m_BoneIndices.PackInts(bones.data(), static_cast<int>(bones.size()));
    }
}

// Index values and bone numbers are not checked here; Mesh::Transfer calls CheckLoadedData after
// this for those.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.Count() / 3;
    // What a file gives is checked before anything is written: every array
    // whole, and sized for the same n vertices.
    const char* fault = nullptr;
    // The first failing test names the fault. n is bounded before 2 * n and 4 * n are formed, so
    // these 32-bit products stay within 2^22. Empty UV, normal, tangent and colour arrays pass as
    // absent channels.
    if (!m_Vertices.IsValid() || !m_UV.IsValid() || !m_BindPoses.IsValid() || !m_Normals.IsValid() ||
        !m_Tangents.IsValid() || !m_Weights.IsValid() || !m_NormalSigns.IsValid() || !m_TangentSigns.IsValid() ||
        !m_BoneIndices.IsValid() || !m_Triangles.IsValid() || !m_Colors.IsValid())
        fault = "a packed array's byte count does not match its items";
    else if (m_Vertices.Count() % 3 != 0)
        fault = "the position count is not a whole number of vertices";
    // Items of zero bits take no bytes, so their counts are bounded here:
    // indices address at most 65536 vertices.
    else if (n > kMaxVertices || m_Triangles.Count() > kMaxIndices || m_BindPoses.Count() > 16 * kMaxBones)
        fault = "more vertices, indices or bones than a mesh can hold";
    else if (!m_UV.IsEmpty() && m_UV.Count() != 2 * n && m_UV.Count() != 4 * n)
        fault = "the texture coordinates do not match the vertex count";
    else if (!m_Normals.IsEmpty() && (m_Normals.Count() != 2 * n || m_NormalSigns.Count() != n))
        fault = "the normals do not match the vertex count";
    else if (!m_Tangents.IsEmpty() && (m_Tangents.Count() != 2 * n || m_TangentSigns.Count() != 2 * n))
        fault = "the tangents do not match the vertex count";
    else if (!m_Colors.IsEmpty() && m_Colors.Count() != n)
        fault = "the colours do not match the vertex count";
    else if (m_BindPoses.Count() % 16 != 0)
        fault = "the bind poses are not whole matrices";
    else if (m_Weights.Count() > m_BoneIndices.Count() || m_BoneIndices.Count() > 4 * static_cast<uint64_t>(n))
        fault = "the skin weights do not match their bone indices";
    if (fault != nullptr)
    {
        ErrorString(Format("Compressed mesh '%s' is damaged (%s)", mesh.GetName(), fault));
        mesh.Clear(false);
        return false;
    }

    Mesh::IndexContainer indices(static_cast<size_t>(m_Triangles.Count()) * 2);
    std::vector<uint16_t> indices16(m_Triangles.Count());
    m_Triangles.UnpackInts(indices16.data());
    if (!indices.empty())
        std::memcpy(indices.data(), indices16.data(), indices.size());
    mesh.SwapIndexBuffer(indices);

    // No channel mask is stored; which arrays hold data decides it, and ResizeVertices needs it
    // complete to lay out the memory.
    uint32_t channels = 0;
    if (!m_Vertices.IsEmpty())
        channels |= 1u << kShaderChannelVertex;
    if (!m_Normals.IsEmpty())
        channels |= 1u << kShaderChannelNormal;
    if (!m_Colors.IsEmpty())
        channels |= 1u << kShaderChannelColor;
    if (!m_UV.IsEmpty())
        channels |= 1u << kShaderChannelTexCoord0;
    if (!m_UV.IsEmpty() && m_UV.Count() == 4 * n)
        channels |= 1u << kShaderChannelTexCoord1;
    if (!m_Tangents.IsEmpty())
        channels |= 1u << kShaderChannelTangent;
    mesh.ResizeVertices(n, channels);
    VertexData& data = mesh.GetVertexData();
    // The indices are already in the mesh here; if there are some but no vertices, CheckLoadedData
    // reports it. The count is compared because the loops below write n vertices.
    if (n == 0 || data.GetDataPtr() == nullptr || data.GetVertexCount() != n)
        return true;

    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.GetPointer()), 3, positions.GetStride());
    if (!m_UV.IsEmpty())
    {
        StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv0.GetPointer()), 2, uv0.GetStride(), 0, static_cast<int>(n));
        if (m_UV.Count() == 4 * n)
        {
            // Set 1 starts after the 2 * n floats of set 0, at item 6 for 3 vertices.
            StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
            m_UV.UnpackFloats(reinterpret_cast<float*>(uv1.GetPointer()), 2, uv1.GetStride(),
                              static_cast<int>(2 * n), static_cast<int>(n));
        }
    }
    // Compress does not fill this array, so its data leaves the poses Mesh::Transfer read earlier
    // untouched here.
    if (!m_BindPoses.IsEmpty())
    {
        std::vector<Matrix4x4f>& poses = mesh.GetBindPose();
        poses.assign(m_BindPoses.Count() / 16, Matrix4x4f());
        for (Matrix4x4f& pose : poses)
            std::memset(pose.GetPtr(), 0, sizeof(Matrix4x4f));
        m_BindPoses.UnpackFloats(reinterpret_cast<float*>(poses.data()), 16, sizeof(Matrix4x4f));
    }
    if (!m_Normals.IsEmpty())
    {
        std::vector<float> xy(2 * n);
        std::vector<uint32_t> signs(n);
        m_Normals.UnpackFloats(xy.data(), 2, 8);
        m_NormalSigns.UnpackInts(signs.data());
        StrideIterator<Vector3f> normal = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (uint32_t v = 0; v < n; ++v, ++normal)
            RebuildDirection(xy[2 * v], xy[2 * v + 1], signs[v] != 0, &normal->x);
    }
    if (!m_Tangents.IsEmpty())
    {
        std::vector<float> xy(2 * n);
        std::vector<uint32_t> signs(2 * n);
        m_Tangents.UnpackFloats(xy.data(), 2, 8);
        m_TangentSigns.UnpackInts(signs.data());
        StrideIterator<Vector4f> tangent = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        for (uint32_t v = 0; v < n; ++v, ++tangent)
        {
            RebuildDirection(xy[2 * v], xy[2 * v + 1], signs[2 * v] != 0, &tangent->x);
            // The size of w is lost: it comes back as 1 or -1, and 0 as -1.
            tangent->w = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
        }
    }
    if (!m_Colors.IsEmpty())
    {
        std::vector<uint32_t> colors(n);
        m_Colors.UnpackInts(colors.data());
        StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        for (uint32_t v = 0; v < n; ++v, ++color)
            std::memcpy(color.GetPointer(), &colors[v], 4);
    }
    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.Count());
        std::vector<uint32_t> bones(m_BoneIndices.Count());
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        std::vector<BoneInfluence>& skin = mesh.GetSkin();
        skin.assign(n, BoneInfluence{{0, 0, 0, 0}, {0, 0, 0, 0}});
        size_t boneCursor = 0;
        uint32_t vertex = 0;
        uint32_t sum = 0;
        int slot = 0;
        // Fourth bones have no stored weight, so having as many bones as weights does not prove
        // there are enough; past the end, bone 0 is used.
        auto nextBone = [&]() { return boneCursor < bones.size() ? static_cast<int32_t>(bones[boneCursor++]) : 0; };
        // Nothing in the stream marks a vertex's start: sum and slot tell where one ends. Surplus
        // weights after vertex n - 1 are ignored.
        for (size_t i = 0; i < weights.size() && vertex < n; ++i)
        {
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = static_cast<float>(weights[i] / 31.0);
            influence.boneIndex[slot] = nextBone();
            sum += weights[i];
            ++slot;
            if (sum >= 31)
            {
                ++vertex;
                sum = 0;
                slot = 0;
            }
            else if (slot == 3)
            {
                // The fourth weight is what is missing from 31: after 12, 9 and 6 it is 4 / 31,
                // about 0.129. sum is at most 30 in this branch, so the subtraction cannot wrap.
                influence.weight[3] = static_cast<float>((31 - sum) / 31.0);
                influence.boneIndex[3] = nextBone();
                ++vertex;
                sum = 0;
                slot = 0;
            }
        }
    }
    return true;
}

// --- compressed rotation curves ---

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const std::vector<KeyframeTpl<Quaternionf>>& keys = source.curve.GetKeys();
    const int n = static_cast<int>(keys.size());
    std::vector<float> times(static_cast<size_t>(n));
    std::vector<Quaternionf> values(static_cast<size_t>(n));
    bool sameTangents = true;
    // All in-slopes come first and all out-slopes after them, so a smaller count drops the second
    // half. With 2 keys, items 0 to 7 are in-slopes and 8 to 15 out-slopes.
    std::vector<float> slopes(static_cast<size_t>(n) * 8);
    for (int i = 0; i < n; ++i)
    {
        times[i] = keys[i].time;
        values[i] = keys[i].value;
        for (int c = 0; c < 4; ++c)
        {
            slopes[4 * i + c] = keys[i].inSlope[c];
            slopes[4 * n + 4 * i + c] = keys[i].outSlope[c];
            sameTangents = sameTangents && keys[i].inSlope[c] == keys[i].outSlope[c];
        }
    }
    CompressTimeKeys(times.data(), n, m_Times);
    m_Values.PackQuats(values.data(), n);
    m_Slopes.PackFloats(slopes.data(), 1, 4, sameTangents ? 4 * n : 8 * n, 6, false);
    m_PreInfinity = source.curve.GetPreInfinity();
    m_PostInfinity = source.curve.GetPostInfinity();
    m_Path = source.path;
}

// The ull products cannot wrap as 32-bit ones could. For 2 keys, 8 or 16 slopes are accepted.
bool CompressedAnimationCurve::IsValid() const
{
    const uint32_t n = m_Times.Count();
    return m_Times.IsValid() && m_Values.IsValid() && m_Slopes.IsValid() && m_Values.Count() == n &&
           (m_Slopes.Count() == 4ull * n || m_Slopes.Count() == 8ull * n);
}

// Does not call IsValid but fills gaps: a key without a value gets the identity rotation, one
// without slopes gets zeros.
void CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& destination) const
{
    std::vector<float> times;
    DecompressTimeKeys(m_Times, times);
    const size_t n = times.size();
    // An array whose bytes do not fit its count is treated as empty rather than unpacked.
    std::vector<Quaternionf> values(m_Values.IsValid() ? m_Values.Count() : 0);
    if (!values.empty())
        m_Values.UnpackQuats(values.data());
    std::vector<float> slopes(m_Slopes.IsValid() ? m_Slopes.Count() : 0);
    if (!slopes.empty())
        m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    // Anything but exactly 8 slopes per key makes the out-slopes copies of the in-slopes.
    const bool separateOut = slopes.size() == 8 * n;
    std::vector<KeyframeTpl<Quaternionf>>& keys = destination.curve.GetKeys();
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        keys[i].time = times[i];
        keys[i].value = i < values.size() ? values[i] : Quaternionf(0, 0, 0, 1);
        for (int c = 0; c < 4; ++c)
        {
            keys[i].inSlope[c] = 4 * i + c < slopes.size() ? slopes[4 * i + c] : 0.0f;
            keys[i].outSlope[c] = separateOut ? slopes[4 * n + 4 * i + c] : keys[i].inSlope[c];
        }
    }
    destination.curve.SetPreInfinity(m_PreInfinity);
    destination.curve.SetPostInfinity(m_PostInfinity);
    destination.path = m_Path;
}
