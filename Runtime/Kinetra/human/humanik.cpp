// Corrections of a retargeted humanoid skeleton pose: the full-body solve
// (spine, neck, head and eyes turned toward the look-at target, limbs
// pulled to their goals' positions and rotations), the partial turn of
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
// Solves look-at targets and limb goals on a skeleton pose, and moves twist between neighbouring
// limb bones. FullBodySolve first turns spine, chest, neck, head and eyes, then pulls limb ends to
// their goal positions, then sets their rotations through ReachGoalRotation and HumanFixEndDoF.
// The local pose carries the result; the global pose is derived from it and refreshed between
// steps, so that a step measures from where the last one left the bones. The look-at steps read
// the global pose before anything refreshes it, so it must match the local pose on entry.
// TwistSolve is a separate pass that uses the global pose as scratch space.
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
    // Parents are stored before children, so the second bone's node must have the higher index.
    // The poses may hold more nodes than the skeleton, but not fewer.
    if (na < 0 || nb < 0 || na >= count || nb >= count || nb <= na || count > int32_t(local->m_Count) ||
        count > int32_t(global->m_Count))
        return false;
    pa = s->m_Node.Get()[na].m_ParentId;
    // A root node is refused because both callers overwrite the parent's global rotation and need
    // one to exist.
    return pa >= 0 && pa < na;
}
}

// Appends m_PostQ to go from a node's own rotation to that of its axis frame, in which look axes
// and goal rotations are expressed. RemoveAxis undoes it. A node without axes gets q back as it
// came, not normalised.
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

// Finds the turn about pivot that brings the line of sight leaving origin onto the target. The
// sight runs against axis: the head's (0, 1, 0) means looking along -Y of its frame, the eyes'
// (-1, 0, 0) along +X. The point now looked at is put as far from origin as the target is, and the
// arc between the two, seen from pivot, is the turn. When pivot is not origin, the two can lie at
// different distances from pivot, so one turn may only come close.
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

// Scales the twist of bone a and lets bone b take up the difference, so b and whatever hangs below
// it keep their orientation. With a twist value of 0.8 and a weight of 0.5, a keeps 0.4 and the
// rest appears in b's local rotation. A weight of 1 keeps the twist on a, 0 hands all of it over.
// Afterwards the global rotations of a's parent and of the chain down to b are relative to that
// parent, so recompute the global pose before reading them.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global, int32_t a,
                   int32_t b, const math::float1& weight)
{
    int32_t na = -1, nb = -1, pa = -1;
    if (!LimbNodes(human, local, global, a, b, na, nb, pa))
        return;
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    // An identity parent makes the chain's rotations relative to it. The parent's real rotation
    // cancels out of the result, so the global pose need not be up to date here.
    global->m_X.Get()[pa].q = math::float4(0, 0, 0, 1);
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, nb, na);
    const math::float4 end = global->m_X.Get()[nb].q;

    const math::float4 before = local->m_X.Get()[na].q;
    math::float4 dof = skeleton::SkeletonGetDoF(s, local, na);
    dof.x *= float(weight);
    skeleton::SkeletonSetDoF(s, local, dof, na);
    math::float4 twisted = local->m_X.Get()[na].q;
    // Rebuilding the rotation from a changed x value can also swing the bone when its axes apply
    // twist after swing. Aligning with the old rotation puts the bone's direction back and leaves
    // just the change of twist.
    skeleton::SkeletonAlign(s, before, twisted, na);
    local->m_X.Get()[na].q = twisted;
    // The nodes between the two bones must reflect the new twist before b's old rotation is put
    // back, since b's local rotation is then taken against its direct parent.
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, nb, na);
    global->m_X.Get()[nb].q = end;
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, nb, nb);
}

// Rolls the middle bone to follow the end bone's orientation, so that less twist is left in the
// joint between them. The middle bone's direction and the end's orientation both stay as they
// were. As in HumanFixTwist, global is scratch and is left relative to the middle bone's parent.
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
    // This is the end bone's local rotation when all its muscle values are 0, the same product
    // SkeletonSetDoF forms with an identity in the middle.
    const math::float4 zero = axes != nullptr ? math::normalize(math::quatMul(axes->m_PreQ, math::quatConj(axes->m_PostQ)))
                                              : math::float4(0, 0, 0, 1);
    // For an end that is a direct child, this is the rotation the middle bone would need for the
    // end to sit at zero. Only its roll survives the alignment that follows.
    math::float4 q = math::normalize(math::quatMul(end, math::quatConj(zero)));
    skeleton::SkeletonAlign(s, before, q, nm);
    local->m_X.Get()[nm].q = q;
    skeleton::SkeletonPoseComputeGlobalQ(s, local, global, ne, nm);
    global->m_X.Get()[ne].q = end;
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, ne, ne);
}

namespace
{
// A weight that is not a number becomes 0, because fmax returns the operand that is a number.
float Clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// The bone number is not range-checked and the skeleton must not be null. A bone without a usable
// node gives -1.
int32_t BoneNode(const Human& human, int32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < human.m_Skeleton->m_Count ? node : -1;
}

// Turns node toward the target as the head (or, for an eye, the eye
// itself) looks, then brings the poses below it along.
void LookAtStep(const Human& human, int32_t node, int32_t looker, const math::float4& axis,
                const math::float4& target, float weight, skeleton::SkeletonPose* local,
                skeleton::SkeletonPose* global)
{
    const skeleton::Skeleton* s = human.m_Skeleton.Get();
    math::xform* g = global->m_X.Get();
    const math::float4 q = AddAxis(&human, looker, g[looker].q);
    const math::float4 delta = GetLookAtDeltaQ(g[node].t, g[looker].t, q, axis, target, weight);
    g[node].q = math::normalize(math::quatMul(delta, g[node].q));
    skeleton::SkeletonPoseComputeLocalQ(s, global, local, node, node);
    // The whole pose is refreshed because turning a node also moves the looker, and the next step
    // measures from the looker's new place.
    skeleton::SkeletonPoseComputeGlobal(s, local, global);
}

// The look-at target pulled into the cone about the head's look axis that
// the clamp weight leaves open: none at 0, half a turn either way at 1.
math::float4 ClampLookAt(const Human& human, const math::float4& target, float clamp,
                         const skeleton::SkeletonPose* global)
{
    // The caller has to make sure the head has a node; the index is used unchecked.
    const int32_t head = BoneNode(human, 10);
    const math::xform& g = global->m_X.Get()[head];
    math::float4 eyes = g.t;
    const int32_t left = BoneNode(human, 21), right = BoneNode(human, 22);
    const skeleton::SkeletonPose* rest = human.m_SkeletonPose.Get();
    if (left >= 0 && right >= 0 && rest != nullptr && uint32_t(left) < rest->m_Count &&
        uint32_t(right) < rest->m_Count)
    {
        // The rest pose's eye positions are taken as offsets from the head, so their midpoint
        // follows the head's present turn and scale. Without both eyes the head's own position
        // stands in.
        const math::float4 mid = (rest->m_X.Get()[left].t + rest->m_X.Get()[right].t) * 0.5f;
        eyes = g.t + math::quatMulVec(g.q, g.s * mid);
    }
    const math::float4 v = target - eyes;
    const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const math::float4 look = math::quatMulVec(AddAxis(&human, head, g.q), math::float4(0, -distance, 0, 0));
    math::float4 r = math::quatArcRotate(look, v);
    // Both signs describe the same rotation; a w of at least 0 makes it the cosine of half the
    // smaller angle, comparable with c.
    if (r.w < 0.0f)
        r = -r;
    // The cone reaches (1 - clamp) * 180 degrees to each side of the look axis, and c is the
    // cosine of half of that. A clamp of 0.5 allows 90 degrees, so c is about 0.707: a target at
    // 60 degrees has r.w of about 0.866 and is returned unchanged.
    const float c = std::cos(((1.0f - clamp) * 180.0f * 0.017453292f) * 0.5f);
    if (!(c > r.w))
        return target;
    // k is 0 at the cone's edge and 1 for a target straight behind, where the result is straight
    // ahead. The pulled target therefore leaves the edge without a jump instead of stopping on it.
    // Since c exceeds r.w, which is at least 0, the division never meets a zero.
    const float k = (c - r.w) * (1.0f / c);
    const math::float4 axis(r.x * (1.0f - k), r.y * (1.0f - k), r.z * (1.0f - k), 0.0f);
    const float w = c + (1.0f - c) * k;
    // r' is not normalised: its own length scales the rotated look.
    return eyes + look * (2.0f * w * w - 1.0f) + axis * (2.0f * math::dot(axis, look)) +
           math::cross(axis, look) * (2.0f * w);
}
}

// Takes a rotation in global space, without the axis conversion, and makes it local against the
// parent's entry in global, which must be current. The scratch writes of HumanFixEndDoF go to
// work, so global stays readable. Only local holds the result.
void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose* local,
                       skeleton::SkeletonPose* global, skeleton::SkeletonPose* work)
{
    if (human == nullptr || human->m_Skeleton.IsNull() || goal < 0 || goal >= int32_t(kGoalCount))
        return;
    const HumanGoalInfo& info = s_HumanGoalInfo[goal];
    const int32_t node = BoneNode(*human, info.m_Index);
    if (node < 0)
        return;
    const int32_t parent = human->m_Skeleton->m_Node.Get()[node].m_ParentId;
    if (parent < 0)
        return;
    local->m_X.Get()[node].q = math::normalize(math::quatMul(math::quatConj(global->m_X.Get()[parent].q), rotation));
    HumanFixEndDoF(human, local, work, info.m_MidIndex, info.m_EndIndex);
}

void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local,
                   skeleton::SkeletonPose* global, skeleton::SkeletonPose* work)
{
    if (human == nullptr || pose == nullptr || local == nullptr || global == nullptr || work == nullptr ||
        human->m_Skeleton.IsNull())
        return;
    const skeleton::Skeleton* s = human->m_Skeleton.Get();
    // Every pose is walked whole: one of another skeleton is left alone.
    if (local->m_Count != s->m_Count || global->m_Count != s->m_Count || work->m_Count != s->m_Count)
        return;
    // The four lanes weigh the clamp, the body, the head with the neck, and the eyes, in that
    // order.
    const math::float4 weights(Clamp01(pose->m_LookAtWeight.x), Clamp01(pose->m_LookAtWeight.y),
                               Clamp01(pose->m_LookAtWeight.z), Clamp01(pose->m_LookAtWeight.w));
    const int32_t head = BoneNode(*human, 10);
    math::float4 target = pose->m_LookAtPosition;
    const bool looks = weights.x > 0.0f || weights.y > 0.0f || weights.z > 0.0f || weights.w > 0.0f;
    // The head is what every look is measured from.
    if (looks && head >= 0)
    {
        if (weights.x > 0.0f)
            target = ClampLookAt(*human, target, weights.x, global);
        const math::float4 up(0, 1, 0, 0);
        if (weights.y > 0.0f)
        {
            const int32_t spine = BoneNode(*human, 7), chest = BoneNode(*human, 8);
            // With a chest present the spine takes half the weight, and the chest then turns by
            // the full weight toward what is still missing.
            if (spine >= 0)
                LookAtStep(*human, spine, head, up, target, chest >= 0 ? weights.y * 0.5f : weights.y, local, global);
            if (chest >= 0)
                LookAtStep(*human, chest, head, up, target, weights.y, local, global);
        }
        if (weights.z > 0.0f)
        {
            if (const int32_t neck = BoneNode(*human, 9); neck >= 0)
                LookAtStep(*human, neck, head, up, target, weights.z * 0.5f, local, global);
            for (int step = 0; step < 3; ++step)
                LookAtStep(*human, head, head, up, target, weights.z * weights.z, local, global);
        }
        if (weights.w > 0.0f)
            for (int32_t bone : {21, 22})
                if (const int32_t eye = BoneNode(*human, bone); eye >= 0)
                    LookAtStep(*human, eye, eye, math::float4(-1, 0, 0, 0), target, weights.w, local, global);
    }
    // Positions come before rotations because solving a limb turns its bones and would spoil an
    // end rotation already set.
    for (int32_t g = 0; g < int32_t(kGoalCount); ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        const HumanGoalInfo& info = s_HumanGoalInfo[g];
        const int32_t top = BoneNode(*human, info.m_TopIndex), mid = BoneNode(*human, info.m_MidIndex),
                      end = BoneNode(*human, info.m_EndIndex);
        // The negated comparison also skips a weight that is not a number.
        if (!(goal.m_WeightT > 0.0f) || top < 0 || mid < 0 || end < 0)
            continue;
        skeleton::SkeletonPoseComputeGlobal(s, local, global);
        const math::float4 p = global->m_X.Get()[end].t;
        // The stretch is judged against the point the weight lets the limb reach, while the joint
        // solve gets the full goal and applies the weight itself.
        const math::float4 reach = p + (goal.m_X.t - p) * goal.m_WeightT;
        const float stretch = (g < 2 ? human->m_LegStretch : human->m_ArmStretch) * goal.m_WeightT;
        skeleton::Skeleton2BoneAdjustLength(s, top, mid, end, reach, stretch, local, global);
        skeleton::SkeletonPoseComputeGlobal(s, local, global);
        skeleton::Skeleton2BoneIK(s, top, mid, end, goal.m_X.t, goal.m_WeightT, local, global);
    }
    for (int32_t g = 0; g < int32_t(kGoalCount); ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        const int32_t end = BoneNode(*human, s_HumanGoalInfo[g].m_EndIndex);
        if (!(goal.m_WeightR > 0.0f) || end < 0)
            continue;
        skeleton::SkeletonPoseComputeGlobal(s, local, global);
        const math::float4 current = AddAxis(human, end, global->m_X.Get()[end].q);
        // Goal rotations are given in the axis frame, so the blend happens there and RemoveAxis
        // then returns to the node's own rotation.
        const math::float4 wanted = math::quatLerp(current, goal.m_X.q, goal.m_WeightR);
        ReachGoalRotation(human, RemoveAxis(human, end, wanted), g, local, global, work);
    }
    skeleton::SkeletonPoseComputeGlobal(s, local, global);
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
    // The lower pair of a limb goes first. In the reverse order, twist handed from the upper bone
    // to the middle one would be scaled again and partly passed on to the hand or foot.
    for (const Pair& pair : kPairs)
        HumanFixTwist(human, local, global, pair.a, pair.b, math::float1(human->*pair.weight));
}
}
}
