// Generated humanoid avatars for tests: a rig of 20 nodes (a root above
// the hips, both legs with feet, spine, chest, neck, head, both arms with
// shoulders and hands) standing in a T-pose, with its proportions given,
// every record allocated in the given allocator as the read pass of an
// avatar leaves them. Node ids are the path hashes below the root; every
// node but the root has Euler axes that pass angles through, the feet's
// with the foot length. The legs spread along +x (left at −x) and the
// shoulders stand above the hips along +y.
#pragma once

#include <cstring>
#include <string>

#include "Runtime/Kinetra/animation/avatar.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/human/human.h"

namespace HumanoidBuilder
{
using namespace Kinetra;

struct Proportions
{
    float upperLeg = 0.45f;
    float lowerLeg = 0.45f;
    float hipWidth = 0.1f;
    float foot = 0.1f;
    float spine = 0.15f;
    float chest = 0.2f;
    float neck = 0.1f;
    float head = 0.1f;
    float shoulder = 0.15f;
    float upperArm = 0.3f;
    float lowerArm = 0.25f;
};

struct NodeInfo
{
    const char* name;
    int32_t parent;
    int32_t bone; // human bone, −1 for the root
};

// Parents first; the human bone of each node.
const NodeInfo kNodes[] = {
    {"", -1, -1},
    {"Hips", 0, 0},
    {"LeftUpperLeg", 1, 1},
    {"LeftLowerLeg", 2, 3},
    {"LeftFoot", 3, 5},
    {"RightUpperLeg", 1, 2},
    {"RightLowerLeg", 5, 4},
    {"RightFoot", 6, 6},
    {"Spine", 1, 7},
    {"Chest", 8, 8},
    {"Neck", 9, 9},
    {"Head", 10, 10},
    {"LeftShoulder", 9, 11},
    {"LeftUpperArm", 12, 13},
    {"LeftLowerArm", 13, 15},
    {"LeftHand", 14, 17},
    {"RightShoulder", 9, 12},
    {"RightUpperArm", 16, 14},
    {"RightLowerArm", 17, 16},
    {"RightHand", 18, 18},
};
const uint32_t kNodeCount = sizeof(kNodes) / sizeof(kNodes[0]);

inline std::string Path(uint32_t node)
{
    if (kNodes[node].parent <= 0)
        return kNodes[node].name;
    return Path(uint32_t(kNodes[node].parent)) + "/" + kNodes[node].name;
}

// The local translation of each node in the T-pose.
inline math::float4 Offset(uint32_t node, const Proportions& p)
{
    const float legs = p.upperLeg + p.lowerLeg;
    const math::float4 offsets[kNodeCount] = {
        {0.0f, 0.0f, 0.0f, 0.0f},          {0.0f, legs, 0.0f, 0.0f},
        {-p.hipWidth, 0.0f, 0.0f, 0.0f},   {0.0f, -p.upperLeg, 0.0f, 0.0f},
        {0.0f, -p.lowerLeg, 0.0f, 0.0f},   {p.hipWidth, 0.0f, 0.0f, 0.0f},
        {0.0f, -p.upperLeg, 0.0f, 0.0f},   {0.0f, -p.lowerLeg, 0.0f, 0.0f},
        {0.0f, p.spine, 0.0f, 0.0f},       {0.0f, p.chest, 0.0f, 0.0f},
        {0.0f, p.neck, 0.0f, 0.0f},        {0.0f, p.head, 0.0f, 0.0f},
        {-0.05f, p.neck, 0.0f, 0.0f},      {-p.shoulder, 0.0f, 0.0f, 0.0f},
        {-p.upperArm, 0.0f, 0.0f, 0.0f},   {-p.lowerArm, 0.0f, 0.0f, 0.0f},
        {0.05f, p.neck, 0.0f, 0.0f},       {p.shoulder, 0.0f, 0.0f, 0.0f},
        {p.upperArm, 0.0f, 0.0f, 0.0f},    {p.lowerArm, 0.0f, 0.0f, 0.0f},
    };
    return offsets[node];
}

template <class T>
T* Array(memory::Allocator& alloc, uint32_t count)
{
    return alloc.ConstructArray<T>(count, alignof(T) < 4 ? 4 : alignof(T));
}

inline skeleton::Skeleton* Skeleton(memory::Allocator& alloc, const Proportions& p)
{
    skeleton::Skeleton* s = alloc.Construct<skeleton::Skeleton>(4);
    skeleton::Node* nodes = Array<skeleton::Node>(alloc, kNodeCount);
    uint32_t* ids = Array<uint32_t>(alloc, kNodeCount);
    math::Axes* axes = Array<math::Axes>(alloc, kNodeCount - 1);
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        nodes[i].m_ParentId = kNodes[i].parent;
        nodes[i].m_AxesId = int32_t(i) - 1;
        ids[i] = i == 0 ? 0u : crc32(Path(i).c_str());
    }
    axes[4 - 1].m_Length = p.foot;
    axes[7 - 1].m_Length = p.foot;
    s->m_Count = kNodeCount;
    s->m_Node = nodes;
    s->m_ID = ids;
    s->m_AxesCount = kNodeCount - 1;
    s->m_AxesArray = axes;
    return s;
}

inline skeleton::SkeletonPose* TPose(memory::Allocator& alloc, const Proportions& p)
{
    skeleton::SkeletonPose* pose = alloc.Construct<skeleton::SkeletonPose>(16);
    math::xform* x = Array<math::xform>(alloc, kNodeCount);
    for (uint32_t i = 0; i < kNodeCount; ++i)
        x[i].t = Offset(i, p);
    pose->m_Count = kNodeCount;
    pose->m_X = x;
    return pose;
}

// The human on that skeleton with the T-pose as its reference, scale 1 and
// no hands.
inline human::Human* Human(memory::Allocator& alloc, skeleton::Skeleton* s, skeleton::SkeletonPose* tpose)
{
    human::Human* h = alloc.Construct<human::Human>(16);
    h->m_Skeleton = s;
    h->m_SkeletonPose = tpose;
    for (uint32_t i = 1; i < kNodeCount; ++i)
        h->m_HumanBoneIndex[kNodes[i].bone] = int32_t(i);
    return h;
}

// The whole constant: the human on the avatar's own skeleton, the T-pose
// as avatar and default pose, node names, both node maps.
inline animation::AvatarConstant* Avatar(memory::Allocator& alloc, const Proportions& p = Proportions())
{
    skeleton::Skeleton* s = Skeleton(alloc, p);
    skeleton::SkeletonPose* tpose = TPose(alloc, p);
    animation::AvatarConstant* a = alloc.Construct<animation::AvatarConstant>(16);
    a->m_AvatarSkeleton = s;
    a->m_AvatarSkeletonPose = tpose;
    a->m_DefaultPose = TPose(alloc, p);
    uint32_t* names = Array<uint32_t>(alloc, kNodeCount);
    for (uint32_t i = 0; i < kNodeCount; ++i)
        names[i] = crc32(kNodes[i].name);
    a->m_SkeletonNameIDCount = kNodeCount;
    a->m_SkeletonNameIDArray = names;
    a->m_Human = Human(alloc, s, TPose(alloc, p));
    int32_t* forward = Array<int32_t>(alloc, kNodeCount);
    int32_t* reverse = Array<int32_t>(alloc, kNodeCount);
    skeleton::SkeletonBuildIndexArray(forward, s, s);
    skeleton::SkeletonBuildReverseIndexArray(reverse, forward, s, s);
    a->m_HumanSkeletonIndexCount = kNodeCount;
    a->m_HumanSkeletonIndexArray = forward;
    a->m_HumanSkeletonReverseIndexCount = kNodeCount;
    a->m_HumanSkeletonReverseIndexArray = reverse;
    return a;
}
}
