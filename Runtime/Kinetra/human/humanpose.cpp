// Human pose arithmetic: copies, deltas, weights, mirroring, blends and
// layers.
#include "Runtime/Kinetra/human/human.h"

#include <algorithm>
#include <utility>

#include "Runtime/Kinetra/generic/LinearScaleBlending.h"

namespace Kinetra
{
namespace
{
// Treats a human pose as one flat set of muscle and finger values plus five transforms, and builds
// copying, deltas, blending and layering on that view. ForEachValue runs a small function over the
// scalars, while loops over Transform handle the goals and the root, whose rotations need
// composing instead of adding. Both supply the bit under which a mask selects a value. Only values
// and transforms are written; goal weights and look-at fields stay as they were. Differences from
// HumanPoseSub are what HumanPoseAdd and the additive layer put back on.
const float BodyDoFMirror[6] = {1, -1, -1, 1, -1, -1};
const float HeadDoFMirror[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
}

namespace human
{
namespace
{
// Muscle i is tested at bit i + 1, so muscle 51 has bit 52, just below the goals. All fingers of a
// hand share one bit and are masked together.
enum
{
    kRootBit = 0,
    kFirstMuscleBit = 1,
    kFirstGoalBit = 53,
    kLeftHandBit = 57,
    kRightHandBit = 58,
};

// The five animated transforms: the goals, then the root.
template <class Pose>
auto* Transform(Pose& pose, int index)
{
    // Index kGoalCount stands for the root, which is why the loops over the transforms run to
    // kGoalCount inclusive.
    return index < kGoalCount ? &pose.m_GoalArray[index].m_X : &pose.m_RootX;
}

uint32_t TransformBit(int index) { return index < kGoalCount ? kFirstGoalBit + index : kRootBit; }

// Every scalar of the pose (muscles, then both hands' fingers) through f.
template <class F>
void ForEachValue(HumanPose& pose, const HumanPose* a, const HumanPose* b, F f)
{
    // A null input reads as 0. Each element is read before the same element is written, so pose
    // may also be passed as a or b; the blend and both layers depend on that.
    for (int i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = f(a ? a->m_DoFArray[i] : 0.0f, b ? b->m_DoFArray[i] : 0.0f, i + kFirstMuscleBit);
    for (int i = 0; i < hand::kDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = f(a ? a->m_LeftHandPose.m_DoFArray[i] : 0.0f,
                                              b ? b->m_LeftHandPose.m_DoFArray[i] : 0.0f, kLeftHandBit);
        pose.m_RightHandPose.m_DoFArray[i] = f(a ? a->m_RightHandPose.m_DoFArray[i] : 0.0f,
                                               b ? b->m_RightHandPose.m_DoFArray[i] : 0.0f, kRightHandBit);
    }
}

// Expresses a in the frame of b, so that composing b with the result gives a back. Scale is not
// part of the delta and keeps its default.
math::xform Relative(const math::xform& a, const math::xform& b)
{
    math::xform r;
    const math::float4 inverse = math::quatConj(b.q);
    r.t = math::quatMulVec(inverse, a.t - b.t);
    r.q = math::normalize(math::quatMul(inverse, a.q));
    return r;
}

// Reflects across the plane x = 0: the x position and the y and z parts of the rotation change
// sign. A quarter turn about z, (0, 0, 0.707, 0.707), becomes one the other way. The extra turn is
// applied in the transform's own frame, and one with w of 1 is the identity and is skipped.
math::xform MirrorTransform(const math::xform& x, const math::float4& turn)
{
    math::xform r = x;
    r.t.x = -x.t.x;
    const math::float4 m(x.q.x, -x.q.y, -x.q.z, x.q.w);
    r.q = turn.w == 1.0f ? m : math::quatMul(m, turn);
    return r;
}
}

void HumanPoseClear(HumanPose& pose)
{
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = math::xform();
    ForEachValue(pose, nullptr, nullptr, [](float, float, uint32_t) { return 0.0f; });
}

// With musclesOnly set, the goals and the root keep what pose already held; muscles and fingers
// are copied either way.
void HumanPoseCopy(HumanPose& pose, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
        for (int k = 0; k <= kGoalCount; ++k)
            *Transform(pose, k) = *Transform(source, k);
    std::copy(source.m_DoFArray, source.m_DoFArray + kMuscleCount, pose.m_DoFArray);
    hand::HandPoseCopy(source.m_LeftHandPose, pose.m_LeftHandPose);
    hand::HandPoseCopy(source.m_RightHandPose, pose.m_RightHandPose);
}

void HumanPoseCopy(HumanPose& pose, const HumanPose& source, const HumanPoseMask& mask)
{
    const HumanPoseMask full = HumanPoseMask::Full();
    if (mask.word0 == full.word0 && mask.word1 == full.word1)
    {
        HumanPoseCopy(pose, source, false);
        return;
    }
    // Values outside the mask are reset to 0 or a default transform, not kept. Use the override
    // layer to leave them alone.
    ForEachValue(pose, &source, nullptr, [&](float a, float, uint32_t bit) { return mask.test(bit) ? a : 0.0f; });
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = mask.test(TransformBit(k)) ? *Transform(source, k) : math::xform();
}

// The transforms are composed with b in a's frame, so swapping a and b changes the result even
// though the scalars merely add.
void HumanPoseAdd(HumanPose& pose, const HumanPose& a, const HumanPose& b)
{
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = math::xformMul(*Transform(a, k), *Transform(b, k));
    ForEachValue(pose, &a, &b, [](float x, float y, uint32_t) { return x + y; });
}

void HumanPoseSub(HumanPose& pose, const HumanPose& a, const HumanPose& b)
{
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = Relative(*Transform(a, k), *Transform(b, k));
    ForEachValue(pose, &a, &b, [](float x, float y, uint32_t) { return x - y; });
}

void HumanPoseWeight(HumanPose& pose, const HumanPose& source, float weight)
{
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = lsb::xformWeight(*Transform(source, k), weight);
    ForEachValue(pose, &source, nullptr, [&](float x, float, uint32_t) { return weight * x; });
}

// Works in place, so pose must already hold the pose to be mirrored.
void HumanPoseMirror(HumanPose& pose, const HumanPose&)
{
    for (int i = 0; i < 6; ++i)
        pose.m_DoFArray[i] *= BodyDoFMirror[i];
    for (int i = 0; i < 12; ++i)
        pose.m_DoFArray[6 + i] *= HeadDoFMirror[i];
    // Muscles 43 to 51 trade places with 34 to 42, and 26 to 33 with 18 to 25. These swap sides
    // without a sign change, unlike the first 18, which change sign in place.
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[43 + i], pose.m_DoFArray[34 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[26 + i], pose.m_DoFArray[18 + i]);
    const math::float4 feetTurn(0.0f, 1.0f, 0.0f, 0.0f);
    const math::float4 handTurn(0.0f, 0.0f, 1.0f, 0.0f);
    // A copy is needed because the goal is overwritten before its old value is used for the other
    // side.
    const math::xform leftFoot = pose.m_GoalArray[kLeftFootGoal].m_X;
    pose.m_GoalArray[kLeftFootGoal].m_X = MirrorTransform(pose.m_GoalArray[kRightFootGoal].m_X, feetTurn);
    pose.m_GoalArray[kRightFootGoal].m_X = MirrorTransform(leftFoot, feetTurn);
    const math::xform leftHand = pose.m_GoalArray[kLeftHandGoal].m_X;
    pose.m_GoalArray[kLeftHandGoal].m_X = MirrorTransform(pose.m_GoalArray[kRightHandGoal].m_X, handTurn);
    pose.m_GoalArray[kRightHandGoal].m_X = MirrorTransform(leftHand, handTurn);
    pose.m_RootX = MirrorTransform(pose.m_RootX, math::float4(0.0f, 0.0f, 0.0f, 1.0f));
    std::swap_ranges(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + hand::kDoFCount,
                     pose.m_RightHandPose.m_DoFArray);
}

// Adds up the weighted poses from zero. Since pose is cleared first, it must not be one of the
// inputs.
void HumanPoseBlend(HumanPose& pose, HumanPose* const* poses, const float* weights, uint32_t count)
{
    const math::xform zero{math::float4(), math::float4(), math::float4()};
    for (int k = 0; k <= kGoalCount; ++k)
        *Transform(pose, k) = zero;
    ForEachValue(pose, nullptr, nullptr, [](float, float, uint32_t) { return 0.0f; });
    float sum = 0.0f;
    for (uint32_t n = 0; n < count; ++n)
    {
        const float w = weights[n];
        // The weight of a null pose still counts toward the sum although it contributes nothing.
        sum += w;
        if (poses[n] == nullptr)
            continue;
        const HumanPose& p = *poses[n];
        ForEachValue(pose, &pose, &p, [&](float acc, float x, uint32_t) { return acc + w * x; });
        for (int k = 0; k <= kGoalCount; ++k)
        {
            math::xform& x = *Transform(pose, k);
            const math::xform& from = *Transform(p, k);
            x.t = x.t + from.t * w;
            // q and -q are the same rotation but would cancel when added, so an input on the far
            // side is added negated.
            x.q = x.q + from.q * (math::dot(x.q, from.q) < 0.0f ? -w : w);
            x.s = x.s + from.s * w;
        }
    }
    // Weight missing from a full 1 is filled with the identity rotation: 0.5 and 0.2 leave 0.3 for
    // it. With no poses at all this keeps the quaternion from being zero when it is normalised.
    const float missing = std::min(1.0f, std::max(0.0f, 1.0f - sum));
    for (int k = 0; k <= kGoalCount; ++k)
    {
        math::xform& x = *Transform(pose, k);
        x.q = math::normalize(x.q + math::float4(0.0f, 0.0f, 0.0f, missing));
    }
}

void HumanPoseAddOverrideLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    // From 1 upward the layer replaces the values outright, so a larger weight does not overshoot.
    // Below that it blends: 0.2 under a layer value of 1 at weight 0.25 gives 0.4.
    const bool whole = weight >= 1.0f;
    ForEachValue(pose, &pose, &layer, [&](float current, float over, uint32_t bit) {
        if (!mask.test(bit))
            return current;
        return whole ? over : (1.0f - weight) * current + weight * over;
    });
    for (int k = 0; k <= kGoalCount; ++k)
        if (mask.test(TransformBit(k)))
            *Transform(pose, k) = whole ? *Transform(layer, k) : lsb::xformBlend(*Transform(pose, k), *Transform(layer, k), weight);
}

// The layer holds differences, not a full pose. The weight has no upper limit here, so 2 applies
// the difference twice, and values outside the mask keep their current state.
void HumanPoseAddAdditiveLayer(HumanPose& pose, const HumanPose& layer, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    ForEachValue(pose, &pose, &layer, [&](float current, float add, uint32_t bit) {
        return mask.test(bit) ? current + weight * add : current;
    });
    for (int k = 0; k <= kGoalCount; ++k)
        if (mask.test(TransformBit(k)))
            *Transform(pose, k) = math::xformMul(*Transform(pose, k), lsb::xformWeight(*Transform(layer, k), weight));
}
}
}
