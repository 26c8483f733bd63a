// Controller layers of a generic character evaluated from their clips:
// clip times, a blend tree's clips blended into the output, transitions
// weighting both states, additive layers relative to their first frame,
// loop correction, the record of evaluated clips, and no allocation while
// evaluating.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/animation/avatar.h"
#include "Tests/Runtime/Kinetra/ClipBuilder.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraLayerEvaluationTests
{
using namespace Kinetra;
using namespace Kinetra::animation;

namespace
{
using KinetraTest::CountingAllocator;

// The value clip i animates: 10·i + t over its one second.
float ClipValue(uint32_t clip, float normalized) { return 10.0f * float(clip) + normalized; }

// The generated controller on a generic character animating one float:
// each of its five clips is a dense one-curve clip of ClipValue.
struct Character
{
    // Declared ahead of controller because members initialise in declaration order and
    // ControllerBuilder::Generate needs this allocator ready. The clips built in the constructor
    // come from it too, so they last as long as the Character.
    memory::ChainedAllocator constants;
    ControllerConstant* controller = ControllerBuilder::Generate(constants);
    ClipMuscleConstant clips[ControllerBuilder::kClipCount];
    // Shared by all the set's entries: float 0 takes curve 0 of the clip, and −1 means no curve
    // drives float 1.
    int16_t floatIndex[2] = {0, -1};
    // Kept apart from constants so that EvaluationAllocatesNothing can count the blocks made for
    // memory, workspace and values.
    CountingAllocator alloc;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    AnimationSet* set = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    AvatarConstant avatar;
    ControllerBindingConstant binding;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    AvatarOutput output;
    ControllerMemory* controllerMemory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    // One jump request per layer. Step hands these to the state machines directly, and input
    // points at the same storage.
    std::vector<statemachine::StateJumpRequest> jumps = std::vector<statemachine::StateJumpRequest>(2);
    // The clips keep pointers into this array, just as the set and binding point at clips,
    // floatIndex and avatar, so a Character must stay where it was built and not be copied.
    ValueDelta deltas[ControllerBuilder::kClipCount];

    // The order matters: the value constant comes first because the defaults, masks, memory and
    // workspace are sized from it, and the set's entries are filled before
    // CreateAnimationSetMemory, which looks at each entry's clip and used curve count.
    Character()
    {
        // Float 1 no clip animates.
        values = CreateValueArrayConstant(kFloatType, 2, alloc);
        defaults = CreateValueArray(values, alloc);
        // Both defaults are negative while clip values run from 0 to 41, so a default showing up
        // in a result cannot be mistaken for a clip's value.
        defaults->m_FloatValues[0] = -1.0f;
        defaults->m_FloatValues[1] = -2.0f;
        set = CreateAnimationSet(*controller, ControllerBuilder::kClipCount, alloc);
        for (uint32_t i = 0; i < ControllerBuilder::kClipCount; ++i)
        {
            // A straight line rising by 1 over the clip's second. Eleven samples at ten per second
            // include both ends, so clip 3 read at 0.4 gives 30.4 and a result tells both the clip
            // and its time.
            const AnimationCurve curve = KinetraTest::LinearCurve({{0.0f, ClipValue(i, 0.0f)}, {1.0f, ClipValue(i, 1.0f)}});
            Clip* clip = constants.Construct<Clip>();
            KinetraTest::FillClip(*clip, constants, {}, 0, KinetraTest::SampleCurves({&curve}, 0.0f, 10.0f, 11), {});
            clips[i].m_Clip = clip;
            // Looping wraps times past the end, which is why the tests compare against Fraction of
            // the state's normalized time.
            clips[i].m_LoopTime = true;
            // Start and stop values differ by 1. They matter once m_LoopBlend is set, when the
            // loop correction uses their difference.
            deltas[i].m_Start = ClipValue(i, 0.0f);
            deltas[i].m_Stop = ClipValue(i, 1.0f);
            clips[i].m_ValueArrayDelta = &deltas[i];
            clips[i].m_ValueArrayDeltaCount = 1;
            AnimationSetClipEntry& entry = set->m_ClipEntries[i];
            entry.m_ClipConstant = &clips[i];
            // Offset by 100 so that a test can tell this index from the slot i when it reads
            // m_ClipID back.
            entry.m_ClipListIndex = int32_t(i) + 100;
            entry.m_UsedCurveCount = 1;
            entry.m_Bindings.m_FloatIndex = floatIndex;
        }
        set->m_DynamicValuesConstant = CreateValueArrayConstantCopy(values, values->m_Count, alloc);
        set->m_LayerValueMasks = alloc.ConstructArray<ValueArrayMask*>(2);
        for (uint32_t i = 0; i < 2; ++i)
        {
            set->m_LayerValueMasks[i] = CreateValueArrayMask(values, alloc);
            // Every value starts enabled on both layers; LayersComposeIntoTheOutput switches one
            // off to see the mask work.
            SetValueMask(set->m_LayerValueMasks[i], true);
        }
        controllerMemory = CreateControllerMemory(*controller, false, false, values, alloc);
        controllerWorkspace = CreateControllerWorkspace(*controller, false, false, *set, values, alloc);
        // With true, the sampling memory covers just the curves an entry uses, here one per clip.
        setMemory = CreateAnimationSetMemory(set, true, alloc);
        binding.m_DynamicValuesConstant = values;
        binding.m_DynamicValuesDefault = defaults;
        binding.m_Avatar = &avatar;
        binding.m_Controller = controller;
        binding.m_AnimationSet = set;
        input.m_LayerStateJumps = jumps.data();
        memory.m_ControllerMemory = controllerMemory;
        workspace.m_ControllerWorkspace = controllerWorkspace;
        output.m_DynamicValuesOutput = CreateValueArray(values, alloc);
    }
    // Advances the state machines without sampling any clip. Clearing the count makes the next
    // Layer call record from index 0, so tests can index m_EvaluatedClips directly; parameters
    // have to be set before this call to affect the step.
    void Step(float dt)
    {
        input.m_DeltaTime = dt;
        EvaluateControllerStateMachines(*controller, dt, jumps.data(), *controllerMemory, *controllerWorkspace, *set);
        controllerWorkspace->m_EvaluatedClipCount = 0;
    }
    // Evaluates one layer at the times left by the last Step and returns how many inputs were
    // blended. Only layer 0 is given the output; other layers leave their result in the shared
    // blending state. written reports that the result already sits in the output.
    uint32_t Layer(uint32_t index, bool& written)
    {
        return EvaluateOneLayer(binding, input, index, controllerWorkspace->m_LayerBlendingState, memory, workspace,
                                index == 0 ? &output : nullptr, *setMemory, written);
    }
    // Both layers share this blending state, so it holds the result of the latest layer blended
    // there. Copy the value before calling Layer again if the old one is still needed.
    float LayerValue() const { return controllerWorkspace->m_LayerBlendingState.m_DynamicValuesBlending->m_FloatValues[0]; }
    const statemachine::StateMachineOutput& Machine(uint32_t i) const
    {
        return *controllerWorkspace->m_StateMachineOutputArray[i];
    }
    // Writes the controller's parameter 0, not the animated float 0 of the output. At 0.5 the tree
    // mixes clips 0 and 1 equally, at 1 it plays clip 1 alone.
    void SetSpeed(float speed) { controllerMemory->m_Values->m_FloatValues[0] = speed; }
};

// Wraps into 0 to 1, so 2.3 gives 0.3. A negative −0.2 would give 0.8, unlike ComputeClipTime,
// which keeps it; the tests here only step time forward.
float Fraction(float t) { return t - std::floor(t); }
}

TEST(KinetraLayerEvaluation, ClipTimes)
{
    struct Case
    {
        // time and offset are in normalized units, where 1 is one pass through the clip; start and
        // stop are the clip's own time range.
        float time, start, stop, offset;
        bool loop, reverse;
        float clipTime, normalized, cycles;
    };
    // The first row maps 0.25 into 1 to 3: 1 + 0.25·2 = 1.5. In the third, 0.5 + 0.7 = 1.2 wraps
    // to 0.2 after one cycle. Time −3 without looping clamps to the start, yet its cycle count
    // stays −3. The reversed row reads 1 − 0.25 = 0.75, so 0.75·2 = 1.5.
    const Case cases[] = {
        {0.25f, 1.0f, 3.0f, 0.0f, true, false, 1.5f, 0.25f, 0.0f},
        {1.25f, 0.0f, 2.0f, 0.0f, true, false, 0.5f, 0.25f, 1.0f},
        {0.5f, 0.0f, 1.0f, 0.7f, true, false, 0.2f, 0.2f, 1.0f},
        // A negative fraction is kept: a time before the start.
        {-0.2f, 0.0f, 1.0f, 0.0f, true, false, -0.2f, -0.2f, 0.0f},
        // Without looping the offset has no effect and the time is clamped.
        {1.5f, 0.0f, 1.0f, 0.7f, false, false, 1.0f, 1.0f, 2.0f},
        {-3.0f, 2.0f, 4.0f, 0.0f, false, false, 2.0f, 0.0f, -3.0f},
        {0.25f, 0.0f, 2.0f, 0.0f, true, true, 1.5f, 0.75f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No row expects −99, so an output the function fails to write is caught.
        float normalized = -99.0f, cycles = -99.0f;
        EXPECT_NEAR(ComputeClipTime(c.time, c.start, c.stop, c.offset, c.loop, c.reverse, normalized, cycles),
                    c.clipTime, 1e-5f)
            << c.time << " " << c.offset << " " << c.loop << c.reverse;
        EXPECT_NEAR(normalized, c.normalized, 1e-5f) << c.time;
        // The cycle count is a whole number, so it is compared exactly.
        EXPECT_EQ(cycles, c.cycles) << c.time;
    }
}

TEST(KinetraLayerEvaluation, ATreesClipsBlendIntoTheOutput)
{
    Character c;
    c.Step(0.3f);
    // Speed 0.5: clips 0 and 1 at one half each; the first sits in the
    // output itself, the layer state holds the blend.
    bool written = true;
    EXPECT_EQ(c.Layer(0, written), 2u);
    // written went in as true, so this also shows that the call clears it rather than leaving it
    // alone.
    EXPECT_FALSE(written);
    const float t = Fraction(c.Machine(0).m_CurrentState.m_NormalizedTime);
    // Shows that Step really moved the state; at time 0 the later checks could pass on unsampled
    // start values.
    EXPECT_GT(t, 0.0f);
    // At this stage the output is scratch space holding clip 0 alone, not the layer's result,
    // which is why written is false.
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], ClipValue(0, t), 1e-4f);
    // With t = 0.3 the blend is 0.5·0.3 + 0.5·10.3 = 5.3.
    EXPECT_NEAR(c.LayerValue(), 0.5f * ClipValue(0, t) + 0.5f * ClipValue(1, t), 1e-4f);
    EXPECT_TRUE(c.controllerWorkspace->m_LayerMask->m_FloatValues[0]);
    // Stops the test here if fewer clips were recorded, since entry 1 is read next.
    ASSERT_EQ(c.controllerWorkspace->m_EvaluatedClipCount, 2u);
    const EvaluatedClipInfo& second = c.controllerWorkspace->m_EvaluatedClips[1];
    EXPECT_EQ(second.m_ClipID, 101);
    EXPECT_EQ(second.m_LayerIndex, 0);
    EXPECT_NEAR(second.m_Weight, 0.5f, 1e-5f);
    EXPECT_NEAR(second.m_Time, t, 1e-5f);

    // One clip of full weight on the first layer is the output already.
    c.SetSpeed(1.0f);
    // The tree picks up the new speed in the state machine step, so this must come between
    // SetSpeed and Layer.
    c.Step(0.1f);
    EXPECT_EQ(c.Layer(0, written), 1u);
    EXPECT_TRUE(written);
    const float t1 = Fraction(c.Machine(0).m_CurrentState.m_NormalizedTime);
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], ClipValue(1, t1), 1e-4f);
}

// Drives the first layer from clip 1 towards clip 3 and checks the blend halfway, first with both
// states live, then with the source side replaced by a stored result.
TEST(KinetraLayerEvaluation, ATransitionWeighsBothStates)
{
    Character c;
    c.SetSpeed(1.0f);
    c.Step(0.3f);
    c.controllerMemory->m_Values->m_BoolValues[0] = true;  // Jump
    c.Step(0.1f);  // the transition starts
    // A second, short step carries the transition past its start, so that the blend factor is no
    // longer 0.
    c.Step(0.05f);
    const statemachine::StateMachineOutput& machine = c.Machine(0);
    ASSERT_TRUE(c.controllerMemory->m_StateMachineMemory.Get()[0]->m_InTransition);
    const float f = machine.m_BlendFactor;
    // At a factor of exactly 0 or 1 one state drops out of the formula, and the test would prove
    // nothing about weighting.
    ASSERT_GT(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    bool written = true;
    EXPECT_EQ(c.Layer(0, written), 2u);
    EXPECT_FALSE(written);
    // Each state keeps its own clock, so the two clips are sampled at different times.
    const float from = Fraction(machine.m_CurrentState.m_NormalizedTime);
    const float to = Fraction(machine.m_NextState.m_NormalizedTime);
    // With f = 0.25, from = 0.4 and to = 0.1 this is 0.75·10.4 + 0.25·30.1 = 15.325.
    EXPECT_NEAR(c.LayerValue(), (1 - f) * ClipValue(1, from) + f * ClipValue(3, to), 1e-4f);
    EXPECT_NEAR(c.controllerWorkspace->m_EvaluatedClips[1].m_Weight, f, 1e-6f);
    // The layer's result is kept for an interruption to freeze.
    const BlendingState<false>& frozen = c.controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get()[0];
    EXPECT_NEAR(frozen.m_DynamicValuesBlending->m_FloatValues[0], c.LayerValue(), 1e-6f);
    EXPECT_TRUE(frozen.m_DynamicValuesBlendingMask->m_FloatValues[0]);

    // Frozen by an interruption: slot 0 is that result, weighted 1 − f.
    c.controllerMemory->m_StateMachineMemory.Get()[0]->m_InInterruptedTransition = true;
    // Taken by value before the next Layer call, which overwrites the blending state. No Step runs
    // in between, so f and to still hold.
    const float frozenValue = c.LayerValue();
    EXPECT_EQ(c.Layer(0, written), 2u);
    // Clip 1 is no longer part of the sum: continuing the numbers above, 0.75·15.325 + 0.25·30.1 =
    // 19.01875. The stored result still counts as one of the two inputs.
    EXPECT_NEAR(c.LayerValue(), (1 - f) * frozenValue + f * ClipValue(3, to), 1e-4f);
}

TEST(KinetraLayerEvaluation, AdditiveLayersAndLoopCorrection)
{
    Character c;
    c.Step(0.3f);
    bool written = true;
    // The additive layer plays clip 4 relative to its first frame.
    EXPECT_EQ(c.Layer(1, written), 1u);
    // An additive result is a difference to add later, so even a single clip of full weight is not
    // reported as finished output.
    EXPECT_FALSE(written);
    const float t = Fraction(c.Machine(1).m_CurrentState.m_NormalizedTime);
    // 40 + t − 40, so the expected value is simply t.
    EXPECT_NEAR(c.LayerValue(), ClipValue(4, t) - ClipValue(4, 0.0f), 1e-4f);
    EXPECT_EQ(c.controllerWorkspace->m_EvaluatedClips[0].m_LayerIndex, 1);

    // A clip blending its loop is pulled back by its start-to-stop change.
    c.clips[4].m_LoopBlend = true;
    // A step of zero keeps t valid for the next check and still clears the clip record.
    c.Step(0.0f);
    EXPECT_EQ(c.Layer(1, written), 1u);
    // The correction is (40 − 41)·t = −t, which cancels the rise t of this straight-line clip, so
    // the expected value is 0.
    EXPECT_NEAR(c.LayerValue(), (ClipValue(4, t) - ClipValue(4, 0.0f)) + (ClipValue(4, 0) - ClipValue(4, 1)) * t,
                1e-4f);
}

// Runs the whole layer pass several times at one fixed moment, changing only weights and masks, so
// that each difference in the output has a single cause. It steps again only for the last case.
TEST(KinetraLayerEvaluation, LayersComposeIntoTheOutput)
{
    Character c;
    c.set->m_ParameterValueIndex[1] = 1;  // Turn takes float 1
    c.Step(0.3f);
    // A planted leftover: the pass must replace it with the default −2 although no clip writes
    // this value.
    c.output.m_DynamicValuesOutput->m_FloatValues[1] = 99.0f;
    EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
    const float t0 = Fraction(c.Machine(0).m_CurrentState.m_NormalizedTime);
    const float t1 = Fraction(c.Machine(1).m_CurrentState.m_NormalizedTime);
    // The base layer's half-and-half blend, plus half of the additive wave.
    const float base = 0.5f * ClipValue(0, t0) + 0.5f * ClipValue(1, t0);
    const float wave = ClipValue(4, t1) - ClipValue(4, 0.0f);
    // With t0 = t1 = 0.3 the base is 5.3 and the wave 0.3, so half of the wave gives 5.45.
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], base + 0.5f * wave, 1e-4f);
    // No layer animates float 1: its default, copied into the parameter.
    EXPECT_EQ(c.output.m_DynamicValuesOutput->m_FloatValues[1], -2.0f);
    EXPECT_EQ(c.controllerMemory->m_Values->m_FloatValues[1], -2.0f);
    // Two clips from the base layer's tree and one from the additive layer.
    EXPECT_EQ(c.controllerWorkspace->m_EvaluatedClipCount, 3u);

    // A layer weight of 0 leaves the base; a layer masked off the value too.
    c.controllerMemory->m_LayerWeights.Get()[1] = 0.0f;
    EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], base, 1e-4f);
    // The weight is restored before the mask is turned off, so that the mask alone explains the
    // missing wave.
    c.controllerMemory->m_LayerWeights.Get()[1] = 1.0f;
    c.set->m_LayerValueMasks[1]->m_FloatValues[0] = false;
    EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], base, 1e-4f);
    c.set->m_LayerValueMasks[1]->m_FloatValues[0] = true;
    EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
    // The wave now counts in full, 5.3 + 0.3 = 5.6, which shows that the weight of 1 was in force
    // while the mask hid the layer.
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], base + wave, 1e-4f);

    // One full clip on the base layer: written in place, the defaults fill
    // only what it leaves.
    c.SetSpeed(1.0f);
    c.Step(0.1f);
    // Silences the additive layer so that the output shows the base clip by itself.
    c.controllerMemory->m_LayerWeights.Get()[1] = 0.0f;
    EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
    const float t = Fraction(c.Machine(0).m_CurrentState.m_NormalizedTime);
    // If the defaults were copied over everything after the in-place write, this would read −1.
    EXPECT_NEAR(c.output.m_DynamicValuesOutput->m_FloatValues[0], ClipValue(1, t), 1e-4f);
    EXPECT_EQ(c.output.m_DynamicValuesOutput->m_FloatValues[1], -2.0f);
}

TEST(KinetraLayerEvaluation, EvaluationAllocatesNothing)
{
    Character c;
    // Read after the constructor, so that setup allocations are not counted.
    const int allocations = c.alloc.allocations;
    bool written = false;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Speed climbs from 0 to 1.9 every 20 frames, so the frames cover blended clips, single
        // clips and values beyond 1.
        c.SetSpeed(float(frame % 20) * 0.1f);
        // True on frames 0, 17, 34 and 51. As 17 and 20 do not line up, the jumps are requested at
        // the different speeds 0, 1.7, 1.4 and 1.1.
        c.controllerMemory->m_Values->m_BoolValues[0] = frame % 17 == 0;
        c.Step(1.0f / 30.0f);
        c.Layer(0, written);
        c.Layer(1, written);
        ASSERT_TRUE(std::isfinite(c.LayerValue()));
        // The complete pass runs as well as the single layers, so composing, defaults and
        // parameter copies are held to the same rule.
        EvaluateAvatarLayers(c.binding, c.input, c.output, c.memory, c.workspace, *c.setMemory);
        ASSERT_TRUE(std::isfinite(c.output.m_DynamicValuesOutput->m_FloatValues[0]));
    }
    EXPECT_EQ(c.alloc.allocations, allocations);
}

namespace
{
// Three nodes in a chain: 1 moved and turned by values, 2 scaled by one,
// 0 by none.
struct Chain
{
    skeleton::Node nodes[3] = {{-1, -1}, {0, -1}, {1, -1}};
    // Identifiers, not indices: another skeleton's nodes are matched to these by ID, as the
    // root-motion part of AvatarBlocksByWhatTheAvatarHas does.
    uint32_t ids[3] = {1, 2, 3};
    skeleton::Skeleton skeleton;
    // One entry per node with its position, rotation and scale value index; −1 means no value
    // drives that part.
    SkeletonTQSMap map[3] = {{-1, -1, -1}, {0, 0, -1}, {-1, -1, 0}};
    Chain()
    {
        skeleton.m_Count = 3;
        // The skeleton borrows the arrays of this object, so a Chain must outlive its users and
        // not be copied.
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
    }
};
}

TEST(KinetraLayerEvaluation, ValuesIntoASkeletonPoseAndBack)
{
    memory::ChainedAllocator alloc;
    Chain chain;
    ValueArrayConstant* constant = CreateValueArrayConstant(kPositionType, 1, alloc);
    ValueArrayConstant* rotations = CreateValueArrayConstant(kQuaternionType, 1, alloc);
    ValueArrayConstant* scales = CreateValueArrayConstant(kScaleType, 1, alloc);
    ValueArray values;
    ValueArray* p = CreateValueArray(constant, alloc);
    ValueArray* q = CreateValueArray(rotations, alloc);
    ValueArray* sc = CreateValueArray(scales, alloc);
    // values owns nothing: it borrows the storage of three arrays, each created for one value
    // type, and so presents all three kinds together.
    values.m_PositionValues = p->m_PositionValues;
    values.m_QuaternionValues = q->m_QuaternionValues;
    values.m_ScaleValues = sc->m_ScaleValues;
    values.m_PositionValues[0] = math::float4(1, 2, 3, 0);
    // Already of unit length, 0.36 + 0.64 = 1, so it can be compared exactly after the round trip.
    values.m_QuaternionValues[0] = math::float4(0, 0.6f, 0, 0.8f);
    values.m_ScaleValues[0] = math::float4(2, 2, 2, 1);

    skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(&chain.skeleton, alloc);
    // Default positions 0, 10 and 20 reveal which node's default was used.
    for (uint32_t i = 0; i < 3; ++i)
        defaults->m_X.Get()[i].t = math::float4(float(i) * 10, 0, 0, 0);
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(&chain.skeleton, alloc);
    const int32_t skip[3] = {-1, -1, 7};  // node 2 is driven elsewhere
    // A planted position that must survive the first call, because the skip entry of node 2 is not
    // −1.
    pose->m_X.Get()[2].t = math::float4(-5, -5, -5, 0);
    SkeletonPoseFromValue(&chain.skeleton, defaults, values, chain.map, pose, skip, false);
    const math::xform* x = pose->m_X.Get();
    EXPECT_EQ(x[0].t.x, 0.0f);
    EXPECT_EQ(x[1].t.y, 2.0f);
    EXPECT_EQ(x[1].q.y, 0.6f);
    EXPECT_EQ(x[1].s.x, 1.0f);  // no scale value: the default's
    EXPECT_EQ(x[2].t.x, -5.0f);
    // Without a skip list node 2 is written too: position 20 from the defaults, scale 2 from the
    // values.
    SkeletonPoseFromValue(&chain.skeleton, defaults, values, chain.map, pose, nullptr, true);
    EXPECT_EQ(x[2].t.x, 20.0f);
    EXPECT_EQ(x[2].s.x, 2.0f);

    pose->m_X.Get()[1].t = math::float4(7, 8, 9, 0);
    pose->m_X.Get()[2].s = math::float4(3, 3, 3, 1);
    ValueFromSkeletonPose(&chain.skeleton, pose, chain.map, values);
    EXPECT_EQ(values.m_PositionValues[0].z, 9.0f);
    EXPECT_EQ(values.m_ScaleValues[0].x, 3.0f);
    // Node 1's rotation was not edited in the pose, so reading it back gives the same value.
    EXPECT_EQ(values.m_QuaternionValues[0].y, 0.6f);
    // A map naming a value the array does not have is passed over.
    chain.map[1].m_TIndex = 5;
    SkeletonPoseFromValue(&chain.skeleton, defaults, values, chain.map, pose, nullptr, false);
    // An index out of range falls back to the default 10, not to the 7 already in the pose.
    EXPECT_EQ(pose->m_X.Get()[1].t.x, 10.0f);
    ValueFromSkeletonPose(&chain.skeleton, pose, chain.map, values);
    // Reading back skips the bad index as well; had it landed in element 0, z would now be 0.
    EXPECT_EQ(values.m_PositionValues[0].z, 9.0f);
}

// Creates the same blocks for an avatar without and then with a root-motion skeleton, and checks
// which optional parts are null in each case. Code using these blocks has to test those pointers.
TEST(KinetraLayerEvaluation, AvatarBlocksByWhatTheAvatarHas)
{
    CountingAllocator alloc;
    Chain chain;
    skeleton::SkeletonPose* reference = skeleton::CreateSkeletonPose(&chain.skeleton, alloc.chain);
    const math::xform identity;

    // Generic, no root-motion bone: values only; its pose only when the
    // character's transforms are not written directly.
    AvatarConstant* generic =
        CreateAvatarConstant(&chain.skeleton, reference, reference, nullptr, nullptr, -1, identity, alloc);
    EXPECT_TRUE(generic->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_TRUE(generic->m_HumanSkeletonIndexArray.IsNull());
    AvatarOutput* direct = CreateAvatarOutput(generic, true, alloc);
    EXPECT_EQ(direct->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(direct->m_MotionOutput, nullptr);
    AvatarOutput* posed = CreateAvatarOutput(generic, false, alloc);
    ASSERT_NE(posed->m_SkeletonPoseOutput, nullptr);
    EXPECT_EQ(posed->m_SkeletonPoseOutput->m_Count, 3u);
    AvatarWorkspace* plain = CreateAvatarWorkspace(generic, alloc);
    EXPECT_EQ(plain->m_RootMotionPoseA, nullptr);
    EXPECT_EQ(plain->m_HumanPoseWs, nullptr);
    AvatarInput* input = CreateAvatarInput(generic, alloc);
    EXPECT_EQ(input->m_MatchTargetGoal, -1);
    EXPECT_EQ(input->m_MatchTargetTime, 1.0f);
    AvatarMemory* memory = CreateAvatarMemory(generic, alloc);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    // The memory block must start on a 16-byte boundary, whatever the allocator handed out before
    // it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);

    // A root-motion bone at the end of a two-node chain.
    skeleton::Skeleton bone;
    bone.m_Count = 2;
    bone.m_Node = chain.nodes;
    uint32_t boneIds[2] = {2, 3};
    bone.m_ID = boneIds;
    // The bone skeleton's IDs 2 and 3 are found at indices 1 and 2 of the full skeleton, which
    // become the index array checked below.
    AvatarConstant* rooted =
        CreateAvatarConstant(&chain.skeleton, reference, reference, nullptr, &bone, 2, identity, alloc);
    ASSERT_FALSE(rooted->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray.Get()[0], 1);
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray.Get()[1], 2);
    AvatarOutput* rootedOutput = CreateAvatarOutput(rooted, true, alloc);
    // The motion output exists even with transforms written directly, since it depends on the
    // root-motion bone and not on that flag.
    EXPECT_NE(rootedOutput->m_MotionOutput, nullptr);
    EXPECT_EQ(rootedOutput->m_HumanPoseOutput, nullptr);
    AvatarWorkspace* rootedWorkspace = CreateAvatarWorkspace(rooted, alloc);
    ASSERT_NE(rootedWorkspace->m_RootMotionPoseB, nullptr);
    // Sized by the two-node root-motion skeleton, not by the character's three nodes.
    EXPECT_EQ(rootedWorkspace->m_RootMotionPoseB->m_Count, 2u);

    // Null everywhere is accepted by every Destroy.
    DestroyAvatarOutput(nullptr, alloc);
    DestroyAvatarWorkspace(nullptr, alloc);
    DestroyAvatarConstant(nullptr, alloc);
    DestroyAvatarInput(nullptr, alloc);
    DestroyAvatarMemory(nullptr, alloc);
    DestroyAvatarOutput(direct, alloc);
    DestroyAvatarOutput(posed, alloc);
    DestroyAvatarOutput(rootedOutput, alloc);
    DestroyAvatarWorkspace(plain, alloc);
    DestroyAvatarWorkspace(rootedWorkspace, alloc);
    DestroyAvatarInput(input, alloc);
    DestroyAvatarMemory(memory, alloc);
    DestroyAvatarConstant(generic, alloc);
    DestroyAvatarConstant(rooted, alloc);
}

TEST(KinetraLayerEvaluation, SetMemorySamplesWhatEachClipUses)
{
    CountingAllocator alloc;
    memory::ChainedAllocator constants;
    ControllerConstant* controller = ControllerBuilder::Generate(constants);
    AnimationSet* set = CreateAnimationSet(*controller, ControllerBuilder::kClipCount, alloc);
    // Clip 1 holds three constant curves, of which evaluation reads one;
    // slot 3 has no clip.
    Clip* clip = constants.Construct<Clip>();
    KinetraTest::FillClip(*clip, constants, {}, 0, KinetraTest::DenseSource(), {4.0f, 5.0f, 6.0f});
    ClipMuscleConstant muscle;
    muscle.m_Clip = clip;
    // Four slots share one clip and slot 3 stays empty, which covers the case of a controller clip
    // with nothing assigned.
    for (uint32_t i : {0u, 1u, 2u, 4u})
    {
        set->m_ClipEntries[i].m_ClipConstant = &muscle;
        set->m_ClipEntries[i].m_UsedCurveCount = 1;
    }
    AnimationSetMemory* used = CreateAnimationSetMemory(set, true, alloc);
    ASSERT_EQ(used->m_ClipCount, ControllerBuilder::kClipCount);
    // The array keeps its full length, so clip indices still match the set and an empty slot is a
    // null entry.
    EXPECT_EQ(used->m_ClipMemory[3], nullptr);
    ASSERT_NE(used->m_ClipMemory[1], nullptr);
    EXPECT_EQ(used->m_ClipMemory[1]->m_ConstantCount, 1);
    AnimationSetMemory* whole = CreateAnimationSetMemory(set, false, alloc);
    // Passing false ignores m_UsedCurveCount and makes room for all three constants.
    EXPECT_EQ(whole->m_ClipMemory[1]->m_ConstantCount, 3);
    ClipInput at;
    EvaluateClip(*clip, at, *whole->m_ClipMemory[1], *whole->m_ClipOutput);
    // The third curve lies beyond the used count of 1, so reading 6 needs the memory made for the
    // whole clip.
    EXPECT_EQ(whole->m_ClipOutput->m_CurveValues[2], 6.0f);
    DestroyAnimationSetMemory(used, alloc);
    DestroyAnimationSetMemory(whole, alloc);
    DestroyAnimationSetMemory(nullptr, alloc);
    EXPECT_EQ(CreateAnimationSetMemory(nullptr, true, alloc), nullptr);
}

TEST(KinetraLayerEvaluation, TheAvatarsStateMachineStep)
{
    Character c;
    // The Character has not been stepped yet, so the machine's time can only stay 0 if a null
    // controller is accepted and skipped.
    EvaluateAvatarSM(&c.avatar, c.input, c.output, c.memory, c.workspace, nullptr, *c.set);
    EXPECT_EQ(c.Machine(0).m_CurrentState.m_NormalizedTime, 0.0f);  // no controller: nothing runs
    // Here the elapsed time travels through input, unlike in Step, which also passes it as an
    // argument.
    c.input.m_DeltaTime = 0.25f;
    EvaluateAvatarSM(&c.avatar, c.input, c.output, c.memory, c.workspace, c.controller, *c.set);
    EXPECT_GT(c.Machine(0).m_CurrentState.m_NormalizedTime, 0.0f);
    EXPECT_GT(c.Machine(1).m_CurrentState.m_NormalizedTime, 0.0f);
    EXPECT_TRUE(c.workspace.m_IKOnFeetRequest);  // the generated states ask for it
}
}
