// Human pose arithmetic: masked and muscle-only copies, deltas that add
// back, mirroring (twice is identity), weighted blends and override and
// additive layers through the body mask.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/human/human.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"

namespace file_Runtime_Kinetra_KinetraHumanPoseOpsTests
{
using namespace Kinetra;
using namespace Kinetra::human;
using math::float4;

namespace
{
using KinetraTest::AxisTurn;

// Every animated part distinct, scales 1 unless asked.
HumanPose Sample(float base, float scale = 1.0f)
{
    HumanPose p;
    // The turn about y grows with base as the translation does, so samples of different base
    // differ in both: base 3 turns by 0.33, base 9 by 0.39.
    p.m_RootX = math::xform{float4(base, 1.0f, 2.0f, 0.0f), AxisTurn(1, 0.3f + base * 0.01f), float4(scale, scale, scale, 1)};
    // Each goal is turned about x by its index and about z by base. Two axes make the order of
    // quaternion products matter, which turns about y alone, as in the root, would hide.
    for (int g = 0; g < kGoalCount; ++g)
        p.m_GoalArray[g].m_X = math::xform{float4(base + float(g), -1.0f, 0.5f, 0.0f),
                                           math::normalize(math::quatMul(AxisTurn(0, 0.2f * float(g + 1)), AxisTurn(2, base * 0.02f))),
                                           float4(scale, scale, scale, 1)};
    for (int i = 0; i < kMuscleCount; ++i)
        p.m_DoFArray[i] = base * 0.01f + float(i) * 0.01f;
    // Fingers ignore base. The left hand is positive and the right negative, so a cleared or
    // exchanged hand shows up whatever the bases are.
    for (int i = 0; i < hand::kDoFCount; ++i)
    {
        p.m_LeftHandPose.m_DoFArray[i] = 0.5f + float(i) * 0.01f;
        p.m_RightHandPose.m_DoFArray[i] = -0.5f - float(i) * 0.01f;
    }
    // Gives one goal a weight, by which the tests below see that copying, clearing and mirroring
    // leave weights alone.
    p.m_GoalArray[1].m_WeightT = 0.7f;
    return p;
}

void ExpectNear(const math::xform& expected, const math::xform& actual, const char* what, float tolerance = 1e-5f)
{
    // q and -q are the same rotation, so the actual quaternion is brought to the expected one's
    // side before its components are compared.
    const float sign = math::dot(expected.q, actual.q) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR((&actual.t.x)[i], (&expected.t.x)[i], tolerance) << what;
        EXPECT_NEAR(sign * (&actual.q.x)[i], (&expected.q.x)[i], tolerance) << what;
        EXPECT_NEAR((&actual.s.x)[i], (&expected.s.x)[i], tolerance) << what;
    }
}
}

TEST(KinetraHumanPoseOps, CopiesWholeMaskedAndMusclesOnly)
{
    const HumanPose source = Sample(3.0f);
    HumanPose pose = Sample(9.0f);
    // The bool overload takes muscles and fingers and leaves the root transform as it was.
    HumanPoseCopy(pose, source, true);
    EXPECT_EQ(pose.m_RootX, Sample(9.0f).m_RootX);
    EXPECT_EQ(pose.m_DoFArray[30], source.m_DoFArray[30]);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], source.m_RightHandPose.m_DoFArray[19]);

    HumanPose masked = Sample(9.0f);
    HumanPoseCopy(masked, source, HumanPoseMask::Full());
    EXPECT_EQ(masked.m_RootX, source.m_RootX);
    EXPECT_EQ(masked.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X);

    // Bit 0 is the root, bit 1 + i muscle i, bit 53 + g goal g, and bit 58 the right hand's
    // fingers.
    HumanPoseMask some;
    some.set(1 + 7);   // muscle 7
    some.set(53 + 2);  // left hand goal
    some.set(58);      // right hand fingers
    // A masked copy resets what lies outside the mask instead of keeping it. The pose holds all of
    // source by now, so muscle 8 has to fall from 0.11 to 0, and the root and goal 1 to the
    // identity.
    HumanPoseCopy(masked, source, some);
    EXPECT_EQ(masked.m_DoFArray[7], source.m_DoFArray[7]);
    EXPECT_EQ(masked.m_DoFArray[8], 0.0f);
    EXPECT_EQ(masked.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X);
    EXPECT_EQ(masked.m_GoalArray[1].m_X, math::xform());
    EXPECT_EQ(masked.m_RootX, math::xform());
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(masked.m_RightHandPose.m_DoFArray[3], source.m_RightHandPose.m_DoFArray[3]);
    // Goal weights are not animated parts.
    EXPECT_EQ(masked.m_GoalArray[1].m_WeightT, 0.7f);

    HumanPoseClear(masked);
    EXPECT_EQ(masked.m_GoalArray[2].m_X, math::xform());
    EXPECT_EQ(masked.m_DoFArray[7], 0.0f);
    EXPECT_EQ(masked.m_GoalArray[1].m_WeightT, 0.7f);
}

TEST(KinetraHumanPoseOps, DeltasAddBack)
{
    const HumanPose a = Sample(2.0f);
    const HumanPose b = Sample(-1.0f);
    HumanPose d;
    HumanPoseSub(d, a, b);
    // The scale of a delta between equal scales is one, not the zero that plain subtraction would
    // leave.
    EXPECT_EQ(d.m_RootX.s, float4(1, 1, 1, 1));
    HumanPose back;
    // The pose comes before the delta here. Goal 3 mixes turns about x and z, so a delta
    // multiplied on the wrong side would miss a. Muscle 51 goes 0.53 - 0.50 = 0.03 and back to
    // 0.53.
    HumanPoseAdd(back, b, d);
    ExpectNear(a.m_RootX, back.m_RootX, "root");
    ExpectNear(a.m_GoalArray[3].m_X, back.m_GoalArray[3].m_X, "goal");
    EXPECT_NEAR(back.m_DoFArray[51], a.m_DoFArray[51], 1e-6f);
    // In place: the destination may be a source.
    HumanPose same = a;
    HumanPoseSub(same, same, b);
    EXPECT_EQ(same.m_RootX, d.m_RootX);
    // The result comes from a and the weight alone; what the destination held is overwritten.
    HumanPoseWeight(same, a, 0.0f);
    EXPECT_EQ(same.m_RootX.t, float4(0, 0, 0, 0));
    EXPECT_EQ(same.m_DoFArray[10], 0.0f);
}

TEST(KinetraHumanPoseOps, MirrorTwiceIsTheSamePose)
{
    const HumanPose original = Sample(1.5f);
    HumanPose pose = original;
    // Source and destination are one object, so both sides of an exchanged pair must be read
    // before either is written.
    HumanPoseMirror(pose, pose);
    EXPECT_EQ(pose.m_DoFArray[12], original.m_DoFArray[12]);    // left eye down-up kept
    EXPECT_EQ(pose.m_DoFArray[13], -original.m_DoFArray[13]);   // negated
    EXPECT_EQ(pose.m_DoFArray[1], -original.m_DoFArray[1]);
    EXPECT_EQ(pose.m_DoFArray[34], original.m_DoFArray[43]);    // arms exchanged
    EXPECT_EQ(pose.m_DoFArray[26], original.m_DoFArray[18]);    // legs exchanged
    EXPECT_EQ(pose.m_RootX.t.x, -original.m_RootX.t.x);
    // Goals change places and flip x as well: goal 1 stood at x = 2.5, so goal 0 ends at -2.5.
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t.x, -original.m_GoalArray[1].m_X.t.x);
    // Fingers change hands without a change of sign: the left hand's value 4 becomes -0.54.
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[4], original.m_RightHandPose.m_DoFArray[4]);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.7f);  // weights stay with their index
    HumanPoseMirror(pose, pose);
    // The comparisons are exact, so mirroring may only exchange values and flip signs; any step
    // that rounds, such as a renormalization, could break them.
    EXPECT_EQ(pose.m_RootX, original.m_RootX);
    for (int g = 0; g < kGoalCount; ++g)
        EXPECT_EQ(pose.m_GoalArray[g].m_X, original.m_GoalArray[g].m_X) << g;
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], original.m_DoFArray[i]) << i;
}

TEST(KinetraHumanPoseOps, BlendAndLayers)
{
    HumanPose a = Sample(2.0f, 2.0f);
    HumanPose* one[1] = {&a};
    const float half[1] = {0.5f};
    HumanPose blended;
    // Weights are not divided by their sum. At 0.5 the root's x goes from 2 to 1 and its scale
    // from 2 to 1, while the rotation gets the missing half from the identity and is then
    // normalized.
    HumanPoseBlend(blended, one, half, 1);
    EXPECT_EQ(blended.m_RootX.t, a.m_RootX.t * 0.5f);
    EXPECT_EQ(blended.m_RootX.s, a.m_RootX.s * 0.5f);
    const float4 expected = math::normalize(a.m_RootX.q * 0.5f + float4(0, 0, 0, 0.5f));
    EXPECT_NEAR(blended.m_RootX.q.y, expected.y, 1e-6f);
    EXPECT_NEAR(blended.m_DoFArray[20], a.m_DoFArray[20] * 0.5f, 1e-6f);
    // With no poses the rotation is all identity, but the scale is a weighted sum and so ends at
    // zero, not one.
    HumanPoseBlend(blended, one, half, 0);
    EXPECT_EQ(blended.m_GoalArray[0].m_X.q, float4(0, 0, 0, 1));
    EXPECT_EQ(blended.m_GoalArray[0].m_X.s, float4(0, 0, 0, 0));

    const HumanPose base = Sample(0.0f);
    const HumanPose layer = Sample(5.0f, 3.0f);
    HumanPoseMask mask;
    mask.set(0);
    mask.set(1 + 4);
    // A weight of zero or below must leave the pose exactly as it was, in both kinds of layer.
    for (float weight : {0.0f, -1.0f})
    {
        HumanPose pose = base;
        HumanPoseAddOverrideLayer(pose, layer, weight, HumanPoseMask::Full());
        HumanPoseAddAdditiveLayer(pose, layer, weight, HumanPoseMask::Full());
        EXPECT_EQ(pose.m_RootX, base.m_RootX) << weight;
        EXPECT_EQ(pose.m_DoFArray[4], base.m_DoFArray[4]) << weight;
    }
    HumanPose over = base;
    // At full weight the masked parts become the layer's, scale 3 included. Parts outside the mask
    // keep the base, where a masked copy would reset them.
    HumanPoseAddOverrideLayer(over, layer, 1.0f, mask);
    EXPECT_EQ(over.m_RootX, layer.m_RootX);
    EXPECT_EQ(over.m_DoFArray[4], layer.m_DoFArray[4]);
    EXPECT_EQ(over.m_DoFArray[5], base.m_DoFArray[5]);
    EXPECT_EQ(over.m_GoalArray[0].m_X, base.m_GoalArray[0].m_X);
    // The assignment restores the base first, since the call above has already written to over.
    // Muscle 4 becomes 0.75 * 0.04 + 0.25 * 0.09 = 0.0525.
    HumanPoseAddOverrideLayer(over = base, layer, 0.25f, mask);
    EXPECT_NEAR(over.m_DoFArray[4], 0.75f * base.m_DoFArray[4] + 0.25f * layer.m_DoFArray[4], 1e-6f);

    HumanPose added = base;
    // An additive weight is not clamped to one: muscle 9 becomes 0.09 + 2 * 0.14 = 0.37. Scales
    // stay the base's although the layer's are 3.
    HumanPoseAddAdditiveLayer(added, layer, 2.0f, HumanPoseMask::Full());
    EXPECT_EQ(added.m_RootX.s, base.m_RootX.s);
    EXPECT_EQ(added.m_GoalArray[2].m_X.s, base.m_GoalArray[2].m_X.s);
    EXPECT_NEAR(added.m_DoFArray[9], base.m_DoFArray[9] + 2.0f * layer.m_DoFArray[9], 1e-6f);
}
}

#include "Runtime/Kinetra/animation/controller.h"

namespace file_Runtime_Kinetra_KinetraHumanPoseOpsTests
{
TEST(KinetraHumanPoseOps, LayersComposeIntoFullAndBasePoses)
{
    const HumanPose layer0 = Sample(1.0f);
    const HumanPose layer1 = Sample(6.0f);
    Human human;
    human.m_HasLeftHand = true;
    HumanPose full, base;
    // Bits 19 to 34 stand for muscles 18 to 33, one above the muscle index because the root has
    // bit 0.
    HumanPoseMask legs;
    for (uint32_t bit = 19; bit <= 34; ++bit)
        legs.set(bit);
    // Layer 0 starts both poses and its weight is not applied: it is 0 here, yet muscle 20 arrives
    // as 0.21. The base pose gets it too, although the mask has no root bit.
    animation::AddHumanLayer(&human, &layer0, legs, 0, 0.0f, false, &full, &base);
    EXPECT_EQ(base.m_DoFArray[20], layer0.m_DoFArray[20]);
    EXPECT_EQ(full.m_DoFArray[20], layer0.m_DoFArray[20]);
    EXPECT_EQ(full.m_DoFArray[5], 0.0f);  // outside the mask
    // Weight 0 changes neither pose.
    const HumanPose fullBefore = full, baseBefore = base;
    animation::AddHumanLayer(&human, &layer1, HumanPoseMask::Full(), 1, 0.0f, false, &full, &base);
    EXPECT_EQ(full.m_DoFArray[20], fullBefore.m_DoFArray[20]);
    // A later override layer: the hand the human lacks stays; without the
    // root bit the base pose stays.
    HumanPoseMask noRoot = HumanPoseMask::Full();
    noRoot.set(0, false);
    animation::AddHumanLayer(&human, &layer1, noRoot, 1, 1.0f, false, &full, &base);
    EXPECT_EQ(full.m_DoFArray[5], layer1.m_DoFArray[5]);
    EXPECT_EQ(full.m_LeftHandPose.m_DoFArray[2], layer1.m_LeftHandPose.m_DoFArray[2]);
    EXPECT_EQ(full.m_RightHandPose.m_DoFArray[2], fullBefore.m_RightHandPose.m_DoFArray[2]);
    EXPECT_EQ(base.m_DoFArray[5], baseBefore.m_DoFArray[5]);
    // With the root bit set, the same layer now reaches the base pose as well, and muscle 5
    // becomes 0.11 there.
    animation::AddHumanLayer(&human, &layer1, HumanPoseMask::Full(), 2, 1.0f, false, &full, &base);
    EXPECT_EQ(base.m_DoFArray[5], layer1.m_DoFArray[5]);

    // Slots: one of full weight is copied, and the interrupted pose follows.
    HumanPose slot = Sample(3.0f);
    HumanPose* slots[1] = {&slot};
    const float one[1] = {1.0f};
    HumanPose layer, interrupted;
    animation::BlendHumanStates(slots, one, 1, &layer, &interrupted);
    // Exact equality holds because the pose is copied; a blend would renormalize the rotation and
    // could change its last bits.
    EXPECT_EQ(layer.m_RootX, slot.m_RootX);
    EXPECT_EQ(interrupted.m_DoFArray[40], slot.m_DoFArray[40]);
}
}
