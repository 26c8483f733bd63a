// Controller layers of a humanoid character: its clips' muscles blended in
// a layer, a second layer over or onto the first under its body mask and
// weight, the result retargeted onto the generated skeleton, and a run of
// frames through every step without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/animation/avatar.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraHumanLayerTests
{
using namespace Kinetra;
using namespace Kinetra::animation;
using math::float4;

namespace
{
using KinetraTest::CountingAllocator;

// The muscles every clip animates: a leg's front-back (upper leg), the
// lower leg's stretch and an arm's down-up.
const int kUpperLeg = 18, kLowerLeg = 21, kArm = 36;
const int kMuscles[3] = {kUpperLeg, kLowerLeg, kArm};

// Muscle m of clip i at normalized time t: each rises by `rise` over the
// clip from a start that grows with the clip.
float Muscle(int m, uint32_t clip, float t)
{
    const float scale = m == kArm ? 0.2f : 0.1f;
    const float base = m == kLowerLeg ? 0.2f : scale;
    return base * float(clip + 1) + scale * t;
}

float Fraction(float t) { return t - std::floor(t); }

// The generated two-layer controller on a generated humanoid; each of its
// five clips a looping one-second humanoid clip of the three muscles and
// a left foot moving at one unit a second.
struct Humanoid
{
    memory::ChainedAllocator constants;
    ControllerConstant* controller = ControllerBuilder::Generate(constants);
    AvatarConstant* avatar = HumanoidBuilder::Avatar(constants);
    ClipMuscleConstant clips[ControllerBuilder::kClipCount];
    ValueDelta deltas[ControllerBuilder::kClipCount][4];
    int16_t floatIndex[1] = {-1};
    CountingAllocator alloc;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    AnimationSet* set = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    ControllerBindingConstant binding;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerMemory* controllerMemory = nullptr;
    std::vector<statemachine::StateJumpRequest> jumps = std::vector<statemachine::StateJumpRequest>(2);

    Humanoid()
    {
        values = CreateValueArrayConstant(kFloatType, 1, alloc);
        defaults = CreateValueArray(values, alloc);
        set = CreateAnimationSet(*controller, ControllerBuilder::kClipCount, alloc);
        for (uint32_t i = 0; i < ControllerBuilder::kClipCount; ++i)
        {
            std::vector<AnimationCurve> curves;
            for (int k = 0; k < 3; ++k)
            {
                curves.push_back(KinetraTest::LinearCurve({{0.0f, Muscle(kMuscles[k], i, 0.0f)},
                                                           {1.0f, Muscle(kMuscles[k], i, 1.0f)}}));
                clips[i].m_IndexArray[42 + kMuscles[k]] = k;
                deltas[i][k] = {Muscle(kMuscles[k], i, 0.0f), Muscle(kMuscles[k], i, 1.0f)};
            }
            // The left foot steps forward one unit over the clip.
            curves.push_back(KinetraTest::LinearCurve({{0.0f, 0.0f}, {1.0f, 1.0f}}));
            clips[i].m_IndexArray[14] = 3;
            deltas[i][3] = {0.0f, 1.0f};
            Clip* clip = constants.Construct<Clip>();
            KinetraTest::FillClip(
                *clip, constants, {}, 0,
                KinetraTest::SampleCurves({&curves[0], &curves[1], &curves[2], &curves[3]}, 0.0f, 10.0f, 11), {});
            clips[i].m_Clip = clip;
            clips[i].m_LoopTime = true;
            clips[i].m_ValueArrayDelta = deltas[i];
            clips[i].m_ValueArrayDeltaCount = 4;
            AnimationSetClipEntry& entry = set->m_ClipEntries[i];
            entry.m_ClipConstant = &clips[i];
            entry.m_ClipListIndex = int32_t(i);
            entry.m_UsedCurveCount = 4;
            entry.m_Bindings.m_FloatIndex = floatIndex;
        }
        set->m_DynamicValuesConstant = CreateValueArrayConstantCopy(values, values->m_Count, alloc);
        set->m_LayerValueMasks = alloc.ConstructArray<ValueArrayMask*>(2);
        for (uint32_t i = 0; i < 2; ++i)
        {
            set->m_LayerValueMasks[i] = CreateValueArrayMask(values, alloc);
            SetValueMask(set->m_LayerValueMasks[i], true);
        }
        // The second layer moves the arm only.
        human::HumanPoseMask arm;
        arm.set(kArm + 1);
        SecondLayer().m_BodyMask = arm;
        controllerMemory = CreateControllerMemory(*controller, true, false, values, alloc);
        setMemory = CreateAnimationSetMemory(set, true, alloc);
        workspace = CreateAvatarWorkspace(avatar, alloc);
        workspace->m_ControllerWorkspace = CreateControllerWorkspace(*controller, true, false, *set, values, alloc);
        output = CreateAvatarOutput(avatar, false, alloc);
        output->m_DynamicValuesOutput = CreateValueArray(values, alloc);
        binding.m_DynamicValuesConstant = values;
        binding.m_DynamicValuesDefault = defaults;
        binding.m_Avatar = avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;
        input.m_LayerStateJumps = jumps.data();
        memory.m_ControllerMemory = controllerMemory;
    }
    LayerConstant& SecondLayer() { return *controller->m_LayerArray.Get()[1].Get(); }
    void Frame(float dt)
    {
        input.m_DeltaTime = dt;
        EvaluateAvatarSM(avatar, input, *output, memory, *workspace, controller, *set);
        EvaluateAvatarLayers(binding, input, *output, memory, *workspace, *setMemory);
    }
    void Finish()
    {
        EvaluateAvatarX(avatar, input, *output, memory, *workspace);
        EvaluateAvatarRetarget(avatar, input, *output, memory, *workspace, controller);
        EvaluateAvatarIK(avatar, input, *output, memory, *workspace, controller);
        EvaluateAvatarEnd(avatar, input, *output, memory, *workspace, controller);
        memory.m_FirstEval = false;
    }
    float Time(uint32_t machine) const
    {
        return Fraction(workspace->m_ControllerWorkspace->m_StateMachineOutputArray[machine]->m_CurrentState.m_NormalizedTime);
    }
    float AutoWeight(uint32_t machine) const
    {
        return controllerMemory->m_StateMachineMemory.Get()[machine]->m_MotionSetAutoWeightArray.Get()[0];
    }
};

float RotationAngle(const float4& q) { return 2.0f * std::atan2(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::fabs(q.w)); }
}

TEST(KinetraHumanLayers, TwoLayersBlendUnderTheMaskByTheirWeights)
{
    struct Case
    {
        const char* name;
        bool additive;
        float layerWeight;
    };
    const Case cases[] = {{"override", false, 0.5f}, {"additive", true, 0.5f}, {"override at 0", false, 0.0f},
                          {"override whole", false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Humanoid h;
        h.SecondLayer().m_LayerBlendingMode = c.additive ? kLayerBlendingModeAdditive : kLayerBlendingModeOverride;
        h.controllerMemory->m_LayerWeights.Get()[1] = c.layerWeight;
        h.Frame(0.3f);
        ASSERT_EQ(h.AutoWeight(1), 1.0f);
        const float t0 = h.Time(0), t1 = h.Time(1);
        ASSERT_GT(t0, 0.0f);
        // The first layer: Speed 0.5 gives clips 0 and 1 one half each.
        const float leg = 0.5f * Muscle(kUpperLeg, 0, t0) + 0.5f * Muscle(kUpperLeg, 1, t0);
        const float arm0 = 0.5f * Muscle(kArm, 0, t0) + 0.5f * Muscle(kArm, 1, t0);
        // The second plays clip 4: over the first, or its change since its
        // first frame onto it.
        const float wave = c.additive ? Muscle(kArm, 4, t1) - Muscle(kArm, 4, 0.0f) : Muscle(kArm, 4, t1);
        const float w = c.layerWeight;
        const float arm = c.additive ? arm0 + w * wave : (1.0f - w) * arm0 + w * wave;
        const human::HumanPose& full = *h.output->m_HumanPoseOutput;
        const human::HumanPose& base = *h.output->m_HumanPoseBaseOutput;
        EXPECT_NEAR(full.m_DoFArray[kUpperLeg], leg, 1e-5f);
        EXPECT_NEAR(full.m_DoFArray[kArm], arm, 1e-5f);
        // The body's pose takes only layers that move the root.
        EXPECT_NEAR(base.m_DoFArray[kArm], arm0, 1e-5f);
        EXPECT_NEAR(base.m_DoFArray[kUpperLeg], leg, 1e-5f);
        EXPECT_EQ(full.m_DoFArray[0], 0.0f);
        // The additive layer adds no root motion: the body stays put.
        EXPECT_LT(std::fabs(h.output->m_MotionOutput->m_DX.t.x), 1e-6f);
    }
}

TEST(KinetraHumanLayers, TheEvaluatedClipIsRetargetedOntoTheSkeleton)
{
    Humanoid h;
    h.Frame(0.3f);
    // Before the IK pass, which would pull the legs to the feet goals.
    EvaluateAvatarRetarget(h.avatar, h.input, *h.output, h.memory, *h.workspace, h.controller);
    const float t0 = h.Time(0);
    const float lower = 0.5f * Muscle(kLowerLeg, 0, t0) + 0.5f * Muscle(kLowerLeg, 1, t0);
    const float upper = 0.5f * Muscle(kUpperLeg, 0, t0) + 0.5f * Muscle(kUpperLeg, 1, t0);
    ASSERT_GT(lower, 0.3f);
    // The generated axes pass angles through: the left lower leg (node 3)
    // bends about z by its stretch muscle, the upper leg (node 2) by its
    // front-back one; the right leg (nodes 5, 6) does not move.
    const math::xform* local = h.workspace->m_HumanSkeletonPoseA->m_X.Get();
    EXPECT_LT(std::fmin(std::sqrt(math::dot(local[3].q - KinetraTest::AxisTurn(2, lower),
                                            local[3].q - KinetraTest::AxisTurn(2, lower))),
                        std::sqrt(math::dot(local[3].q + KinetraTest::AxisTurn(2, lower),
                                            local[3].q + KinetraTest::AxisTurn(2, lower)))),
              1e-4f);
    EXPECT_NEAR(RotationAngle(local[3].q), lower, 1e-4f);
    EXPECT_NEAR(RotationAngle(local[2].q), upper, 1e-4f);
    EXPECT_NEAR(RotationAngle(local[5].q), 0.0f, 1e-4f);
    EXPECT_NEAR(RotationAngle(local[6].q), 0.0f, 1e-4f);
}

TEST(KinetraHumanLayers, ATransitionBlendsPosesAndAnInterruptionFreezesThem)
{
    Humanoid h;
    h.controllerMemory->m_Values->m_FloatValues[0] = 1.0f; // Speed: clip 1 alone
    h.Frame(0.3f);
    h.controllerMemory->m_Values->m_BoolValues[0] = true; // Jump
    h.Frame(0.1f);
    h.Frame(0.05f);
    ASSERT_TRUE(h.controllerMemory->m_StateMachineMemory.Get()[0]->m_InTransition);
    const statemachine::StateMachineOutput& machine = *h.workspace->m_ControllerWorkspace->m_StateMachineOutputArray[0];
    const float f = machine.m_BlendFactor;
    ASSERT_GT(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    const float from = Fraction(machine.m_CurrentState.m_NormalizedTime);
    const float to = Fraction(machine.m_NextState.m_NormalizedTime);
    const float leg = (1.0f - f) * Muscle(kUpperLeg, 1, from) + f * Muscle(kUpperLeg, 3, to);
    EXPECT_NEAR(h.output->m_HumanPoseOutput->m_DoFArray[kUpperLeg], leg, 1e-4f);
    // The layer's pose is kept for an interruption to freeze.
    const human::HumanPose& frozen = *h.controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[0].m_HumanPoseBlending;
    EXPECT_NEAR(frozen.m_DoFArray[kUpperLeg], leg, 1e-5f);

    // Frozen by an interruption: slot 0 is that pose, weighted 1 − f.
    h.controllerMemory->m_StateMachineMemory.Get()[0]->m_InInterruptedTransition = true;
    bool written = false;
    ControllerWorkspace& cw = *h.workspace->m_ControllerWorkspace;
    EXPECT_EQ(EvaluateOneLayer(h.binding, h.input, 0, cw.m_LayerBlendingState, h.memory, *h.workspace, h.output,
                               *h.setMemory, written),
              2u);
    EXPECT_NEAR(cw.m_LayerBlendingState.m_HumanPoseBlending->m_DoFArray[kUpperLeg],
                (1.0f - f) * leg + f * Muscle(kUpperLeg, 3, to), 1e-4f);
}

TEST(KinetraHumanLayers, TheFeetSpeedsSetThePivotBetweenTheFeet)
{
    Humanoid h;
    h.Frame(0.1f);
    h.Finish();
    h.Frame(0.1f);
    // The left foot moves at one unit a second in both clips, the right
    // one stands; neither turns.
    const float4 speed = h.workspace->m_FeetSpeed;
    EXPECT_NEAR(speed.x, 1.0f, 1e-3f);
    EXPECT_NEAR(speed.y, 0.0f, 1e-3f);
    EXPECT_NEAR(speed.z, 0.0f, 1e-6f);
    // The faster the left foot, the nearer the pivot to the right one.
    EXPECT_NEAR(h.memory.m_PivotWeight, 1.25f / 1.5f, 1e-3f);
    // A frame without a time step measures nothing.
    h.Finish();
    h.Frame(0.0f);
    EXPECT_EQ(h.workspace->m_FeetSpeed.x, 0.0f);
    EXPECT_NEAR(h.memory.m_PivotWeight, 0.5f, 1e-6f);
}

TEST(KinetraHumanLayers, FramesThroughEveryStepAllocateNothing)
{
    Humanoid h;
    h.Frame(0.1f);
    h.Finish();
    const int allocations = h.alloc.allocations;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Jump now and then: transitions, some interrupted.
        h.controllerMemory->m_Values->m_BoolValues[0] = frame % 7 == 0;
        h.controllerMemory->m_Values->m_FloatValues[0] = float(frame % 20) * 0.1f;
        h.Frame(frame % 11 == 0 ? 0.0f : 1.0f / 30.0f);
        h.Finish();
    }
    EXPECT_EQ(h.alloc.allocations, allocations);
    for (float dof : h.output->m_HumanPoseOutput->m_DoFArray)
        EXPECT_TRUE(std::isfinite(dof));
    EXPECT_TRUE(std::isfinite(h.memory.m_AvatarX.t.x));
}
}  // namespace file_Runtime_Kinetra_KinetraHumanLayerTests
