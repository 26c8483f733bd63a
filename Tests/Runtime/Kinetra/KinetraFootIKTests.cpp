// A foot's IK goal: switched on; with stabilization past the first
// evaluation it slides from where the foot stood no faster than the foot
// and the root move (still below the thresholds, double rate above the
// upper one, never past the goal, not at all without a time step); the
// feet spacing pushes it sideways along its own axis, flattened.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/animation/avatar.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraFootIKTests
{
using Kinetra::animation::AvatarConstant;
using Kinetra::animation::AvatarInput;
using Kinetra::animation::AvatarMemory;
using Kinetra::animation::AvatarOutput;
using Kinetra::animation::AvatarWorkspace;
using math::float4;

namespace
{
using KinetraTest::Gap;

struct Feet
{
    Kinetra::human::Human human;
    Kinetra::skeleton::Skeleton humanSkeleton;
    AvatarConstant avatar;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    Kinetra::human::HumanPose pose;
    AvatarOutput output;

    Feet()
    {
        humanSkeleton.m_Count = 1;
        human.m_Skeleton = &humanSkeleton;
        human.m_Scale = 2.0f;
        avatar.m_Human = &human;
        output.m_HumanPoseOutput = &pose;
        input.m_FootStabilization = true;
        input.m_DeltaTime = 0.1f;
        memory.m_FirstEval = false;
    }
    Kinetra::human::HumanGoal& Left() { return pose.m_GoalArray[0]; }
};
}

TEST(KinetraFootIK, APlantedFootSlidesNoFasterThanItAndTheRootMove)
{
    struct Row
    {
        const char* name;
        float footSpeed, rootStep, dt;
        float4 goal, expected;
        bool stabilize = true, first = false;
    };
    // The foot stood at the origin; its animated goal is one unit ahead.
    const float4 ahead(1, 0, 0, 0);
    const Row rows[] = {
        {"barely moving", 0.05f, 0, 0.1f, ahead, float4(0, 0, 0, 0)},
        {"half a unit per second", 0.5f, 0, 0.1f, ahead, float4(0.05f, 0, 0, 0)},
        {"two per second, at double rate", 2.0f, 0, 0.1f, ahead, float4(0.4f, 0, 0, 0)},
        {"fast: on the goal, not past", 100.0f, 0, 0.1f, ahead, ahead},
        // The root's unit in a second counts as a speed of one.
        {"carried by the root", 0.0f, 1.0f, 1.0f, float4(3, 0, 0, 0), float4(1, 0, 0, 0)},
        {"no time step", 100.0f, 0, 0.0f, ahead, float4(0, 0, 0, 0)},
        {"first evaluation", 0.05f, 0, 0.1f, ahead, ahead, true, true},
        {"not stabilized", 0.05f, 0, 0.1f, ahead, ahead, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Feet feet;
        feet.input.m_DeltaTime = row.dt;
        feet.input.m_FootStabilization = row.stabilize;
        feet.memory.m_FirstEval = row.first;
        feet.workspace.m_FeetSpeed = float4(row.footSpeed, 0, 0, 0);
        feet.workspace.m_PredictedAvatarX.t = float4(row.rootStep, 0, 0, 0);
        feet.Left().m_X.t = row.goal;
        Kinetra::animation::SetIKOnFeet(true, feet.avatar, feet.input, feet.memory, feet.workspace, feet.output);
        EXPECT_EQ(feet.Left().m_WeightT, 1.0f);
        EXPECT_EQ(feet.Left().m_WeightR, 1.0f);
        EXPECT_LT(Gap(row.expected, feet.Left().m_X.t), 1e-5f);
        // Stabilizing keeps the foot where it was put; otherwise the
        // memory is the IK pass's.
        const bool stabilized = row.stabilize && !row.first;
        EXPECT_LT(Gap(stabilized ? row.expected : float4(0, 0, 0, 0), feet.memory.m_LeftFootX.t), 1e-5f);
    }
}

TEST(KinetraFootIK, APlantedFootTurnsNoFasterThanItAndTheRootTurn)
{
    struct Row
    {
        const char* name;
        float angularSpeed;
        float4 expected;
    };
    // The goal is a quarter turn about y from where the foot stood.
    const Row rows[] = {
        {"below ten degrees per second", 0.1f, float4(0, 0, 0, 1)},
        {"one radian per second: 0.1 of it", 1.0f, KinetraTest::AxisTurn(1, 0.1f)},
        {"two radians per second, at double rate", 2.0f, KinetraTest::AxisTurn(1, 0.4f)},
        {"fast: on the goal", 100.0f, KinetraTest::AxisTurn(1, 1.5707964f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Feet feet;
        feet.workspace.m_FeetSpeed = float4(0, row.angularSpeed, 0, 0);
        feet.Left().m_X.q = KinetraTest::AxisTurn(1, 1.5707964f);
        Kinetra::animation::SetIKOnFeet(true, feet.avatar, feet.input, feet.memory, feet.workspace, feet.output);
        EXPECT_LT(Gap(row.expected, feet.Left().m_X.q), 1e-5f);
        EXPECT_LT(Gap(row.expected, feet.memory.m_LeftFootX.q), 1e-5f);
    }
}

TEST(KinetraFootIK, TheFeetSpacingPushesAlongTheGoalsSideFlattened)
{
    struct Row
    {
        const char* name;
        bool left;
        float tilt; // about x
        float4 expected;
    };
    // Spacing 0.1 on a human of scale 2.
    const Row rows[] = {
        {"left, upright", true, 0.0f, float4(0, 0, -0.2f, 0)},
        {"right, upright", false, 0.0f, float4(0, 0, 0.2f, 0)},
        // Tilted 60 degrees: the side axis keeps half its length flat.
        {"left, tilted", true, 1.0471976f, float4(0, 0, -0.1f, 0)},
        {"side axis straight down", true, 1.5707964f, float4(0, 0, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Feet feet;
        feet.human.m_FeetSpacing = 0.1f;
        feet.input.m_FootStabilization = false;
        Kinetra::human::HumanGoal& goal = feet.pose.m_GoalArray[row.left ? 0 : 1];
        goal.m_X.q = KinetraTest::AxisTurn(0, row.tilt);
        Kinetra::animation::SetIKOnFeet(row.left, feet.avatar, feet.input, feet.memory, feet.workspace, feet.output);
        EXPECT_LT(Gap(row.expected, goal.m_X.t), 1e-5f);
        EXPECT_EQ(feet.memory.m_LeftFootX.t.x, 0.0f);
    }
}
}
