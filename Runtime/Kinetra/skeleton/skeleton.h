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
};

// Parents come before their children.
struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<math::Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;
};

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
