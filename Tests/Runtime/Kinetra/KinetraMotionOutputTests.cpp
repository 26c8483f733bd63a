// Root-motion outputs: which groups the flags and the body mask select,
// weighted blends (partial weights, opposite hemispheres, no inputs), and
// override and additive layering.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/animation/motionoutput.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"

namespace file_Runtime_Kinetra_KinetraMotionOutputTests
{
using namespace Kinetra;
using namespace Kinetra::animation;
using math::float4;

namespace
{
using KinetraTest::AxisTurn;

void ExpectNear(const float4& expected, const float4& actual, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// Every transform distinct: translation i, a turn of 0.1·(i+1) about y.
MotionOutput Sample(float base)
{
    MotionOutput o;
    math::xform* all[8] = {&o.m_DX,          &o.m_MotionX,       &o.m_MotionStartX,   &o.m_MotionStopX,
                           &o.m_PrevRootX,   &o.m_PrevLeftFootX, &o.m_PrevRightFootX, &o.m_TargetX};
    for (int i = 0; i < 8; ++i)
    {
        all[i]->t = float4(base + float(i), 1.0f, 0.0f, 0.0f);
        all[i]->q = AxisTurn(1, 0.1f * float(i + 1) + base * 0.01f);
        all[i]->s = float4(2.0f, 2.0f, 2.0f, 1.0f);
    }
    o.m_GravityWeight = 0.5f + base * 0.01f;
    return o;
}

human::HumanPoseMask RootOnly()
{
    human::HumanPoseMask mask;
    mask.set(0);
    return mask;
}
}

TEST(KinetraMotionOutput, LegMaskAndGroups)
{
    human::HumanPoseMask mask = human::HumanPoseMask::Full();
    EXPECT_TRUE(human::MaskHasLegs(mask));
    mask.set(34, false);
    EXPECT_FALSE(human::MaskHasLegs(mask));
    EXPECT_FALSE(mask.test(59));
    mask.set(0, false);

    struct Case
    {
        bool motion, human;
        human::HumanPoseMask mask;
        bool delta, motionGroup, previous, target;
    };
    const Case cases[] = {
        {true, false, {}, true, true, false, false},
        {false, true, human::HumanPoseMask::Full(), true, false, true, true},
        {false, true, RootOnly(), true, false, false, true},
        {false, true, mask, false, false, false, false},  // no root, legs incomplete
        {false, false, human::HumanPoseMask::Full(), false, false, false, false},
    };
    const MotionOutput in = Sample(10.0f);
    for (const Case& c : cases)
    {
        MotionOutput out;
        MotionOutputCopy(&out, &in, c.motion, c.human, c.mask);
        EXPECT_EQ(out.m_DX == in.m_DX, c.delta);
        EXPECT_EQ(out.m_GravityWeight == in.m_GravityWeight, c.delta);
        EXPECT_EQ(out.m_MotionStopX == in.m_MotionStopX, c.motionGroup);
        EXPECT_EQ(out.m_PrevRightFootX == in.m_PrevRightFootX, c.previous);
        EXPECT_EQ(out.m_TargetX == in.m_TargetX, c.target);
    }
}

TEST(KinetraMotionOutput, BlendWeights)
{
    const human::HumanPoseMask full = human::HumanPoseMask::Full();
    MotionOutput a = Sample(0.0f);
    MotionOutput b = Sample(4.0f);
    MotionOutput out;
    MotionOutput* inputs[2] = {&a, &b};

    // One input of weight 1: its translations and rotations, unit scale.
    const float one[1] = {1.0f};
    MotionOutputBlend(&out, inputs, one, 1, true, true, full);
    ExpectNear(a.m_MotionStopX.t, out.m_MotionStopX.t, "single t");
    ExpectNear(a.m_PrevLeftFootX.q, out.m_PrevLeftFootX.q, "single q");
    ExpectNear(float4(1, 1, 1, 1), out.m_DX.s, "single s");
    EXPECT_NEAR(out.m_GravityWeight, a.m_GravityWeight, 1e-6f);

    // Weights 0.25 + 0.25: translations halved, rotation halfway from
    // identity, gravity the weighted mean.
    const float quarter[2] = {0.25f, 0.25f};
    MotionOutputBlend(&out, inputs, quarter, 2, true, false, full);
    ExpectNear((a.m_MotionX.t + b.m_MotionX.t) * 0.25f, out.m_MotionX.t, "half t");
    const float4 mixed = (a.m_MotionX.q + b.m_MotionX.q) * 0.25f + float4(0, 0, 0, 0.5f);
    ExpectNear(math::normalize(mixed), out.m_MotionX.q, "half q");
    EXPECT_NEAR(out.m_GravityWeight, (a.m_GravityWeight + b.m_GravityWeight) * 0.5f, 1e-6f);
    // Unselected groups keep the reset values.
    ExpectNear(float4(0, 0, 0, 0), out.m_PrevRootX.q, "unselected q");
    ExpectNear(float4(0, 0, 0, 0), out.m_TargetX.t, "unselected t");

    // Opposite hemispheres: the second joins with its sign flipped.
    MotionOutput c = a;
    c.m_DX.q = -AxisTurn(1, 0.5f);
    a.m_DX.q = AxisTurn(1, 0.3f);
    MotionOutput* pair[2] = {&a, &c};
    const float halves[2] = {0.5f, 0.5f};
    MotionOutputBlend(&out, pair, halves, 2, true, false, full);
    ExpectNear(AxisTurn(1, 0.4f), out.m_DX.q, "shorter arc", 1e-3f);

    // No inputs: identity in the selected groups only.
    MotionOutputBlend(&out, inputs, halves, 0, false, true, RootOnly());
    ExpectNear(float4(0, 0, 0, 1), out.m_DX.q, "empty selected");
    ExpectNear(float4(0, 0, 0, 1), out.m_TargetX.q, "empty target");
    ExpectNear(float4(0, 0, 0, 0), out.m_MotionX.q, "empty unselected");
    EXPECT_EQ(out.m_GravityWeight, 0.0f);
}

TEST(KinetraMotionOutput, OverrideAndAdditiveLayers)
{
    const human::HumanPoseMask full = human::HumanPoseMask::Full();
    const MotionOutput base = Sample(0.0f);
    const MotionOutput layer = Sample(8.0f);

    for (float weight : {1.0f, 3.0f, NAN})
    {
        MotionOutput out = base;
        MotionAddOverrideLayer(&out, &layer, weight, true, false, full);
        EXPECT_EQ(out.m_MotionX, layer.m_MotionX) << weight;
        EXPECT_EQ(out.m_PrevRootX, base.m_PrevRootX) << weight;  // not selected
    }
    MotionOutput out = base;
    MotionAddOverrideLayer(&out, &layer, 0.0f, true, false, full);
    ExpectNear(base.m_MotionX.t, out.m_MotionX.t, "override 0 t");
    ExpectNear(base.m_MotionX.q, out.m_MotionX.q, "override 0 q");
    out = base;
    MotionAddOverrideLayer(&out, &layer, 0.5f, true, false, full);
    ExpectNear((base.m_DX.t + layer.m_DX.t) * 0.5f, out.m_DX.t, "override half t");
    EXPECT_NEAR(out.m_GravityWeight, (base.m_GravityWeight + layer.m_GravityWeight) * 0.5f, 1e-6f);

    out = base;
    MotionAddAdditiveLayer(&out, &layer, 0.0f, true, true, full);
    ExpectNear(base.m_TargetX.t, out.m_TargetX.t, "additive 0 t");
    ExpectNear(base.m_TargetX.q, out.m_TargetX.q, "additive 0 q");
    EXPECT_EQ(out.m_GravityWeight, base.m_GravityWeight);
    out = base;
    MotionAddAdditiveLayer(&out, &layer, 1.0f, true, false, full);
    const math::xform expected = math::xformMul(base.m_DX, math::xform{layer.m_DX.t, layer.m_DX.q, float4(1, 1, 1, 1)});
    ExpectNear(expected.t, out.m_DX.t, "additive 1 t");
    ExpectNear(expected.q, out.m_DX.q, "additive 1 q");
    EXPECT_NEAR(out.m_GravityWeight, base.m_GravityWeight + layer.m_GravityWeight, 1e-6f);

    // Human flag without the root bit: neither delta nor target moves.
    human::HumanPoseMask legsOnly = full;
    legsOnly.set(0, false);
    out = base;
    MotionAddAdditiveLayer(&out, &layer, 1.0f, false, true, legsOnly);
    EXPECT_EQ(out.m_DX, base.m_DX);
    EXPECT_EQ(out.m_TargetX, base.m_TargetX);
    EXPECT_FALSE(out.m_PrevLeftFootX == base.m_PrevLeftFootX);

    // Every transform of a cleared output is the identity (a compiler that
    // merges the clear's stores into vectors has been seen to get every
    // second one wrong).
    MotionOutputClear(&out);
    const math::xform* cleared[] = {&out.m_DX,         &out.m_MotionX,       &out.m_MotionStartX,
                                    &out.m_MotionStopX, &out.m_PrevRootX,     &out.m_PrevLeftFootX,
                                    &out.m_PrevRightFootX, &out.m_TargetX};
    for (const math::xform* x : cleared)
        EXPECT_EQ(*x, math::xform()) << "transform " << (x - cleared[0]);
    EXPECT_EQ(out.m_GravityWeight, 0.0f);
}
}

namespace file_Runtime_Kinetra_KinetraMotionOutputTests
{
TEST(KinetraMotionOutput, LayerBlendAndComposition)
{
    const human::HumanPoseMask full = human::HumanPoseMask::Full();
    MotionOutput a = Sample(0.0f);
    MotionOutput b = Sample(4.0f);
    MotionOutput* slots[2] = {&a, &b};
    MotionOutput layer, interrupted;

    // One slot of full weight is copied as it is, scale included.
    const float one[1] = {1.0f};
    BlendMotionStates(slots, one, 1, &layer, &interrupted, true, false, full);
    EXPECT_EQ(layer.m_MotionX, a.m_MotionX);
    EXPECT_EQ(interrupted.m_MotionX, a.m_MotionX);
    // Two slots blend; the interrupted result follows the layer.
    const float halves[2] = {0.5f, 0.5f};
    BlendMotionStates(slots, halves, 2, &layer, nullptr, true, false, full);
    ExpectNear((a.m_DX.t + b.m_DX.t) * 0.5f, layer.m_DX.t, "two slots");
    EXPECT_EQ(layer.m_DX.s, float4(1, 1, 1, 1));
    EXPECT_EQ(interrupted.m_MotionX, a.m_MotionX);
    // No slots leave the layer as it was.
    const MotionOutput before = layer;
    BlendMotionStates(slots, halves, 0, &layer, nullptr, true, false, full);
    EXPECT_EQ(layer.m_DX, before.m_DX);

    // Layer 0 is copied whole, even the groups no flag selects.
    MotionOutput avatar;
    AddMotionLayer(&a, 0, 0.0f, false, &avatar, true, false, full);
    EXPECT_EQ(avatar.m_PrevRootX, a.m_PrevRootX);
    EXPECT_EQ(avatar.m_GravityWeight, a.m_GravityWeight);
    // A later layer of weight 0 adds nothing; positive weights override or add.
    AddMotionLayer(&b, 1, 0.0f, false, &avatar, true, false, full);
    EXPECT_EQ(avatar.m_DX, a.m_DX);
    AddMotionLayer(&b, 1, 1.0f, false, &avatar, true, false, full);
    EXPECT_EQ(avatar.m_DX, b.m_DX);
    EXPECT_EQ(avatar.m_PrevRootX, a.m_PrevRootX);  // not selected
    MotionOutput added = a;
    AddMotionLayer(&b, 2, 1.0f, true, &added, true, false, full);
    ExpectNear(math::xformMul(a.m_DX, math::xform{b.m_DX.t, b.m_DX.q, float4(1, 1, 1, 1)}).t, added.m_DX.t, "additive");
}
}
