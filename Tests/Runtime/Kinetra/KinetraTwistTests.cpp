// Twist along a limb: a share of the forearm's twist handed to the hand
// with the hand's orientation kept, the end's twist moved onto the middle
// bone, the human's twist shares applied by the solve, limbs naming nodes
// outside the skeleton left alone; the look-at turn at weights 0 and 1.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/human/human.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/KinetraMeasures.h"

namespace file_Runtime_Kinetra_KinetraTwistTests
{
using math::float4;

namespace
{
using KinetraTest::Gap;
using KinetraTest::TurnGap;

// A root, a left forearm (human bone 15) and a left hand (17), each with
// identity axes of the swing-after-twist kind.
struct Arm
{
    // The nodes form the chain 0, 1, 2. The root's −1 entries stand for no parent and no axes, so
    // two axes are enough for three nodes.
    Kinetra::skeleton::Node nodes[3] = {{-1, -1}, {0, 0}, {1, 1}};
    uint32_t ids[3] = {0u, 1u, 2u};
    math::Axes axes[2];
    Kinetra::skeleton::Skeleton skeleton;
    Kinetra::human::Human human;
    math::xform localX[3];
    math::xform globalX[3];
    math::xform checkX[3];
    Kinetra::skeleton::SkeletonPose local, global, check;

    // Wires the skeleton, the human and the three poses to arrays held in this same object. They
    // are valid only while the Arm lives, so the tests use it in place and never copy it.
    Arm()
    {
        axes[0].m_Type = 1;
        axes[1].m_Type = 1;
        skeleton.m_Count = 3;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
        skeleton.m_AxesCount = 2;
        skeleton.m_AxesArray = axes;
        human.m_Skeleton = &skeleton;
        // No human bone names a node until the two assignments below. A 0 left here would name the
        // root rather than nothing.
        for (int32_t& node : human.m_HumanBoneIndex)
            node = -1;
        human.m_HumanBoneIndex[15] = 1;
        human.m_HumanBoneIndex[17] = 2;
        for (Kinetra::skeleton::SkeletonPose* pose : {&local, &global, &check})
            pose->m_Count = 3;
        local.m_X = localX;
        global.m_X = globalX;
        check.m_X = checkX;
        localX[1].t = float4(1, 0, 0, 0);
        localX[2].t = float4(1, 0, 0, 0);
    }
    // Writes the local pose only: x is the twist, y and z the swing. The global pose is stale
    // afterwards and has to be computed again before a function under test takes it.
    void Twist(int32_t node, const float4& dof) { Kinetra::skeleton::SkeletonSetDoF(&skeleton, &local, dof, node); }
    float4 DoF(int32_t node) { return Kinetra::skeleton::SkeletonGetDoF(&skeleton, &local, node); }
    // Computes into check and not into global, so measuring the hand does not refresh the global
    // pose that the functions under test are given.
    float4 HandTurn()
    {
        Kinetra::skeleton::SkeletonPoseComputeGlobal(&skeleton, &local, &check);
        return checkX[2].q;
    }
};
}

TEST(KinetraTwist, HalfTheForearmsTwistGoesToTheHandWhoseTurnStays)
{
    Arm arm;
    arm.Twist(1, float4(0.6f, 0.2f, -0.1f, 0));
    arm.Twist(2, float4(0.1f, 0.3f, 0.2f, 0));
    const float4 hand = arm.HandTurn();
    Kinetra::skeleton::SkeletonPoseComputeGlobal(&arm.skeleton, &arm.local, &arm.global);
    // The forearm keeps 0.6 · 0.5 = 0.3 of its twist and the hand takes up the rest.
    Kinetra::human::HumanFixTwist(&arm.human, &arm.local, &arm.global, 15, 17, 0.5f);
    const float4 dof = arm.DoF(1);
    EXPECT_NEAR(dof.x, 0.3f, 1e-5f);
    // The forearm's swing has to come through unchanged; only x may move.
    EXPECT_NEAR(dof.y, 0.2f, 1e-5f);
    EXPECT_NEAR(dof.z, -0.1f, 1e-5f);
    EXPECT_LT(TurnGap(hand, arm.HandTurn()), 1e-5f);
}

TEST(KinetraTwist, TheSolveUsesTheHumansShare)
{
    struct Row
    {
        float share, twist;
    };
    // The forearm keeps 0.6 · share. The share is not clamped: 1.5 gives 0.9, more than the
    // forearm had, and the hand has to turn back to stay where it was.
    const Row rows[] = {{0.5f, 0.3f}, {1.0f, 0.6f}, {0.0f, 0.0f}, {1.5f, 0.9f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.share);
        // The solve rewrites the local pose, so each row starts from a fresh arm.
        Arm arm;
        arm.human.m_ForeArmTwist = row.share;
        arm.Twist(1, float4(0.6f, 0, 0, 0));
        const float4 hand = arm.HandTurn();
        Kinetra::skeleton::SkeletonPoseComputeGlobal(&arm.skeleton, &arm.local, &arm.global);
        Kinetra::human::TwistSolve(&arm.human, &arm.local, &arm.global);
        EXPECT_NEAR(arm.DoF(1).x, row.twist, 1e-5f);
        EXPECT_LT(TurnGap(hand, arm.HandTurn()), 1e-5f);
    }
}

TEST(KinetraTwist, TheHandsTwistMovesOntoTheForearm)
{
    Arm arm;
    arm.Twist(1, float4(0.5f, 0, 0, 0));
    arm.Twist(2, float4(0.9f, 0, 0, 0));
    const float4 hand = arm.HandTurn();
    Kinetra::skeleton::SkeletonPoseComputeGlobal(&arm.skeleton, &arm.local, &arm.global);
    // Without swing and with identity axes both twists turn about the same line and simply add:
    // 0.5 + 0.9 = 1.4 on the forearm, 0 left on the hand.
    Kinetra::human::HumanFixEndDoF(&arm.human, &arm.local, &arm.global, 15, 17);
    EXPECT_NEAR(arm.DoF(1).x, 1.4f, 1e-5f);
    EXPECT_NEAR(arm.DoF(2).x, 0.0f, 1e-5f);
    EXPECT_LT(TurnGap(hand, arm.HandTurn()), 1e-5f);

    // Any axes: the hand keeps its orientation.
    Arm turned;
    // With turned axes and some swing the two twists no longer share a line, so no plain sum is
    // expected and only the hand's orientation is checked.
    turned.axes[0].m_PreQ = KinetraTest::AxisTurn(2, 0.4f);
    turned.axes[1].m_PreQ = KinetraTest::AxisTurn(1, -0.3f);
    turned.axes[1].m_PostQ = KinetraTest::AxisTurn(0, 0.2f);
    turned.Twist(1, float4(0.5f, 0.1f, 0.2f, 0));
    turned.Twist(2, float4(0.9f, -0.2f, 0.1f, 0));
    const float4 turnedHand = turned.HandTurn();
    Kinetra::skeleton::SkeletonPoseComputeGlobal(&turned.skeleton, &turned.local, &turned.global);
    Kinetra::human::HumanFixEndDoF(&turned.human, &turned.local, &turned.global, 15, 17);
    EXPECT_LT(TurnGap(turnedHand, turned.HandTurn()), 1e-5f);
}

TEST(KinetraTwist, ALimbNamingNodesOutsideTheSkeletonIsLeftAlone)
{
    // 9 lies past the three nodes and −1 is an unmapped bone. 0 is the root, a real node but not
    // one below the forearm.
    for (int32_t node : {9, -1, 0})
    {
        SCOPED_TRACE(node);
        Arm arm;
        arm.human.m_HumanBoneIndex[17] = node;
        arm.Twist(1, float4(0.6f, 0, 0, 0));
        Kinetra::skeleton::SkeletonPoseComputeGlobal(&arm.skeleton, &arm.local, &arm.global);
        Kinetra::human::HumanFixTwist(&arm.human, &arm.local, &arm.global, 15, 17, 0.5f);
        Kinetra::human::HumanFixEndDoF(&arm.human, &arm.local, &arm.global, 15, 17);
        // Taking the half share would show here as 0.3.
        EXPECT_NEAR(arm.DoF(1).x, 0.6f, 1e-5f);
    }
}

TEST(KinetraLookAt, TheTurnIsTheShortestAtFullWeightAndNoneAtZero)
{
    // Looking from the pivot along −y (the axis +y taken back from the
    // origin) at a target along +x: a quarter turn about z.
    const float4 origin(0, 0, 0, 0);
    const float4 target(2, 0, 0, 0);
    // A turn of +π/2 about z carries (0, −1, 0) to (1, 0, 0), hence the positive angle expected
    // below. The target is two units away, but only its direction counts.
    const float4 full = Kinetra::human::GetLookAtDeltaQ(origin, origin, float4(0, 0, 0, 1), float4(0, 1, 0, 0),
                                                        target, 1.0f);
    EXPECT_LT(Gap(KinetraTest::AxisTurn(2, 1.5707964f), full), 1e-5f);
    const float4 none = Kinetra::human::GetLookAtDeltaQ(origin, origin, float4(0, 0, 0, 1), float4(0, 1, 0, 0),
                                                        target, 0.0f);
    EXPECT_LT(Gap(float4(0, 0, 0, 1), none), 1e-6f);
    // The look already on the target: no turn.
    const float4 onIt = Kinetra::human::GetLookAtDeltaQ(origin, origin, float4(0, 0, 0, 1), float4(-1, 0, 0, 0),
                                                        target, 1.0f);
    // The axis −x taken back from the origin is +x, the target's own direction. The cross product
    // of the two is zero and gives no turning axis, yet the result has to be the identity.
    EXPECT_LT(Gap(float4(0, 0, 0, 1), onIt), 1e-5f);
}
}
