// A human avatar's last steps on a generated humanoid: its muscles drive
// the output pose's bones under the root; IK weights hold for one frame
// and the feet after IK are kept; a state's IK on feet switches the feet
// goals on; the feet pivot corrects the frame delta and predicts the root.
#include <gtest/gtest.h>

#include <cmath>

#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraAvatarHumanTests
{
using namespace Kinetra::animation;
using math::float4;

namespace
{
using KinetraTest::Gap;
using KinetraTest::TurnGap;

struct Character
{
    Kinetra::memory::ChainedAllocator alloc;
    AvatarConstant* avatar = HumanoidBuilder::Avatar(alloc);
    AvatarInput* input = CreateAvatarInput(avatar, alloc);
    AvatarMemory* memory = CreateAvatarMemory(avatar, alloc);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, alloc);
    AvatarOutput* output = CreateAvatarOutput(avatar, false, alloc);
    ControllerConstant controller;

    Character()
    {
        controller.m_LayerCount = 1;
        // Standing where the human's reference root is.
        Kinetra::skeleton::SkeletonPose* global =
            Kinetra::skeleton::CreateSkeletonPose(avatar->m_Human->m_Skeleton.Get(), alloc);
        Kinetra::skeleton::SkeletonPoseComputeGlobal(avatar->m_Human->m_Skeleton.Get(),
                                                     avatar->m_Human->m_SkeletonPose.Get(), global);
        const float4 center = Kinetra::human::HumanComputeMassCenter(avatar->m_Human.Get(), global);
        avatar->m_Human->m_RootX.t = center;
        avatar->m_Human->m_Scale = center.y;
        output->m_HumanPoseOutput->m_RootX.t = float4(0, 1, 0, 0);
        memory->m_AvatarX.t = float4(2, 0, 3, 0);
    }
    void Muscle(int index, float value)
    {
        output->m_HumanPoseOutput->m_DoFArray[index] = value;
    }
    void Run()
    {
        Kinetra::human::HumanPoseCopy(*output->m_HumanPoseBaseOutput, *output->m_HumanPoseOutput, false);
        EvaluateAvatarRetarget(avatar, *input, *output, *memory, *workspace, &controller);
        EvaluateAvatarIK(avatar, *input, *output, *memory, *workspace, &controller);
        EvaluateAvatarEnd(avatar, *input, *output, *memory, *workspace, &controller);
    }
    int32_t Node(int bone) const { return avatar->m_Human->m_HumanBoneIndex[bone]; }
};
}

TEST(KinetraAvatarHuman, MusclesDriveTheOutputPosesBones)
{
    struct Row
    {
        const char* name;
        int muscle, bone;
        float value;
    };
    // Knee and elbow bends, a shoulder raise: bones whose twist the solve
    // leaves where it is.
    const Row rows[] = {
        {"left knee", 21, 3, 0.6f},
        {"right elbow", 48, 16, -0.4f},
        {"left upper arm", 36, 13, 0.3f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Character c;
        c.Muscle(row.muscle, row.value);
        c.Run();
        // What the muscles alone make of the bone in the reference pose.
        Kinetra::skeleton::SkeletonPose* expected =
            Kinetra::skeleton::CreateSkeletonPose(c.avatar->m_Human->m_Skeleton.Get(), c.alloc);
        Kinetra::skeleton::SkeletonPoseCopy(c.avatar->m_Human->m_SkeletonPose.Get(), expected);
        Kinetra::human::Human2SkeletonPose(c.avatar->m_Human.Get(), c.output->m_HumanPoseOutput, expected, row.bone);
        const int32_t node = c.avatar->m_HumanSkeletonIndexArray.Get()[c.Node(row.bone)];
        EXPECT_LT(TurnGap(expected->m_X.Get()[c.Node(row.bone)].q, c.output->m_SkeletonPoseOutput->m_X.Get()[node].q),
                  1e-4f);
        // And the bone did turn.
        EXPECT_GT(TurnGap(float4(0, 0, 0, 1), c.output->m_SkeletonPoseOutput->m_X.Get()[node].q), 1e-2f);
        // The avatar's own root is the character's root.
        EXPECT_LT(Gap(c.memory->m_AvatarX.t, c.output->m_SkeletonPoseOutput->m_X.Get()[0].t), 1e-6f);
    }
}

TEST(KinetraAvatarHuman, IKWeightsHoldForOneFrameAndTheFeetAreKept)
{
    Character c;
    Kinetra::human::HumanPose& pose = *c.output->m_HumanPoseOutput;
    c.workspace->m_IKOnFeetRequest = true;
    Kinetra::human::HumanPoseCopy(*c.output->m_HumanPoseBaseOutput, pose, false);
    EvaluateAvatarRetarget(c.avatar, *c.input, *c.output, *c.memory, *c.workspace, &c.controller);
    // The state's IK on feet switched both feet goals on.
    for (int g : {0, 1})
    {
        EXPECT_EQ(pose.m_GoalArray[g].m_WeightT, 1.0f);
        EXPECT_EQ(pose.m_GoalArray[g].m_WeightR, 1.0f);
    }
    pose.m_LookAtWeight = float4(0, 0, 0.5f, 0);
    const math::xform left = pose.m_GoalArray[0].m_X, right = pose.m_GoalArray[1].m_X;
    EvaluateAvatarIK(c.avatar, *c.input, *c.output, *c.memory, *c.workspace, &c.controller);
    EXPECT_LT(Gap(left.t, c.memory->m_LeftFootX.t), 1e-6f);
    EXPECT_LT(Gap(right.t, c.memory->m_RightFootX.t), 1e-6f);
    EXPECT_EQ(pose.m_LookAtWeight.z, 0.0f);
    for (const Kinetra::human::HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
    }
    // Without a controller neither step runs.
    c.workspace->m_IKOnFeetRequest = true;
    EvaluateAvatarRetarget(c.avatar, *c.input, *c.output, *c.memory, *c.workspace, nullptr);
    EXPECT_EQ(pose.m_GoalArray[0].m_WeightT, 0.0f);
}

TEST(KinetraAvatarHuman, TheFeetPivotCorrectsTheDeltaAndPredictsTheRoot)
{
    struct Row
    {
        const char* name;
        bool first;
        float left, right;
        float weight;
        float4 delta;
    };
    // Feet goals at x 0 and 2; the previous feet at x 0 and 2 too, the
    // previous pivot half way but 0.5 further along x and z (and up).
    const Row rows[] = {
        {"first evaluation", true, 0, 0, 0.5f, float4(1, 0, 0, 0)},
        {"still feet", false, 0, 0, 0.5f, float4(1.5f, 0, 0.5f, 0)},
        // The faster left foot puts the pivot near the right one.
        {"left foot moving", false, 1.0f, 0, 1.25f / 1.5f, float4(1.5f, 0, 0.5f, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Character c;
        MotionOutput& mo = *c.output->m_MotionOutput;
        mo.m_DX.t = float4(1, 0, 0, 0);
        mo.m_PrevRightFootX.t = float4(2, 0, 0, 0);
        Kinetra::human::HumanPose& pose = *c.output->m_HumanPoseOutput;
        pose.m_GoalArray[1].m_X.t = float4(2, 0, 0, 0);
        c.memory->m_FirstEval = row.first;
        c.memory->m_Pivot = float4(1.5f, 7, 0.5f, 0);
        c.memory->m_AvatarX = math::xform();
        c.workspace->m_FeetSpeed = float4(row.left, 0, row.right, 0);
        UpdateFeetPivot(*c.avatar, *c.input, *c.output, *c.memory, *c.workspace);
        EXPECT_LT(Gap(row.delta, mo.m_DX.t), 1e-5f);
        EXPECT_NEAR(c.memory->m_PivotWeight, row.weight, 1e-5f);
        EXPECT_LT(Gap(float4(2 * row.weight, 0, 0, 0), c.memory->m_Pivot), 1e-5f);
        const float scale = c.avatar->m_Human->m_Scale;
        EXPECT_LT(Gap(row.delta * scale, c.workspace->m_PredictedAvatarX.t), 1e-5f);
    }
}
}
