// Skeletons and skeleton poses: a transform hierarchy as the library sees
// it (per node its parent, its degree-of-freedom axes and its id) and one
// transform per node, local or global. Poses are created, copied, mapped
// between skeletons by node id and converted between local and global
// space whole or along one chain; a node's rotation reads and writes as
// three muscle-space values through its axes; two-bone chains stretch and
// solve toward a target.
#pragma once

#include <cstdint>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/generic/offsetptr.h"
#include "Runtime/Kinetra/generic/xform.h"

namespace math
{
// Per axis the angles (radians) that map to −1 and to +1.
struct Limit
{
    float4 m_Min{1.0f, 1.0f, 1.0f, 1.0f};
    float4 m_Max{-1.0f, -1.0f, -1.0f, -1.0f};

    static const char* GetTypeString() { return "Limit"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// How a node's rotation splits into three degrees of freedom. The default
// limits pass angles through unchanged.
struct Axes
{
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// Per lane, the tangent of half the angle by the library's rational form,
// the half angle first clamped to just inside ±π/2.
float4 halfTan(const float4& angles);
}

namespace Kinetra
{
namespace skeleton
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static const char* GetTypeString() { return "Node"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// Parents come before their children.
struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<math::Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    // Nodes and ids are stored with a count each; one count serves both
    // here, so stored counts that differ keep the nodes both have.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t nodeCount = m_Count;
        TransferBlobArray(transfer, nodeCount, m_Node, "m_Node");
        uint32_t idCount = m_Count;
        TransferBlobArray(transfer, idCount, m_ID, "m_ID");
        if (transfer.IsReading())
            m_Count = nodeCount < idCount ? nodeCount : idCount;
        TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
    }
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_X, "m_X");
    }
};

// Why a stored skeleton (and a pose of it, when given) cannot be walked:
// a node count without nodes or ids, a parent that does not come before
// its node, axes outside the skeleton's, a pose of another node count.
// Null when it is sound.
const char* FindSkeletonDamage(const Skeleton* skeleton, const SkeletonPose* pose);

// One identity transform per node of the skeleton.
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& alloc);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& alloc);

// Sets the local rotation of node index from dof.x, dof.y, dof.z through
// the node's axes (a node without axes takes them as half-tangents);
// translation and scale stay. A node or axes record outside the skeleton
// is left alone.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const math::float4& dof, int32_t index);
// The node's three muscle-space values in x, y, z (w 0); the inverse of
// SkeletonSetDoF. A node or axes record outside the skeleton reads as 0.
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t index);

// The first min(source, destination) transforms.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
// destination[index[k]] = source[k] for k < count; entries of index outside
// either pose are passed over.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* index);

// The first node with that id, −1 when none.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// Per node of from, the node of to with the same id (−1: none).
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* from, const Skeleton* to);
// Per node of to, the (last) node of from that index maps onto it, −1 for
// none.
void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* from, const Skeleton* to);

// Parents before children, so local and global may be one pose.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
// The nodes from stop (or the root, when stop is not an ancestor) down to
// index; global of stop's parent is taken as it is.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                               int32_t index, int32_t stop);
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                int32_t index, int32_t stop);
// From index up to and including stop (or the root).
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                              int32_t index, int32_t stop);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                               int32_t index, int32_t stop);

// Turns q so that its bone axis (x of the node's post-rotation frame)
// points along reference's; a node without axes leaves q alone.
void SkeletonAlign(const Skeleton* skeleton, const math::float4& reference, math::float4& q, int32_t index);
// Stretches the chain a-b-c toward a target beyond (1 − ratio) of its
// length, by at most 1 + ratio, through the local translations of b and c.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& target,
                               const math::float1& ratio, SkeletonPose* local, SkeletonPose* global);
// Bends b and aims a so that c reaches target (weight 1) or stays (0).
// global must hold the chain's current transforms; only the local
// rotations of a and b are final on return.
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& target,
                     float weight, SkeletonPose* local, SkeletonPose* global);
}
}
