// Blend-tree weights in one and two dimensions and the clip list of a tree.
#include "Runtime/Kinetra/animation/blendtree.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Kinetra/animation/animationset.h"

namespace Kinetra
{
namespace animation
{
namespace
{
const uint32_t kNoClip = 0xffffffffu;

float Magnitude2(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
bool AtOrigin(const Vector2f& v) { return v == Vector2f::zero; }
float Cross2(const Vector2f& u, float x, float y) { return u.x * y - u.y * x; }

const BlendTreeNodeConstant* NodeAt(const BlendTreeConstant& tree, uint32_t index)
{
    if (index >= tree.m_NodeCount || tree.m_NodeArray.IsNull())
        return nullptr;
    return tree.m_NodeArray.Get()[index].Get();
}

// Every child's weight divided by their sum; 1/n each when the sum is not
// positive.
void NormalizeWeights(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / float(count);
}

// The arrays of a 2D node hold what its child count says.
bool Has2dArrays(const Blend2dDataConstant& data, bool pairs)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0 || data.m_ChildPositionArray.IsNull())
        return false;
    if (!pairs)
        return true;
    return data.m_ChildMagnitudeCount >= n && !data.m_ChildMagnitudeArray.IsNull() &&
           data.m_ChildPairVectorCount >= n * n && !data.m_ChildPairVectorArray.IsNull() &&
           data.m_ChildPairAvgMagInvCount >= n * n && !data.m_ChildPairAvgMagInvArray.IsNull();
}

const MotionNeighborList* NeighborsOf(const Blend2dDataConstant& data, uint32_t i)
{
    if (i >= data.m_ChildNeighborListCount || data.m_ChildNeighborListArray.IsNull())
        return nullptr;
    return &data.m_ChildNeighborListArray.Get()[i];
}
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc) { return alloc.Construct<BlendTreeInput>(4); }

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc)
{
    if (input != nullptr)
        alloc.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t count, memory::Allocator& alloc)
{
    BlendTreeOutput* output = alloc.Construct<BlendTreeOutput>(4);
    if (output == nullptr)
        return nullptr;
    output->m_Leaves = alloc.ConstructArray<BlendTreeLeafOutput>(count, 4);
    output->m_MaxBlendCount = output->m_Leaves != nullptr ? count : 0;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    alloc.Deallocate(output->m_Leaves);
    alloc.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& alloc)
{
    BlendTreeWorkspace* workspace = alloc.Construct<BlendTreeWorkspace>(4);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_NodeWeights = alloc.ConstructArray<float>(count, 4);
    workspace->m_ChildWeights = alloc.ConstructArray<float>(count, 4);
    workspace->m_ChildLimiters = alloc.ConstructArray<int32_t>(count, 4);
    workspace->m_ChildCoordinates = alloc.ConstructArray<Vector2f>(count, 4);
    const bool complete = workspace->m_NodeWeights != nullptr && workspace->m_ChildWeights != nullptr &&
                          workspace->m_ChildLimiters != nullptr && workspace->m_ChildCoordinates != nullptr;
    workspace->m_NodeCount = complete ? count : 0;
    for (uint32_t i = 0; i < workspace->m_NodeCount; ++i)
        workspace->m_ChildCoordinates[i] = Vector2f::zero;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    alloc.Deallocate(workspace->m_ChildCoordinates);
    alloc.Deallocate(workspace->m_ChildLimiters);
    alloc.Deallocate(workspace->m_ChildWeights);
    alloc.Deallocate(workspace->m_NodeWeights);
    alloc.Deallocate(workspace);
}

float WeightForIndex(const float* thresholds, uint32_t count, uint32_t index, float x)
{
    const float v = thresholds[index];
    float e;
    if (x >= v)
    {
        if (index + 1 == count)
            return 1.0f;
        e = thresholds[index + 1];
        if (e < x)
            return 0.0f;
    }
    else
    {
        if (index == 0)
            return 1.0f;
        e = thresholds[index - 1];
        if (e > x)
            return 0.0f;
    }
    return v != e ? (x - e) / (v - e) : v;
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0 || weights == nullptr || data.m_ChildThresholdArray.IsNull())
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // A parameter that is not a number would pass every comparison below
    // as false; it holds the first threshold instead.
    x = std::isnan(x) ? t[0] : std::clamp(x, t[0], std::max(t[0], t[n - 1]));
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = WeightForIndex(t, n, i, x);
}

void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t*, Vector2f*, float x,
                                 float y, bool)
{
    const uint32_t n = data.m_ChildCount;
    if (weights == nullptr || !Has2dArrays(data, false))
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0.0f;
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f p(x, y);
    if (AtOrigin(p))
    {
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / float(n);
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& c = positions[i];
        if (AtOrigin(c))
        {
            if (centre >= 0)
            {
                // Two children at the centre leave nothing to choose.
                for (uint32_t k = 0; k < n; ++k)
                    weights[k] = 0.0f;
                return;
            }
            centre = int32_t(i);
            continue;
        }
        const Vector2f u = c * (1.0f / Magnitude2(c));
        const float d = Dot(u, p);
        if (Cross2(u, x, y) > 0.0f)
        {
            if (b < 0 || d > bestB)
            {
                bestB = d;
                b = int32_t(i);
            }
        }
        else if (a < 0 || d > bestA)
        {
            bestA = d;
            a = int32_t(i);
        }
    }
    float centreWeight = 1.0f;
    if (a >= 0 && b >= 0)
    {
        const Vector2f& A = positions[a];
        const Vector2f& B = positions[b];
        const float det = B.x * A.y - B.y * A.x;
        float wB = (A.y * x - A.x * y) / det;
        float wA = (B.x * y - B.y * x) / det;
        centreWeight = 1.0f - wA - wB;
        if (centreWeight < 0.0f)
        {
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            wA = wB = 0.0f;
            centreWeight = 1.0f;
        }
        weights[a] = wA;
        weights[b] = wB;
    }
    if (centre >= 0)
        weights[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += centreWeight / float(n);
}

float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* coordinates, uint32_t i,
                                   uint32_t j, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    const uint32_t k = i + j * n;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    float h = data.m_ChildPairVectorArray.Get()[k].x;
    const float l = data.m_ChildPairVectorArray.Get()[k].y;
    const float g = data.m_ChildPairAvgMagInvArray.Get()[k];
    float a = coordinates[i].x;
    const float e = coordinates[i].y;
    if (AtOrigin(positions[i]))
        h = coordinates[j].x;
    else if (AtOrigin(positions[j]))
        h = a;
    else if (h == 0.0f || AtOrigin(Vector2f(x, y)))
        a = h;
    return 1.0f - (h * a + l * g * e) / (h * h + l * l);
}

void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* indices,
                                   Vector2f* coordinates, float x, float y, bool limiters)
{
    const uint32_t n = data.m_ChildCount;
    if (coordinates == nullptr || !Has2dArrays(data, true) || (limiters ? indices == nullptr : weights == nullptr))
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const Vector2f p(x, y);
    const float magnitude = Magnitude2(p);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& c = positions[i];
        float angle = 0.0f;
        if (!AtOrigin(p) && !AtOrigin(c))
        {
            angle = std::acos(std::clamp(Dot(c, p) / (Magnitude2(c) * magnitude), -1.0f, 1.0f));
            if (Cross2(c, x, y) < 0.0f)
                angle = -angle;
        }
        coordinates[i] = Vector2f(angle, magnitude - data.m_ChildMagnitudeArray.Get()[i]);
    }
    const float pi = 3.14159265f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (limiters)
        {
            float lowest = 1.0f;
            indices[i] = -1;
            for (uint32_t j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                const float limit = GetWeightFreeformDirectional(data, coordinates, i, j, x, y);
                if (limit < lowest)
                {
                    lowest = limit;
                    indices[i] = int32_t(j);
                }
            }
            if (!(lowest > 0.0f))
                indices[i] = -1;
            continue;
        }
        float weight = 1.0f - std::fabs(coordinates[i].x) / pi;
        if (const MotionNeighborList* neighbors = NeighborsOf(data, i))
            for (uint32_t m = 0; m < neighbors->m_Count && !neighbors->m_NeighborArray.IsNull(); ++m)
            {
                const uint32_t j = neighbors->m_NeighborArray.Get()[m];
                if (j >= n)
                    continue;
                const float limit = GetWeightFreeformDirectional(data, coordinates, i, j, x, y);
                if (limit <= 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = std::min(weight, limit);
            }
        weights[i] = weight;
    }
    if (!limiters)
        NormalizeWeights(weights, n);
}

void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* indices,
                                 Vector2f* coordinates, float x, float y, bool limiters)
{
    const uint32_t n = data.m_ChildCount;
    if (coordinates == nullptr || !Has2dArrays(data, true) || (limiters ? indices == nullptr : weights == nullptr))
        return;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    const Vector2f p(x, y);
    for (uint32_t i = 0; i < n; ++i)
        coordinates[i] = p - positions[i];
    auto limitOf = [&](uint32_t i, uint32_t j) {
        const uint32_t k = i + j * n;
        return 1.0f - data.m_ChildPairAvgMagInvArray.Get()[k] * Dot(coordinates[i], data.m_ChildPairVectorArray.Get()[k]);
    };
    for (uint32_t i = 0; i < n; ++i)
    {
        if (limiters)
        {
            float lowest = 1.0f;
            indices[i] = -1;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i && limitOf(i, j) < lowest)
                {
                    lowest = limitOf(i, j);
                    indices[i] = int32_t(j);
                }
            if (!(lowest > 0.0f))
                indices[i] = -1;
            continue;
        }
        float weight = 1.0f;
        if (const MotionNeighborList* neighbors = NeighborsOf(data, i))
            for (uint32_t m = 0; m < neighbors->m_Count && !neighbors->m_NeighborArray.IsNull(); ++m)
            {
                const uint32_t j = neighbors->m_NeighborArray.Get()[m];
                if (j == i || j >= n)
                    continue;
                const float limit = limitOf(i, j);
                if (limit < 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = std::min(weight, limit);
            }
        weights[i] = weight;
    }
    if (!limiters)
        NormalizeWeights(weights, n);
}

void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kSimple1D:
        if (!node.m_Blend1dData.IsNull())
            GetWeights1d(*node.m_Blend1dData, weights, x);
        break;
    case kSimpleDirectionnal2D:
        if (!node.m_Blend2dData.IsNull())
            GetWeightsSimpleDirectional(*node.m_Blend2dData, weights, workspace.m_ChildLimiters,
                                        workspace.m_ChildCoordinates, x, y, false);
        break;
    case kFreeformDirectionnal2D:
        if (!node.m_Blend2dData.IsNull())
            GetWeightsFreeformDirectional(*node.m_Blend2dData, weights, workspace.m_ChildLimiters,
                                          workspace.m_ChildCoordinates, x, y, false);
        break;
    case kFreeformCartesian2D:
        if (!node.m_Blend2dData.IsNull())
            GetWeightsFreeformCartesian(*node.m_Blend2dData, weights, workspace.m_ChildLimiters,
                                        workspace.m_ChildCoordinates, x, y, false);
        break;
    default:
        break;
    }
}

namespace
{
// The child count the node's blend data covers: weights for more children
// than that are never written.
uint32_t WeightedChildCount(const BlendTreeNodeConstant& node)
{
    if (node.m_BlendType == kSimple1D)
        return node.m_Blend1dData.IsNull() ? 0 : node.m_Blend1dData->m_ChildCount;
    return node.m_Blend2dData.IsNull() ? 0 : node.m_Blend2dData->m_ChildCount;
}

bool FloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    const int32_t index = FindValueIndex(input.m_ValuesConstant, id);
    if (index < 0 || input.m_Values == nullptr)
        return false;
    const uint32_t slot = input.m_ValuesConstant->m_ValueArray.Get()[index].m_Index;
    if (slot >= input.m_Values->m_FloatValues.count)
        return false;
    value = input.m_Values->m_FloatValues[slot];
    return true;
}
}

uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t indexOffset)
{
    const uint32_t count = std::min(tree.m_NodeCount, workspace.m_NodeCount);
    if (count == 0)
        return 0;
    // Nodes no parent reaches (a damaged tree) keep no weight of an earlier
    // evaluation.
    for (uint32_t i = 0; i < count; ++i)
        workspace.m_NodeWeights[i] = 0.0f;
    workspace.m_NodeWeights[0] = 1.0f;
    uint32_t listed = 0;
    uint32_t leaf = 0;
    for (uint32_t n = 0; n < count; ++n)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, n);
        if (node == nullptr)
            continue;
        const float weight = workspace.m_NodeWeights[n];
        if (node->m_ClipID == kNoClip)
        {
            if (node->m_ChildCount == 0 || node->m_ChildIndices.IsNull())
                continue;
            const uint32_t children = std::min(node->m_ChildCount, workspace.m_NodeCount);
            // The workspace holds the weights of the node visited before:
            // children this node gives no weight (no parameter, blend data
            // for fewer children) must not inherit them.
            std::fill(workspace.m_ChildWeights, workspace.m_ChildWeights + children, 0.0f);
            float x = 0.0f, y = 0.0f;
            const bool twoD = node->m_BlendType != kSimple1D;
            if (FloatParameter(input, node->m_BlendEventID, x) &&
                (!twoD || FloatParameter(input, node->m_BlendEventYID, y)) &&
                WeightedChildCount(*node) <= workspace.m_NodeCount)
                GetWeights(*node, workspace, workspace.m_ChildWeights, x, y);
            for (uint32_t l = 0; l < children; ++l)
            {
                const uint32_t child = node->m_ChildIndices.Get()[l];
                // Children after their parent only: an earlier one was
                // visited already, and a loop would feed weights back.
                if (child > n && child < count)
                    workspace.m_NodeWeights[child] = workspace.m_ChildWeights[l] * weight;
            }
            continue;
        }
        const uint32_t ordinal = leaf++;
        if (!(weight > 0.0f) || listed >= output.m_MaxBlendCount)
            continue;
        BlendTreeLeafOutput& out = output.m_Leaves[listed++];
        out.m_Weight = weight;
        out.m_ClipID = node->m_ClipID;
        out.m_CycleOffset = node->m_CycleOffset;
        out.m_Mirror = node->m_Mirror;
        const float length = AnimationSetClipLength(set, indexOffset + ordinal) * node->m_Duration;
        out.m_Reverse = length < 0.0f;
        output.m_Duration += std::fabs(length) * weight;
    }
    return listed;
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t indexOffset)
{
    for (uint32_t i = 0; i < output.m_MaxBlendCount; ++i)
        output.m_Leaves[i].m_ClipID = kNoClip;
    output.m_Duration = 0.0f;
    if (tree.m_NodeCount == 0 || ComputeBlends(tree, input, output, workspace, set, indexOffset) == 0)
        output.m_Duration = 1.0f;
}

uint32_t GetMaxBlendCount(const BlendTreeConstant& tree, uint32_t index)
{
    // Bounded by the node count so that children that loop back end.
    struct Walk
    {
        static uint32_t Count(const BlendTreeConstant& tree, uint32_t index, uint32_t depth)
        {
            const BlendTreeNodeConstant* node = NodeAt(tree, index);
            if (node == nullptr || depth > tree.m_NodeCount)
                return 0;
            if (node->m_ClipID != kNoClip)
                return 1;
            if (node->m_ChildIndices.IsNull())
                return 0;
            const uint32_t* children = node->m_ChildIndices.Get();
            uint32_t result = 0;
            if (node->m_BlendType != kSimple1D)
            {
                for (uint32_t l = 0; l < node->m_ChildCount; ++l)
                    result += Count(tree, children[l], depth + 1);
                return result;
            }
            uint32_t previous = 0;
            for (uint32_t l = 0; l < node->m_ChildCount; ++l)
            {
                const uint32_t current = Count(tree, children[l], depth + 1);
                result = std::max(result, previous + current);
                previous = current;
            }
            return result;
        }
    };
    return Walk::Count(tree, index, 0);
}

uint32_t GetMaxBlendCount(const BlendTreeConstant& tree) { return tree.m_NodeCount == 0 ? 0 : GetMaxBlendCount(tree, 0); }
}
}
