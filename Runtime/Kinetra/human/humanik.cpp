// Corrections of a retargeted humanoid skeleton pose: the partial turn of
// one bone toward a look-at target, the axis conversions of a node's
// rotation, and the twist handed along a limb from one bone to the next
// while the next keeps its orientation.
#include <cmath>

#include "Runtime/Kinetra/human/human.h"

namespace Kinetra
{
namespace human
{
namespace
{
const math::Axes* NodeAxes(const skeleton::Skeleton* skeleton, int32_t node)
{
    if (skeleton == nullptr || node < 0 || uint32_t(node) >= skeleton->m_Count)
        return nullptr;
    const int32_t axes = skeleton->m_Node.Get()[node].m_AxesId;
    return axes >= 0 && uint32_t(axes) < skeleton->m_AxesCount ? &skeleton->m_AxesArray.Get()[axes] : nullptr;
}

// The nodes of two human bones and the first one's parent, when all three
// lie within the skeleton and both poses.
bool LimbNodes(const Human* human, const skeleton::SkeletonPose* local, const skeleton::SkeletonPose* global,
               int32_t a, int32_t b, int32_t& na, int32_t& nb, int32_t& pa)
{
    if (human == nullptr || human->m_Skeleton.IsNull() || local == nullptr || global == nullptr || a < 0 ||
        b < 0 || a >= int32_t(kBoneCount) || b >= int32_t(kBoneCount))
        return false;
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    const int32_t count = int32_t(s->m_Count);
    na = human->m_HumanBoneIndex[a];
    nb = human->m_HumanBoneIndex[b];
    if (na < 0 || nb < 0 || na >= count || nb >= count || nb <= na || count > int32_t(local->m_Count) ||
        count > int32_t(global->m_Count))
        return false;
    pa = s->m_Node.Get()[na].m_ParentId;
    return pa >= 0 && pa < na;
}
}

math::float4 AddAxis(const Human* human, int32_t index, const math::float4& q)
{
    const math::Axes* axes = human != nullptr ? NodeAxes(human->m_Skeleton.Get(), index) : nullptr;
    return axes != nullptr ? math::normalize(math::quatMul(q, axes->m_PostQ)) : q;
}

math::float4 RemoveAxis(const Human* human, int32_t index, const math::float4& q)
{
    const math::Axes* axes = human != nullptr ? NodeAxes(human->m_Skeleton.Get(), index) : nullptr;
    return axes != nullptr ? math::normalize(math::quatMul(q, math::quatConj(axes->m_PostQ))) : q;
}

math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& origin, const math::float4& rotation,
                             const math::float4& axis, const math::float4& target, const math::float1& weight)
{
    const math::float4 toTarget = target - origin;
    const float length =
        std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    const math::float4 look = math::quatMulVec(rotation, axis * length);
    const math::float4 a = target - pivot;
    const math::float4 b = origin - look - pivot;
    return math::quatWeight(math::quatArcRotate(b, a), weight);
}

void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global, int32_t a,
                   int32_t b, const math::float1& weight)
{
    int32_t na = -1, nb = -1, pa = -1;
    if (!LimbNodes(human, local, global, a, b, na, nb, pa))
        return;
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    global->m_X.Get()[pa].q = math::float4(0, 0, 0, 1);
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, nb, na);
    const math::float4 end = global->m_X.Get()[nb].q;

    const math::float4 before = local->m_X.Get()[na].q;
    math::float4 dof = skeleton::SkeletonGetDoF(s, local, na);
    dof.x *= float(weight);
    skeleton::SkeletonSetDoF(s, local, dof, na);
    math::float4 twisted = local->m_X.Get()[na].q;
    skeleton::SkeletonAlign(s, before, twisted, na);
    local->m_X.Get()[na].q = twisted;
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, nb, na);
    global->m_X.Get()[nb].q = end;
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, nb, nb);
}

void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global,
                    int32_t middle, int32_t endBone)
{
    int32_t nm = -1, ne = -1, pa = -1;
    if (!LimbNodes(human, local, global, middle, endBone, nm, ne, pa))
        return;
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    global->m_X.Get()[pa].q = math::float4(0, 0, 0, 1);
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, ne, nm);
    const math::float4 end = global->m_X.Get()[ne].q;
    const math::float4 before = local->m_X.Get()[nm].q;
    const math::Axes* axes = NodeAxes(s, ne);
    const math::float4 zero = axes != nullptr ? math::normalize(math::quatMul(axes->m_PreQ, math::quatConj(axes->m_PostQ)))
                                              : math::float4(0, 0, 0, 1);
    math::float4 q = math::normalize(math::quatMul(end, math::quatConj(zero)));
    skeleton::SkeletonAlign(s, before, q, nm);
    local->m_X.Get()[nm].q = q;
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, ne, nm);
    global->m_X.Get()[ne].q = end;
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, ne, ne);
}

void TwistSolve(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global)
{
    if (human == nullptr)
        return;
    struct Pair
    {
        int32_t a, b;
        float Human::*weight;
    };
    // Forearm to hand, upper arm to forearm, lower leg to foot, upper leg
    // to lower leg: left, then right.
    static const Pair kPairs[] = {
        {15, kLeftHand, &Human::m_ForeArmTwist},  {13, 15, &Human::m_ArmTwist},
        {16, kRightHand, &Human::m_ForeArmTwist}, {14, 16, &Human::m_ArmTwist},
        {3, kLeftFoot, &Human::m_LegTwist},       {1, 3, &Human::m_UpperLegTwist},
        {4, kRightFoot, &Human::m_LegTwist},      {2, 4, &Human::m_UpperLegTwist},
    };
    for (const Pair& pair : kPairs)
        HumanFixTwist(human, local, global, pair.a, pair.b, math::float1(human->*pair.weight));
}
}
}
