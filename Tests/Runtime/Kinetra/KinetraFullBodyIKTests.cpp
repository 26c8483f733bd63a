// The full-body solve on a generated humanoid: nothing moves without
// weights; a hand goal within reach is reached; a rotation-only goal
// turns the hand and leaves the arm's joints where they were; the head
// looks at its target; the clamp weight keeps a target behind the head
// inside its cone; poses of another skeleton are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"

namespace file_Runtime_Kinetra_KinetraFullBodyIKTests
{
using math::float4;

namespace
{
float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float4 Unit(const float4& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return float4(v.x / l, v.y / l, v.z / l, 0);
}

struct Body
{
    Kinetra::memory::ChainedAllocator alloc;
    Kinetra::animation::AvatarConstant* avatar = nullptr;
    const Kinetra::human::Human* human = nullptr;
    const Kinetra::skeleton::Skeleton* skeleton = nullptr;
    Kinetra::skeleton::SkeletonPose *local = nullptr, *global = nullptr, *work = nullptr;
    Kinetra::human::HumanPose pose;

    Body()
    {
        avatar = HumanoidBuilder::Avatar(alloc);
        human = avatar->m_Human.Get();
        skeleton = human->m_Skeleton.Get();
        local = Kinetra::skeleton::CreateSkeletonPose(skeleton, alloc);
        global = Kinetra::skeleton::CreateSkeletonPose(skeleton, alloc);
        work = Kinetra::skeleton::CreateSkeletonPose(skeleton, alloc);
        Kinetra::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
        Kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);
    }
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    const math::xform& Global(int32_t bone) const { return global->m_X.Get()[Node(bone)]; }
    void Solve() { Kinetra::human::FullBodySolve(human, &pose, local, global, work); }
    // The head looks along −y of its muscle frame.
    float4 Look() const
    {
        return math::quatMulVec(Kinetra::human::AddAxis(human, Node(10), Global(10).q), float4(0, -1, 0, 0));
    }
};
}

TEST(KinetraFullBodyIK, NoWeightsMoveNothing)
{
    Body body;
    body.pose.m_LookAtPosition = float4(1, 2, 3, 0);
    body.pose.m_GoalArray[2].m_X.t = float4(5, 5, 5, 0);
    const uint32_t bytes = body.local->m_Count * sizeof(math::xform);
    std::vector<char> local(bytes), global(bytes);
    std::memcpy(local.data(), body.local->m_X.Get(), bytes);
    std::memcpy(global.data(), body.global->m_X.Get(), bytes);
    body.Solve();
    EXPECT_EQ(0, std::memcmp(local.data(), body.local->m_X.Get(), bytes));
    EXPECT_EQ(0, std::memcmp(global.data(), body.global->m_X.Get(), bytes));
}

TEST(KinetraFullBodyIK, AHandGoalWithinReachIsReached)
{
    for (int32_t goal : {2, 3})
    {
        SCOPED_TRACE(goal);
        Body body;
        const int32_t shoulder = goal == 2 ? 13 : 14, hand = goal == 2 ? 17 : 18;
        // 0.4 of the arm's 0.55 from the shoulder, forward and down.
        const float4 target = body.Global(shoulder).t + Unit(float4(0.3f, -0.5f, 0.6f, 0)) * 0.4f;
        body.pose.m_GoalArray[goal].m_X.t = target;
        body.pose.m_GoalArray[goal].m_WeightT = 1.0f;
        body.Solve();
        EXPECT_LT(Distance(target, body.Global(hand).t), 1e-3f);
        // The shoulder stays.
        Body rest;
        EXPECT_LT(Distance(rest.Global(shoulder).t, body.Global(shoulder).t), 1e-5f);
    }
}

TEST(KinetraFullBodyIK, ARotationGoalAloneTurnsTheHandAndKeepsTheJoints)
{
    Body body;
    Body rest;
    const float4 wanted = KinetraTest::AxisTurn(2, 0.5f);
    body.pose.m_GoalArray[2].m_X.q = wanted;
    body.pose.m_GoalArray[2].m_WeightR = 1.0f;
    body.Solve();
    const float4 reached = Kinetra::human::AddAxis(body.human, body.Node(17), body.Global(17).q);
    EXPECT_NEAR(std::fabs(math::dot(wanted, reached)), 1.0f, 1e-4f);
    for (int32_t bone : {13, 15, 17})
        EXPECT_LT(Distance(rest.Global(bone).t, body.Global(bone).t), 1e-5f) << bone;
}

TEST(KinetraFullBodyIK, TheHeadLooksAtItsTarget)
{
    Body body;
    const float4 target = body.Global(10).t + float4(0.5f, 0.3f, 1.0f, 0);
    body.pose.m_LookAtPosition = target;
    body.pose.m_LookAtWeight = float4(0, 0, 1, 0);
    body.Solve();
    const float4 wanted = Unit(target - body.Global(10).t);
    EXPECT_GT(math::dot(body.Look(), wanted), 0.9999f);
}

TEST(KinetraFullBodyIK, TheClampKeepsATargetInsideItsCone)
{
    // Half clamp: a cone of 90 degrees about the look axis. A target 45
    // degrees off is looked at as without a clamp; one behind the head is
    // pulled in to the cone's edge.
    struct Row
    {
        const char* name;
        float turn; // of the target about z from the head's look
        bool moved;
    };
    const Row rows[] = {{"within", 0.7853982f, false}, {"behind", 2.6f, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Body clamped, free;
        const float4 look = clamped.Look();
        const float4 toward = math::quatMulVec(KinetraTest::AxisTurn(2, row.turn), look);
        for (Body* body : {&clamped, &free})
        {
            body->pose.m_LookAtPosition = body->Global(10).t + toward * 2.0f;
            body->pose.m_LookAtWeight = float4(body == &clamped ? 0.5f : 0.0f, 0, 1, 0);
            body->Solve();
        }
        const float gap = 1.0f - math::dot(clamped.Look(), free.Look());
        if (row.moved)
        {
            EXPECT_GT(gap, 1e-3f);
            // Turned no further than the cone's edge.
            EXPECT_GT(math::dot(clamped.Look(), look), std::cos(1.5707964f) - 1e-3f);
        }
        else
            EXPECT_LT(gap, 1e-5f);
    }
}

TEST(KinetraFullBodyIK, PosesOfAnotherSkeletonAreLeftAlone)
{
    Body body;
    body.pose.m_GoalArray[2].m_WeightT = 1.0f;
    body.pose.m_GoalArray[2].m_X.t = float4(3, 3, 3, 0);
    body.work->m_Count = 3;
    const float4 hand = body.Global(17).t;
    body.Solve();
    EXPECT_EQ(hand.x, body.Global(17).t.x);
    EXPECT_EQ(hand.y, body.Global(17).t.y);
}
}
