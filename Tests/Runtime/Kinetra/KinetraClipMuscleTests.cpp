// Humanoid clips evaluated into a human pose: muscle and finger curves at
// sampled times (with the loop's delta blended in), the root and goals
// relative to the motion taken from the body or from the motion curves,
// the height from the feet, mirroring, the match target across cycles,
// and damaged constants refused before they are evaluated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraClipMuscleTests
{
using namespace Kinetra;
using namespace Kinetra::animation;
using math::float4;

namespace
{
using KinetraTest::Gap;
using KinetraTest::TurnGap;

// Clip-muscle indices of the curves the tests bind.
enum
{
    kMotionT = 0,
    kMotionQ = 3,
    kRootT = 7,
    kRootQ = 10,
    kLeftFootT = 14,
    kRightFootT = 21,
    kMuscle = 42,
    kLeftFinger = 94,
    kRightFinger = 114,
};

// A function of the clip's normalized time per bound curve.
typedef float (*CurveFunction)(float t);

// A one-second humanoid clip: each bound clip-muscle index gets a dense
// curve sampled at 10 Hz from its function (straight between samples).
struct HumanClip
{
    memory::ChainedAllocator alloc;
    ClipMuscleConstant constant;
    Clip* clip = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;

    explicit HumanClip(const std::vector<std::pair<int, CurveFunction>>& bound)
    {
        std::vector<AnimationCurve> curves;
        for (const auto& b : bound)
        {
            std::vector<std::pair<float, float>> points;
            for (int k = 0; k <= 10; ++k)
                points.push_back({0.1f * float(k), b.second(0.1f * float(k))});
            curves.push_back(KinetraTest::LinearCurve(points));
        }
        std::vector<const AnimationCurve*> pointers;
        for (const AnimationCurve& curve : curves)
            pointers.push_back(&curve);
        clip = alloc.Construct<Clip>();
        KinetraTest::FillClip(*clip, alloc, {}, 0, KinetraTest::SampleCurves(pointers, 0.0f, 10.0f, 11), {});
        constant.m_Clip = clip;
        for (size_t i = 0; i < bound.size(); ++i)
            constant.m_IndexArray[bound[i].first] = int32_t(i);
        memory = CreateClipMemory(*clip, int32_t(bound.size()), alloc);
        output = CreateClipOutput(int32_t(bound.size()), alloc);
    }
    ~HumanClip()
    {
        DestroyClipOutput(output, alloc);
        DestroyClipMemory(memory, alloc);
    }

    // The caller's order: the previous body and feet, the curves sampled at
    // the current clip time, then the evaluation.
    MotionOutput Run(const ClipMuscleInput& input, human::HumanPose& pose)
    {
        MotionOutput out;
        EvaluateClipMusclePrevTime(constant, input, out, *memory);
        float normalized = 0.0f, cycles = 0.0f;
        ClipInput clipInput;
        clipInput.m_Time = ComputeClipTime(input.m_Time, constant.m_StartTime, constant.m_StopTime,
                                           constant.m_CycleOffset + input.m_ExtraCycleOffset, constant.m_LoopTime,
                                           input.m_Reverse, normalized, cycles);
        EvaluateClip(*clip, clipInput, *memory, *output);
        EvaluateClipMuscle(constant, input, output->m_CurveValues, out, pose, *memory);
        return out;
    }
    MotionOutput Run(float previous, float time, human::HumanPose& pose)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = time;
        input.m_TargetTime = time;
        return Run(input, pose);
    }
};

float Zero(float) { return 0.0f; }
float One(float) { return 1.0f; }
float Rising(float t) { return t; }
float Twice(float t) { return 2.0f * t; }
}

TEST(KinetraClipMuscle, MuscleAndFingerCurvesGiveTheirValuesAtTheSampledTime)
{
    struct Case
    {
        float time;
        bool loopBlend;
        float muscle, finger; // by hand
    };
    const Case cases[] = {
        {0.25f, false, 0.25f, 0.5f},
        {0.6f, false, 0.6f, 1.2f},
        // A clip that does not loop holds its last frame.
        {1.5f, false, 1.0f, 2.0f},
        // Loop blending adds the normalized time times each delta:
        // 0.3 + 0.3·0.5 and 0.6 + 0.3·(−1).
        {0.3f, true, 0.45f, 0.3f},
        {1.3f, true, 0.45f, 0.3f},
        {0.0f, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.time << (c.loopBlend ? " loop blend" : ""));
        HumanClip clip({{kMuscle + 18, Rising}, {kLeftFinger + 5, Twice}, {kRightFinger, Zero}});
        clip.constant.m_LoopTime = c.loopBlend;
        clip.constant.m_LoopBlend = c.loopBlend;
        clip.constant.m_DeltaPose.m_DoFArray[18] = 0.5f;
        clip.constant.m_DeltaPose.m_LeftHandPose.m_DoFArray[5] = -1.0f;
        human::HumanPose pose;
        pose.m_DoFArray[3] = 9.0f; // not bound: read as 0
        clip.Run(0.0f, c.time, pose);
        EXPECT_NEAR(pose.m_DoFArray[18], c.muscle, 1e-5f);
        EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[5], c.finger, 1e-5f);
        EXPECT_EQ(pose.m_DoFArray[3], 0.0f);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[26], 0.0f);
    }
}

namespace
{
const float kPitch = 0.3f;
float RootX(float t) { return 2.0f * t; }
// The body turns about y by 0.8·t, pitched forward by kPitch.
float4 BodyTurn(float t) { return math::quatMul(KinetraTest::AxisTurn(1, 0.8f * t), KinetraTest::AxisTurn(0, kPitch)); }
float RootQx(float t) { return BodyTurn(t).x; }
float RootQy(float t) { return BodyTurn(t).y; }
float RootQz(float t) { return BodyTurn(t).z; }
float RootQw(float t) { return BodyTurn(t).w; }
float FootX(float) { return 0.1f; }
float FootY(float) { return -0.9f; }

std::vector<std::pair<int, CurveFunction>> TurningBody()
{
    return {{kRootT, RootX}, {kRootT + 1, One},  {kRootT + 2, Zero}, {kRootQ, RootQx},
            {kRootQ + 1, RootQy}, {kRootQ + 2, RootQz}, {kRootQ + 3, RootQw}, {kLeftFootT, FootX},
            {kLeftFootT + 1, FootY}};
}
}

TEST(KinetraClipMuscle, WithoutMotionCurvesTheBodyCarriesTheMotion)
{
    HumanClip clip(TurningBody());
    clip.constant.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    human::HumanPose pose;
    const MotionOutput out = clip.Run(0.2f, 0.5f, pose);
    // The root stays above the motion at the start's height, keeping only
    // its pitch; the motion has the position (height from the start) and
    // the yaw.
    EXPECT_LT(Gap(pose.m_RootX.t, float4(0.0f, 1.0f, 0.0f, 0.0f)), 1e-5f);
    EXPECT_LT(TurnGap(pose.m_RootX.q, KinetraTest::AxisTurn(0, kPitch)), 1e-4f);
    EXPECT_LT(Gap(out.m_MotionX.t, float4(1.0f, 0.0f, 0.0f, 0.0f)), 1e-5f);
    EXPECT_LT(TurnGap(out.m_MotionX.q, KinetraTest::AxisTurn(1, 0.4f)), 1e-4f);
    // From 0.2 to 0.5: 0.6 along x seen from the turn at 0.2, and a yaw of
    // 0.24.
    const float4 step = math::quatMulVec(math::quatConj(KinetraTest::AxisTurn(1, 0.16f)), float4(0.6f, 0, 0, 0));
    EXPECT_LT(Gap(out.m_DX.t, step), 1e-4f);
    EXPECT_LT(TurnGap(out.m_DX.q, KinetraTest::AxisTurn(1, 0.24f)), 1e-4f);
    // The goals follow the root: the left foot hangs from the pitched body.
    const float4 foot = float4(0.0f, 1.0f, 0.0f, 0.0f) +
                        math::quatMulVec(KinetraTest::AxisTurn(0, kPitch), float4(0.1f, -0.9f, 0.0f, 0.0f));
    EXPECT_LT(Gap(pose.m_GoalArray[0].m_X.t, foot), 1e-4f);
    EXPECT_LT(Gap(pose.m_GoalArray[1].m_X.t, float4(0.0f, 1.0f, 0.0f, 0.0f)), 1e-5f);
    // The previous foot, seen from the previous motion, hangs the same way.
    EXPECT_LT(Gap(out.m_PrevLeftFootX.t, foot), 1e-4f);
    // The previous body is the one at 0.2, as sampled.
    EXPECT_LT(Gap(out.m_PrevRootX.t, float4(0.4f, 1.0f, 0.0f, 0.0f)), 1e-5f);
}

namespace
{
float MotionX(float t) { return t; }
float MotionZ(float t) { return 0.5f * t; }
// The motion rolls about z: a turn a body-path delta would drop.
float MotionQz(float t) { return KinetraTest::AxisTurn(2, 0.6f * t).z; }
float MotionQw(float t) { return KinetraTest::AxisTurn(2, 0.6f * t).w; }

math::xform MotionAt(float t)
{
    math::xform x;
    x.t = float4(t, 0.0f, 0.5f * t, 0.0f);
    x.q = KinetraTest::AxisTurn(2, 0.6f * t);
    return x;
}
}

TEST(KinetraClipMuscle, MotionCurvesGiveTheMotionWithFullRotation)
{
    HumanClip clip({{kMotionT, MotionX}, {kMotionT + 2, MotionZ}, {kMotionQ + 2, MotionQz}, {kMotionQ + 3, MotionQw},
                    {kRootT, RootX}, {kRootT + 1, One}});
    human::HumanPose pose;
    const MotionOutput out = clip.Run(0.3f, 0.7f, pose);
    math::xform body;
    body.t = float4(1.4f, 1.0f, 0.0f, 0.0f);
    const math::xform root = math::xformInvMul(MotionAt(0.7f), body);
    EXPECT_LT(Gap(pose.m_RootX.t, root.t), 1e-4f);
    EXPECT_LT(TurnGap(pose.m_RootX.q, KinetraTest::AxisTurn(2, -0.42f)), 1e-4f);
    EXPECT_LT(Gap(out.m_MotionX.t, MotionAt(0.7f).t), 1e-5f);
    const math::xform delta = math::xformInvMul(MotionAt(0.3f), MotionAt(0.7f));
    EXPECT_LT(Gap(out.m_DX.t, delta.t), 1e-4f);
    EXPECT_LT(TurnGap(out.m_DX.q, KinetraTest::AxisTurn(2, 0.24f)), 1e-4f);
}

namespace
{
float LowFootLeft(float) { return -0.9f; }
float LowFootRight(float) { return -1.1f; }
float HighFootLeft(float) { return 0.3f; }
float HighFootRight(float) { return 0.2f; }
}

TEST(KinetraClipMuscle, HeightFromFeetTakesTheLowestOfBodyAndFeet)
{
    struct Case
    {
        bool fromFeet;
        CurveFunction left, right;
        float motionY; // by hand
    };
    // Body at height 1; the start body at 1 with feet at 0.1 and 0.05.
    const Case cases[] = {
        {false, LowFootLeft, LowFootRight, 0.0f},
        // The lower foot at −0.1, less the start's lowest foot at 0.05.
        {true, LowFootLeft, LowFootRight, -0.15f},
        // Feet above the body leave the body's height: 1 − 0.05.
        {true, HighFootLeft, HighFootRight, 0.95f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromFeet << " " << c.motionY);
        HumanClip clip({{kRootT, RootX}, {kRootT + 1, One}, {kLeftFootT + 1, c.left}, {kRightFootT + 1, c.right}});
        clip.constant.m_HeightFromFeet = c.fromFeet;
        clip.constant.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        clip.constant.m_LeftFootStartX.t = float4(0.1f, -0.9f, 0.0f, 0.0f);
        clip.constant.m_RightFootStartX.t = float4(-0.1f, -0.95f, 0.0f, 0.0f);
        human::HumanPose pose;
        const MotionOutput out = clip.Run(0.4f, 0.5f, pose);
        EXPECT_NEAR(out.m_MotionX.t.y, c.motionY, 1e-5f);
        EXPECT_NEAR(out.m_MotionX.t.x, 1.0f, 1e-5f);
        // The root keeps the body where it was: above the motion.
        EXPECT_NEAR(pose.m_RootX.t.y, 1.0f - c.motionY, 1e-5f);
    }
}

namespace
{
float LegMuscle(float t) { return 0.4f + 0.2f * t; }
float LeftFootXCurve(float) { return -0.1f; }
float FootZ(float) { return 0.2f; }
float RightFootXCurve(float) { return 0.1f; }
float Finger(float) { return 0.7f; }

std::vector<std::pair<int, CurveFunction>> LeftSided()
{
    return {{kRootT, Rising},          {kRootT + 1, One},          {kMuscle + 18, LegMuscle},
            {kLeftFootT, LeftFootXCurve}, {kLeftFootT + 1, FootY},    {kLeftFootT + 2, FootZ},
            {kRightFootT, RightFootXCurve}, {kRightFootT + 1, FootY}, {kLeftFinger, Finger}};
}
}

TEST(KinetraClipMuscle, MirrorSwapsLeftAndRight)
{
    struct Case
    {
        bool toggle, constantMirror, mirrored;
    };
    // Mirroring twice cancels.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    const float leg = LegMuscle(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.toggle << c.constantMirror);
        HumanClip clip(LeftSided());
        clip.constant.m_Mirror = c.constantMirror;
        clip.constant.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        ClipMuscleInput input;
        input.m_PreviousTime = 0.3f;
        input.m_Time = 0.5f;
        input.m_TargetTime = 0.5f;
        input.m_MirrorToggle = c.toggle;
        human::HumanPose pose;
        const MotionOutput out = clip.Run(input, pose);
        // The left leg's muscle and finger and the left foot's place (−0.1,
        // 0.1, 0.2 above the motion) go to the right when mirrored, x negated.
        EXPECT_NEAR(pose.m_DoFArray[c.mirrored ? 26 : 18], leg, 1e-5f);
        EXPECT_EQ(pose.m_DoFArray[c.mirrored ? 18 : 26], 0.0f);
        EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[0], c.mirrored ? 0.7f : 0.0f, 1e-6f);
        EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[0], c.mirrored ? 0.0f : 0.7f, 1e-6f);
        const float4 left(-0.1f, 0.1f, 0.2f, 0.0f), right(0.1f, 0.1f, 0.0f, 0.0f);
        const float4 mirroredLeft(0.1f, 0.1f, 0.2f, 0.0f), mirroredRight(-0.1f, 0.1f, 0.0f, 0.0f);
        EXPECT_LT(Gap(pose.m_GoalArray[0].m_X.t, c.mirrored ? mirroredRight : left), 1e-5f);
        EXPECT_LT(Gap(pose.m_GoalArray[1].m_X.t, c.mirrored ? mirroredLeft : right), 1e-5f);
        // The feet turn half about y when mirrored, as the goals' offsets
        // have it.
        const float4 footTurn = c.mirrored ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_LT(TurnGap(pose.m_GoalArray[0].m_X.q, footTurn), 1e-5f);
        // The frame's step along x goes the other way.
        EXPECT_NEAR(out.m_DX.t.x, c.mirrored ? -0.2f : 0.2f, 1e-5f);
        // The previous feet exchange sides too.
        EXPECT_NEAR(out.m_PrevLeftFootX.t.x, -0.1f, 1e-5f);
        EXPECT_NEAR(out.m_PrevLeftFootX.t.z, c.mirrored ? 0.0f : 0.2f, 1e-5f);
        EXPECT_NEAR(out.m_PrevRightFootX.t.z, c.mirrored ? 0.2f : 0.0f, 1e-5f);
    }
}

TEST(KinetraClipMuscle, MatchTargetFollowsTheMirroredSideAndWholeCycles)
{
    struct Case
    {
        const char* name;
        bool loopBlend, mirror;
        float time, targetTime;
        int32_t target;
        float4 t; // the target seen from the current motion, by hand
    };
    // The body walks 2 per cycle at height 1; each cycle ends 2 further on.
    const Case cases[] = {
        {"motion ahead in the cycle", true, false, 0.3f, 0.4f, 0, {0.2f, 0.0f, 0.0f, 0.0f}},
        {"motion one cycle on", true, false, 0.3f, 1.4f, 0, {2.2f, 0.0f, 0.0f, 0.0f}},
        {"body one cycle on", true, false, 0.3f, 1.4f, 1, {2.2f, 1.0f, 0.0f, 0.0f}},
        {"a cycle behind is not carried back", true, false, 2.3f, 1.4f, 0, {0.2f, 0.0f, 0.0f, 0.0f}},
        {"no loop blend, no cycles", false, false, 0.3f, 0.4f, 1, {0.2f, 1.0f, 0.0f, 0.0f}},
        {"left foot", false, false, 0.5f, 0.5f, 2, {-0.1f, 0.1f, 0.2f, 0.0f}},
        // The clip's right foot (0.1, 0.1, 0) mirrored onto the left.
        {"left foot mirrored", false, true, 0.5f, 0.5f, 2, {-0.1f, 0.1f, 0.0f, 0.0f}},
        {"right foot mirrored", false, true, 0.5f, 0.5f, 3, {0.1f, 0.1f, 0.2f, 0.0f}},
        {"body mirrored", false, true, 0.5f, 0.8f, 1, {-0.6f, 1.0f, 0.0f, 0.0f}},
        {"motion mirrored", false, true, 0.5f, 0.8f, 0, {-0.6f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanClip walk({{kRootT, Twice}, {kRootT + 1, One}, {kLeftFootT, LeftFootXCurve}, {kLeftFootT + 1, FootY},
                        {kLeftFootT + 2, FootZ}, {kRightFootT, RightFootXCurve}, {kRightFootT + 1, FootY}});
        ClipMuscleConstant& k = walk.constant;
        k.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        // The start lies 2 behind the stop.
        k.m_DeltaPose.m_RootX.t = float4(-2.0f, 0.0f, 0.0f, 0.0f);
        k.m_LoopTime = c.loopBlend;
        k.m_LoopBlend = c.loopBlend;
        ClipMuscleInput input;
        input.m_PreviousTime = c.time;
        input.m_Time = c.time;
        input.m_TargetTime = c.targetTime;
        input.m_TargetIndex = c.target;
        input.m_MirrorToggle = c.mirror;
        human::HumanPose pose;
        const MotionOutput out = walk.Run(input, pose);
        EXPECT_LT(Gap(out.m_TargetX.t, c.t), 1e-4f) << out.m_TargetX.t.x << " " << out.m_TargetX.t.y << " "
                                                   << out.m_TargetX.t.z;
    }
}

TEST(KinetraClipMuscle, ALoopsWrapCarriesTheBodyAcrossTheSeam)
{
    struct Case
    {
        float previous, time, step; // by hand
    };
    // The body walks 2 per cycle; from 0.9 over the seam to 0.1 it goes
    // 0.2 to the stop and 0.2 from the start; back over it the same.
    const Case cases[] = {{0.9f, 1.1f, 0.4f}, {1.1f, 0.9f, -0.4f}, {0.25f, 0.75f, 1.0f}, {0.5f, 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " to " << c.time);
        HumanClip walk({{kRootT, Twice}, {kRootT + 1, One}});
        walk.constant.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        walk.constant.m_DeltaPose.m_RootX.t = float4(-2.0f, 0.0f, 0.0f, 0.0f);
        walk.constant.m_LoopTime = true;
        human::HumanPose pose;
        const MotionOutput out = walk.Run(c.previous, c.time, pose);
        EXPECT_NEAR(out.m_DX.t.x, c.step, 1e-4f);
        EXPECT_NEAR(out.m_DX.t.y, 0.0f, 1e-6f);
    }
}

TEST(KinetraClipMuscle, AHugeTargetTimeEndsAndStaysFinite)
{
    HumanClip walk({{kRootT, Twice}, {kRootT + 1, One}});
    walk.constant.m_StartX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    walk.constant.m_LoopTime = true;
    walk.constant.m_LoopBlend = true;
    // No cycle delta: carried over any number of cycles it stays put.
    ClipMuscleInput input;
    input.m_Time = 0.25f;
    input.m_PreviousTime = 0.25f;
    input.m_TargetTime = 3e9f;
    human::HumanPose pose;
    const MotionOutput out = walk.Run(input, pose);
    EXPECT_TRUE(std::isfinite(out.m_TargetX.t.x));
    EXPECT_NEAR(out.m_TargetX.t.x, -0.5f, 1e-4f);
    // A target time that is not a number carries nothing.
    input.m_TargetTime = std::numeric_limits<float>::quiet_NaN();
    const MotionOutput nan = walk.Run(input, pose);
    EXPECT_TRUE(std::isfinite(pose.m_RootX.t.y));
    EXPECT_TRUE(std::isfinite(nan.m_DX.t.x));
}

namespace
{
bool Finite(const math::xform& x)
{
    for (const float4* v : {&x.t, &x.q, &x.s})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
            return false;
    return true;
}
}

TEST(KinetraClipMuscle, RotationCurvesThroughZeroReadAsNoRotation)
{
    // Root and motion rotations whose curves all read 0 at the sampled
    // time (the w curves bound, the others absent).
    HumanClip clip({{kRootT, Rising}, {kRootQ + 3, Zero}, {kLeftFootT + 6, Zero}});
    human::HumanPose pose;
    MotionOutput out = clip.Run(0.2f, 0.4f, pose);
    EXPECT_TRUE(pose.m_RootX.q == float4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Finite(pose.m_GoalArray[0].m_X));
    EXPECT_TRUE(Finite(out.m_DX) && Finite(out.m_MotionX) && Finite(out.m_PrevLeftFootX));
    EXPECT_NEAR(out.m_DX.t.x, 0.2f, 1e-5f);

    HumanClip motion({{kMotionT, Rising}, {kMotionQ + 3, Zero}});
    EXPECT_TRUE(EvaluateMotion(motion.constant, *motion.memory, 0.5f).q == float4(0.0f, 0.0f, 0.0f, 1.0f));
    out = motion.Run(0.2f, 0.4f, pose);
    EXPECT_TRUE(Finite(out.m_DX) && Finite(pose.m_RootX));
    EXPECT_NEAR(out.m_DX.t.x, 0.2f, 1e-5f);
}

TEST(KinetraClipMuscle, StartValuesGiveTheReferencePoseAndShortArraysReadAsUnbound)
{
    ClipMuscleConstant constant;
    ValueDelta deltas[3] = {{0.25f, 0.5f}, {0.75f, 1.0f}, {2.0f, 3.0f}};
    constant.m_ValueArrayDelta = deltas;
    constant.m_ValueArrayDeltaCount = 2;
    constant.m_IndexArray[kMuscle + 5] = 0;
    constant.m_IndexArray[kRootT + 1] = 1;
    // Past the stored starts: read as if unbound.
    constant.m_IndexArray[kMuscle + 6] = 2;
    human::HumanPose pose;
    pose.m_DoFArray[6] = 5.0f;
    GetHumanPose(constant, deltas, pose);
    EXPECT_EQ(pose.m_DoFArray[5], 0.25f);
    EXPECT_EQ(pose.m_RootX.t.y, 0.75f);
    EXPECT_EQ(pose.m_DoFArray[6], 0.0f);
    EXPECT_TRUE(pose.m_RootX.q == float4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(KinetraClipMuscle, DamagedConstantsAreFoundBeforeTheyAreEvaluated)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        void (*damage)(ClipMuscleConstant&, ValueDelta*);
        bool damaged;
    };
    const Case cases[] = {
        {"sound", [](ClipMuscleConstant&, ValueDelta*) {}, false},
        {"start body", [](ClipMuscleConstant& c, ValueDelta*) { c.m_StartX.t.y = std::numeric_limits<float>::quiet_NaN(); },
         true},
        {"start foot", [](ClipMuscleConstant& c, ValueDelta*) {
             c.m_RightFootStartX.q.w = std::numeric_limits<float>::infinity();
         }, true},
        {"delta muscle", [](ClipMuscleConstant& c, ValueDelta*) {
             c.m_DeltaPose.m_DoFArray[40] = std::numeric_limits<float>::quiet_NaN();
         }, true},
        {"delta goal", [](ClipMuscleConstant& c, ValueDelta*) {
             c.m_DeltaPose.m_GoalArray[3].m_X.t.x = std::numeric_limits<float>::quiet_NaN();
         }, true},
        {"start value", [](ClipMuscleConstant&, ValueDelta* d) { d[1].m_Stop = std::numeric_limits<float>::quiet_NaN(); },
         true},
        {"level", [](ClipMuscleConstant& c, ValueDelta*) { c.m_Level = std::numeric_limits<float>::infinity(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanClip clip({{kMuscle, Rising}, {kMuscle + 1, Rising}});
        ValueDelta deltas[2] = {{0.0f, 1.0f}, {0.0f, 1.0f}};
        clip.constant.m_ValueArrayDelta = deltas;
        clip.constant.m_ValueArrayDeltaCount = 2;
        c.damage(clip.constant, deltas);
        const char* damage = FindClipMuscleDamage(clip.constant);
        EXPECT_EQ(damage != nullptr, c.damaged) << (damage != nullptr ? damage : "");
    }
    // A curve sample that is not a number is the clip's own damage.
    HumanClip clip({{kMuscle, Rising}});
    clip.clip->m_DenseClip.m_SampleArray.Get()[3] = nan;
    EXPECT_NE(FindClipMuscleDamage(clip.constant), nullptr);
}
}  // namespace file_Runtime_Kinetra_KinetraClipMuscleTests
