// Skeletons and skeleton poses: a transform hierarchy as the library sees
// it (per node its parent, its degree-of-freedom axes and its id) and one
// transform per node. This slice holds the structures, pose creation and
// setting a node's rotation from three muscle-space values through its
// axes, which turning a human pose into a skeleton pose needs.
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
}
}
