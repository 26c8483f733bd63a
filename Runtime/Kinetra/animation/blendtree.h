// Blend trees: inner nodes mix their children by one or two controller
// parameters (1D thresholds; 2D simple directional, freeform directional
// or freeform cartesian), leaves are clips. Evaluating a tree turns the
// parameter values into a list of weighted clips and the blend's length.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/valuearray.h"
#include "Runtime/Math/Vector2.h"

namespace Kinetra
{
namespace animation
{
struct AnimationSet;

enum BlendTreeType : uint32_t
{
    kSimple1D = 0,
    kSimpleDirectionnal2D = 1,
    kFreeformDirectionnal2D = 2,
    kFreeformCartesian2D = 3,
};

// Stored under the 2D record's type name.
struct Blend1dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildCount, m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_NeighborArray, "m_NeighborArray");
    }
};

// Pair arrays are indexed i + j × child count.
struct Blend2dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildCount, m_ChildPositionArray, "m_ChildPositionArray");
        TransferBlobArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        TransferBlobArray(transfer, m_ChildPairVectorCount, m_ChildPairVectorArray, "m_ChildPairVectorArray");
        TransferBlobArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        TransferBlobArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray, "m_ChildNeighborListArray");
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kSimple1D;
    uint32_t m_BlendEventID = 0xffffffffu;
    uint32_t m_BlendEventYID = 0xffffffffu;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    // −1 for an inner node.
    uint32_t m_ClipID = 0xffffffffu;
    uint32_t m_ClipIndex = 0xffffffffu;
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferBlobArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildIndices");
        TransferOffsetPtr(transfer, m_Blend1dData, "m_Blend1dData");
        TransferOffsetPtr(transfer, m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ClipIndex, "m_ClipIndex");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_NodeCount, m_NodeArray, "m_NodeArray");
    }
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeafOutput
{
    float m_Weight = 0.0f;
    uint32_t m_ClipID = 0xffffffffu;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_Leaves = nullptr;
    uint32_t m_MaxBlendCount = 0;
    float m_Duration = 0.0f;
};

// Sized for the largest tree it serves; m_NodeCount keeps a larger tree
// from writing past the arrays.
struct BlendTreeWorkspace
{
    uint32_t m_NodeCount = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_ChildLimiters = nullptr;
    Vector2f* m_ChildCoordinates = nullptr;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t count, memory::Allocator& alloc);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& alloc);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc);

// Lists the weighted clips (m_ClipID −1 after the last) and the blend's
// length; a tree without listed clips lasts 1. indexOffset is the slot of
// the tree's first leaf in the animation set.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t indexOffset);
uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t indexOffset);

void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
float WeightForIndex(const float* thresholds, uint32_t count, uint32_t index, float x);
// With limiters set, each child's most limiting other child goes into
// indices instead of weights.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t* indices,
                                 Vector2f* coordinates, float x, float y, bool limiters = false);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* indices,
                                   Vector2f* coordinates, float x, float y, bool limiters = false);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* indices,
                                 Vector2f* coordinates, float x, float y, bool limiters = false);
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* coordinates, uint32_t i,
                                   uint32_t j, float x, float y);

// The most clips the tree (or the subtree at node) can list at once.
uint32_t GetMaxBlendCount(const BlendTreeConstant& tree);
uint32_t GetMaxBlendCount(const BlendTreeConstant& tree, uint32_t node);
// The largest node count of the tree, for sizing workspaces.
inline uint32_t GetNodeCount(const BlendTreeConstant* tree) { return tree != nullptr ? tree->m_NodeCount : 0; }
}
}
