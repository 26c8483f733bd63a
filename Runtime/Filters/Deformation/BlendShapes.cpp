// Blend-shape lookups and CPU evaluation.
#include "Runtime/Filters/Deformation/BlendShapes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Adds the weighted offsets of blend-shape frames to a copy of the source vertices.
// ApplyBlendShapes makes the copy, then picks the one or two frames that bracket each channel's
// weight and hands them to ApplyBlendShape, which checks the frame's vertex range and selects a
// kernel for the attributes present. Channels write into the same buffer one after another, so
// their offsets add up. The lookups by name or hash scan linearly and return the first match.
const float kMinimumWeight = 0.0001f;

// Goes through memcpy because a byte pointer into an interleaved vertex promises no float
// alignment.
inline void AddScaled(uint8_t* at, const Vector3f& offset, float weight)
{
    float value[3];
    std::memcpy(value, at, sizeof(value));
    value[0] += weight * offset.x;
    value[1] += weight * offset.y;
    value[2] += weight * offset.z;
    std::memcpy(at, value, sizeof(value));
}

template <bool kNormals, bool kTangents>
void ApplyBlendShapeTmpl(const BlendShapeVertex* vertices, uint32_t count, float weight, const SkinMeshInfo& info,
                         uint8_t* dst)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendShapeVertex& v = vertices[i];
        // An index past the mesh would write outside dst, so that entry is skipped and the rest
        // still apply.
        if (v.index >= static_cast<uint32_t>(info.vertexCount))
            continue;
        uint8_t* p = dst + static_cast<size_t>(v.index) * info.inStride;
        AddScaled(p, v.vertex, weight);
        if constexpr (kNormals)
            AddScaled(p + info.normalOffset, v.normal, weight);
        if constexpr (kTangents)
            AddScaled(p + info.tangentOffset, v.tangent, weight);
    }
}
}

const char* GetChannelName(const BlendShapeData& data, int channel)
{
    if (channel < 0 || channel >= static_cast<int>(data.channels.size()))
        return "";
    return data.channels[channel].name.c_str();
}

int GetChannelIndex(const BlendShapeData& data, const std::string& name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

void ClearBlendShapes(BlendShapeData& data)
{
    // Swapping with an empty temporary frees the storage as well, where clear() would keep the
    // capacity.
    BlendShapeData().vertices.swap(data.vertices);
    std::vector<BlendShape>().swap(data.shapes);
    std::vector<BlendShapeChannel>().swap(data.channels);
    std::vector<float>().swap(data.fullWeights);
}

void ApplyBlendShape(const BlendShape& frame, const BlendShapeData& data, float weight, const SkinMeshInfo& info,
                     uint8_t* dst)
{
    // The negated comparison also rejects a NaN weight, which "weight <= kMinimumWeight" would let
    // through.
    if (!(weight > kMinimumWeight))
        return;
    // A single-frame channel with full weight 100 and weight 150 arrives here as 1.5 and is held
    // at the full offsets.
    weight = std::min(weight, 1.0f);
    // The sum is taken in 64 bits so that large values cannot wrap around and pass the range test.
    if (static_cast<uint64_t>(frame.firstVertex) + frame.vertexCount > data.vertices.size())
        return;
    const BlendShapeVertex* vertices = data.vertices.data() + frame.firstVertex;
    // Tangents move only together with normals: a frame without normals changes positions alone,
    // even if it has tangents.
    if (info.skinNormals && info.skinTangents && frame.hasNormals && frame.hasTangents)
        ApplyBlendShapeTmpl<true, true>(vertices, frame.vertexCount, weight, info, dst);
    else if (info.skinNormals && frame.hasNormals)
        ApplyBlendShapeTmpl<true, false>(vertices, frame.vertexCount, weight, info, dst);
    else
        ApplyBlendShapeTmpl<false, false>(vertices, frame.vertexCount, weight, info, dst);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst)
{
    std::memcpy(dst, info.inVertices, static_cast<size_t>(info.vertexCount) * info.inStride);
    const BlendShapeData& data = *info.blendshapes;
    const int channels = std::min<int>(info.blendshapeCount, static_cast<int>(data.channels.size()));
    for (int c = 0; c < channels; ++c)
    {
        const float w = info.blendshapeWeights[c];
        if (!(w > kMinimumWeight))
            continue;
        const BlendShapeChannel& channel = data.channels[c];
        const int n = channel.frameCount;
        // Shapes and full weights are parallel arrays indexed by the same frame number, so the
        // range must fit the shorter one.
        if (n < 1 || channel.frameIndex < 0 ||
            static_cast<size_t>(channel.frameIndex) + n > std::min(data.shapes.size(), data.fullWeights.size()))
            continue;
        const float* fw = data.fullWeights.data() + channel.frameIndex;
        const BlendShape* f = data.shapes.data() + channel.frameIndex;
        // Below the first frame the shape fades in from the undeformed mesh: full weight 50 and
        // weight 25 apply half of the first frame.
        if (w < fw[0] || n == 1)
        {
            ApplyBlendShape(f[0], data, w / fw[0], info, dst);
            continue;
        }
        int j = 1;
        while (j < n && fw[j] < w)
            ++j;
        // Past the last frame's full weight no pair brackets the weight:
        // the last frame applies fully.
        if (j == n)
        {
            ApplyBlendShape(f[n - 1], data, 1.0f, info, dst);
            continue;
        }
        // Linear blend between the bracketing frames: full weights 50 and 100 with weight 80 give
        // t = 0.6, so 0.4 of the earlier frame and 0.6 of the later one.
        const float t = (w - fw[j - 1]) / (fw[j] - fw[j - 1]);
        ApplyBlendShape(f[j - 1], data, 1.0f - t, info, dst);
        ApplyBlendShape(f[j], data, t, info, dst);
    }
}
