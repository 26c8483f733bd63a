// A controller's per-character blocks: the animation set's blend slots,
// memory starting from the parameter defaults and layer weights, the
// workspace's slots by avatar kind, the state-machine step of a frame with
// its trigger reset, and no allocation after creation.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Kinetra/animation/animationset.h"
#include "Tests/Runtime/Kinetra/ControllerBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraControllerMemoryTests
{
using namespace Kinetra;
using namespace Kinetra::animation;

namespace
{
using KinetraTest::CountingAllocator;

// The generated controller with an animation set of five one-second clips.
struct Character
{
    memory::ChainedAllocator constants;
    ControllerConstant* controller = ControllerBuilder::Generate(constants);
    std::vector<ClipMuscleConstant> clips = std::vector<ClipMuscleConstant>(ControllerBuilder::kClipCount);
    CountingAllocator alloc;
    AnimationSet* set = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    std::vector<statemachine::StateJumpRequest> jumps = std::vector<statemachine::StateJumpRequest>(2);

    Character(bool human, bool rootMotion)
    {
        set = CreateAnimationSet(*controller, ControllerBuilder::kClipCount, alloc);
        for (uint32_t i = 0; i < set->m_ClipCount; ++i)
            set->m_ClipEntries[i].m_ClipConstant = &clips[i];
        memory = CreateControllerMemory(*controller, human, rootMotion, controller->m_Values.Get(), alloc);
        workspace = CreateControllerWorkspace(*controller, human, rootMotion, *set, controller->m_Values.Get(), alloc);
    }
    ~Character() { Destroy(); }
    void Destroy()
    {
        DestroyControllerWorkspace(workspace, alloc);
        DestroyControllerMemory(memory, alloc);
        DestroyAnimationSet(set, alloc);
        workspace = nullptr;
        memory = nullptr;
        set = nullptr;
    }
    bool Step(float dt) { return EvaluateControllerStateMachines(*controller, dt, jumps.data(), *memory, *workspace, *set); }
    const statemachine::StateMachineMemory& Machine(uint32_t i) const { return *memory->m_StateMachineMemory.Get()[i]; }
};
}

TEST(KinetraControllerMemory, SetMemoryAndWorkspaceFollowTheController)
{
    Character c(true, false);
    // The Speed tree blends at most two of its three clips.
    EXPECT_EQ(c.set->m_MaxBlendState, 4u);
    EXPECT_EQ(c.set->m_ParameterCount, 4u);
    EXPECT_EQ(c.set->m_ParameterValueIndex[3], -1);
    EXPECT_EQ(c.set->m_ClipEntries[4].m_ClipListIndex, -1);

    EXPECT_EQ(c.memory->m_LayerCount, 2u);
    EXPECT_EQ(c.memory->m_LayerWeights.Get()[0], 1.0f);
    EXPECT_EQ(c.memory->m_LayerWeights.Get()[1], 0.5f);
    EXPECT_EQ(c.memory->m_Values->m_FloatValues[0], 0.5f);
    EXPECT_TRUE(c.memory->m_Values->m_BoolValues[1]);
    EXPECT_NE(c.memory->m_Values.Get(), c.controller->m_DefaultValues.Get());
    const BlendingState<false>& interrupted = c.memory->m_InteruptedTransitionsBlendingStateArray.Get()[1];
    EXPECT_NE(interrupted.m_MotionBlending.Get(), nullptr);
    EXPECT_NE(interrupted.m_HumanPoseBlending.Get(), nullptr);
    EXPECT_EQ(c.Machine(0).m_CurrentStateIndex, 0u);

    const BlendingState<true>& slots = *c.workspace->m_BlendingState;
    ASSERT_EQ(slots.m_Size, 4u);
    EXPECT_NE(slots.m_HumanPoseBlending[3], nullptr);
    EXPECT_NE(slots.m_MotionBlending[3], nullptr);
    EXPECT_EQ(c.workspace->m_EvaluatedClipCapacity, 8u);
    EXPECT_EQ(c.workspace->m_EvaluatedClips[7].m_LayerIndex, -1);
    EXPECT_EQ(c.workspace->m_MotionSetCount, 1u);

    // A generic avatar without a root-motion bone keeps values only.
    Character generic(false, false);
    EXPECT_EQ(generic.workspace->m_BlendingState->m_MotionBlending, nullptr);
    EXPECT_EQ(generic.memory->m_InteruptedTransitionsBlendingStateArray.Get()[0].m_MotionBlending.Get(), nullptr);
    Character rooted(false, true);
    EXPECT_NE(rooted.workspace->m_BlendingState->m_MotionBlending[0], nullptr);
    EXPECT_EQ(rooted.workspace->m_BlendingState->m_HumanPoseBlending, nullptr);
}

TEST(KinetraControllerMemory, TriggersResetAfterTheirTransitionCompletes)
{
    Character c(false, false);
    const uint32_t jump = 0;  // bool slot of the trigger
    c.memory->m_Values->m_BoolValues[jump] = true;
    EXPECT_TRUE(c.Step(0.1f));  // states ask for IK on feet by default
    EXPECT_TRUE(c.Machine(0).m_InTransition);
    // The trigger stays set while its transition runs...
    EXPECT_TRUE(c.memory->m_Values->m_BoolValues[jump]);
    for (int i = 0; i < 10 && c.Machine(0).m_InTransition; ++i)
        c.Step(0.1f);
    // ...and is reset once it completes, the other bool untouched.
    EXPECT_FALSE(c.Machine(0).m_InTransition);
    EXPECT_EQ(c.Machine(0).m_CurrentStateIndex, 1u);
    EXPECT_FALSE(c.memory->m_Values->m_BoolValues[jump]);
    EXPECT_TRUE(c.memory->m_Values->m_BoolValues[1]);
    // The second layer's machine ran too.
    EXPECT_GT(c.workspace->m_StateMachineOutputArray[1]->m_CurrentState.m_NormalizedTime, 0.0f);
}

TEST(KinetraControllerMemory, EvaluationAllocatesNothingAndDestroyFreesAll)
{
    Character c(true, true);
    const int allocations = c.alloc.allocations;
    EXPECT_GT(allocations, 0);
    for (int frame = 0; frame < 200; ++frame)
    {
        c.memory->m_Values->m_FloatValues[0] = float(frame % 20) * 0.1f;
        c.memory->m_Values->m_BoolValues[0] = frame % 37 == 0;
        c.Step(1.0f / 30.0f);
    }
    EXPECT_EQ(c.alloc.allocations, allocations);
    EXPECT_EQ(c.alloc.deallocations, 0);
    // Every block made at creation is freed by the Destroy functions.
    c.Destroy();
    EXPECT_EQ(c.alloc.deallocations, allocations);
}
}
