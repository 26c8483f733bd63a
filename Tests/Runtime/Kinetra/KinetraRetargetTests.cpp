// Retargeting humanoid poses onto generated skeletons: one pose on two
// skeletons of different proportions keeps its feet on their contacts
// (after the legs are solved toward the feet goals) and its centre of
// mass on the root; the body frame's measurements against hand values;
// the root, goal, foot and second-pose rules; the repair for missing
// bones; a human missing a bone the body frame needs is left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/human/human.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"

namespace file_Runtime_Kinetra_KinetraRetargetTests
{
using namespace Kinetra;
using math::float4;

namespace
{
float Gap(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A humanoid of the given proportions, scaled to the height of its centre
// of mass in the T-pose, which is also its reference root; with poses of
// its skeleton to retarget into.
struct Body
{
    memory::ChainedAllocator alloc;
    animation::AvatarConstant* avatar;
    human::Human* human;
    skeleton::SkeletonPose* local;
    skeleton::SkeletonPose* global;

    explicit Body(const HumanoidBuilder::Proportions& p = HumanoidBuilder::Proportions())
    {
        avatar = HumanoidBuilder::Avatar(alloc, p);
        human = avatar->m_Human.Get();
        local = skeleton::CreateSkeletonPose(human->m_Skeleton.Get(), alloc);
        global = skeleton::CreateSkeletonPose(human->m_Skeleton.Get(), alloc);
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), human->m_SkeletonPose.Get(), global);
        const float4 center = human::HumanComputeMassCenter(human, global);
        human->m_RootX.t = center;
        human->m_Scale = center.y;
    }
    const skeleton::Skeleton* Skeleton() const { return human->m_Skeleton.Get(); }
    float4 Node(int i) const { return global->m_X.Get()[i].t; }
    int32_t BoneNode(int bone) const { return human->m_HumanBoneIndex[bone]; }
};

human::HumanPose Crouch()
{
    human::HumanPose pose;
    // Slightly below standing, turned a little about y.
    pose.m_RootX.t = float4(0.3f, 0.95f, -0.2f, 0.0f);
    pose.m_RootX.q = KinetraTest::AxisTurn(1, 0.3f);
    const float muscles[][2] = {{0, 0.1f}, {3, -0.05f}, {18, 0.2f}, {26, -0.1f}, {21, 0.3f},
                                {29, 0.25f}, {23, 0.1f}, {36, 0.4f}, {45, -0.3f}};
    for (const auto& m : muscles)
        pose.m_DoFArray[int(m[0])] = m[1];
    pose.m_GoalArray[human::kLeftFootGoal].m_X.t = float4(0.15f, 0.0f, -0.15f, 0.0f);
    pose.m_GoalArray[human::kRightFootGoal].m_X.t = float4(0.42f, 0.0f, -0.3f, 0.0f);
    pose.m_GoalArray[human::kLeftHandGoal].m_X.t = float4(-0.2f, 1.1f, 0.3f, 0.0f);
    return pose;
}
}

TEST(KinetraRetarget, OnePoseKeepsItsFootContactsOnSkeletonsOfOtherProportions)
{
    HumanoidBuilder::Proportions tall;
    tall.upperLeg = 0.6f;
    tall.lowerLeg = 0.55f;
    tall.hipWidth = 0.14f;
    tall.foot = 0.14f;
    tall.spine = 0.22f;
    tall.chest = 0.25f;
    tall.upperArm = 0.26f;
    tall.lowerArm = 0.2f;
    const human::HumanPose pose = Crouch();
    const math::xform world; // the body transform
    for (const HumanoidBuilder::Proportions& p : {HumanoidBuilder::Proportions(), tall})
    {
        SCOPED_TRACE(p.upperLeg);
        Body body(p);
        human::HumanPose out;
        human::RetargetTo(body.human, &pose, nullptr, world, &out, body.local, body.global);
        skeleton::SkeletonPoseComputeGlobal(body.Skeleton(), body.local, body.global);
        const float s = body.human->m_Scale;

        // The body's centre of mass lands on the pose's root, scaled.
        EXPECT_LT(Gap(human::HumanComputeMassCenter(body.human, body.global), pose.m_RootX.t * s), 1e-4f * s);
        EXPECT_NEAR(std::fabs(math::dot(human::HumanComputeOrientation(body.human, body.global), pose.m_RootX.q)),
                    1.0f, 1e-4f);

        // Each leg solved toward its foot goal: the foot stands on its
        // contact, on the ground, where the pose puts it for this body.
        const int legs[2][4] = {{human::kLeftFootGoal, 1, 3, 5}, {human::kRightFootGoal, 2, 4, 6}};
        for (const auto& leg : legs)
        {
            const float4 contact = out.m_GoalArray[leg[0]].m_X.t;
            const float4 expected = pose.m_GoalArray[leg[0]].m_X.t * s - float4(p.foot, 0.0f, 0.0f, 0.0f);
            EXPECT_LT(Gap(contact, expected), 1e-5f);
            skeleton::Skeleton2BoneIK(body.Skeleton(), body.BoneNode(leg[1]), body.BoneNode(leg[2]),
                                      body.BoneNode(leg[3]), contact, 1.0f, body.local, body.global);
            skeleton::SkeletonPoseComputeGlobal(body.Skeleton(), body.local, body.global);
            const float4 foot = body.Node(body.BoneNode(leg[3]));
            EXPECT_LT(Gap(foot, contact), 1e-3f * s) << leg[0];
            EXPECT_NEAR(foot.y, 0.0f, 1e-3f * s) << leg[0];
        }
    }
}

TEST(KinetraRetarget, RootAndGoalsFollowTheScaleAndTheBodyTransform)
{
    Body body;
    body.human->m_Scale = 2.0f;
    human::HumanPose pose;
    pose.m_RootX.t = float4(0.1f, 0.9f, 0.2f, 0.0f);
    pose.m_RootX.q = KinetraTest::AxisTurn(0, 0.2f);
    for (int g = 0; g < human::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X.t = float4(0.1f * float(g), 0.5f, 0.0f, 0.0f);
    pose.m_GoalArray[human::kRightFootGoal].m_X.q = KinetraTest::AxisTurn(1, 1.5707964f);
    human::HumanPose out;
    out.m_GoalArray[2].m_WeightT = 0.7f;
    human::RetargetTo(body.human, &pose, nullptr, math::xform(), &out, body.local, body.global);
    // Doubled translations; rotations as they were; node 0 is the root.
    EXPECT_LT(Gap(out.m_RootX.t, float4(0.2f, 1.8f, 0.4f, 0.0f)), 1e-6f);
    EXPECT_EQ(out.m_RootX.q, pose.m_RootX.q);
    EXPECT_EQ(body.local->m_X.Get()[0], out.m_RootX);
    // Hand goals only doubled; feet moved back along their own x by the
    // foot's length (the right one turned a quarter about y: along +z).
    EXPECT_LT(Gap(out.m_GoalArray[2].m_X.t, float4(0.4f, 1.0f, 0.0f, 0.0f)), 1e-6f);
    EXPECT_LT(Gap(out.m_GoalArray[3].m_X.t, float4(0.6f, 1.0f, 0.0f, 0.0f)), 1e-6f);
    EXPECT_LT(Gap(out.m_GoalArray[0].m_X.t, float4(-0.1f, 1.0f, 0.0f, 0.0f)), 1e-6f);
    EXPECT_LT(Gap(out.m_GoalArray[1].m_X.t, float4(0.2f, 1.0f, 0.1f, 0.0f)), 1e-5f);
    // Goal weights are not the pose's to set.
    EXPECT_EQ(out.m_GoalArray[2].m_WeightT, 0.7f);

    // Through a body transform: moved and turned with it.
    math::xform x;
    x.t = float4(5.0f, 0.0f, -1.0f, 0.0f);
    x.q = KinetraTest::AxisTurn(1, 3.14159265f);
    human::RetargetTo(body.human, &pose, nullptr, x, &out, body.local, body.global);
    EXPECT_LT(Gap(out.m_RootX.t, float4(4.8f, 1.8f, -1.4f, 0.0f)), 1e-5f);
}

TEST(KinetraRetarget, ASecondPoseGivesTheGoalsAndTheFinalMuscles)
{
    Body body;
    human::HumanPose first;
    first.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    first.m_DoFArray[18] = 0.5f;
    human::HumanPose second;
    second.m_RootX.t = float4(3.0f, 3.0f, 3.0f, 0.0f);
    second.m_DoFArray[18] = -0.25f;
    second.m_GoalArray[human::kLeftHandGoal].m_X.t = float4(0.0f, 0.7f, 0.0f, 0.0f);
    human::HumanPose out;
    human::RetargetTo(body.human, &first, &second, math::xform(), &out, body.local, body.global);
    const float s = body.human->m_Scale;
    EXPECT_LT(Gap(out.m_RootX.t, float4(0.0f, s, 0.0f, 0.0f)), 1e-6f);
    EXPECT_LT(Gap(out.m_GoalArray[human::kLeftHandGoal].m_X.t, float4(0.0f, 0.7f * s, 0.0f, 0.0f)), 1e-6f);
    EXPECT_EQ(out.m_DoFArray[18], -0.25f);
    // The left upper leg's local rotation is the second pose's muscle.
    const int32_t node = body.BoneNode(1);
    skeleton::SkeletonPose* check = skeleton::CreateSkeletonPose(body.Skeleton(), body.alloc);
    skeleton::SkeletonPoseCopy(body.local, check);
    EXPECT_NEAR(skeleton::SkeletonGetDoF(body.Skeleton(), check, node).z, -0.25f, 1e-5f);
    skeleton::DestroySkeletonPose(check, body.alloc);
}

TEST(KinetraRetarget, BodyFrameOfTheTPose)
{
    Body body;
    // The T-pose's legs and arms spread along +x and its shoulders stand
    // above its hips along +y: the orientation undoes the reference root's.
    body.human->m_RootX.q = KinetraTest::AxisTurn(2, 0.4f);
    const float4 o = human::HumanComputeOrientation(body.human, body.global);
    EXPECT_NEAR(std::fabs(math::dot(o, math::quatConj(body.human->m_RootX.q))), 1.0f, 1e-5f);

    // Bone centres by hand from the T-pose (hips at 0.9, spine 0.15 above).
    struct Case
    {
        int bone;
        float4 center;
    };
    const Case cases[] = {
        {0, {0.0f, (0.9f + 0.9f + 1.05f) / 3.0f, 0.0f, 0.0f}}, // both upper legs and the spine
        {1, {-0.1f, 0.675f, 0.0f, 0.0f}},                      // left upper leg to its knee
        {5, {-0.1f, 0.0f, 0.0f, 0.0f}},                        // a foot is its own position
        {13, {-0.35f, 1.35f, 0.0f, 0.0f}},                     // left upper arm to its elbow
    };
    for (const Case& c : cases)
        EXPECT_LT(Gap(human::HumanComputeBoneMassCenter(body.human, body.global, c.bone), c.center), 1e-5f) << c.bone;

    // Bones of no mass do not move the centre, missing or not; no mass at
    // all gives the origin.
    const float4 whole = human::HumanComputeMassCenter(body.human, body.global);
    human::Human& h = *body.human;
    h.m_HumanBoneIndex[21] = 2; // a left eye at the left upper leg, weighing nothing
    h.m_HumanBoneMass[21] = 0.0f;
    EXPECT_LT(Gap(human::HumanComputeMassCenter(body.human, body.global), whole), 1e-6f);
    for (float& mass : h.m_HumanBoneMass)
        mass = 0.0f;
    EXPECT_EQ(human::HumanComputeMassCenter(body.human, body.global), float4(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(KinetraRetarget, MusclesOfMissingBonesFoldIntoTheirNeighbours)
{
    Body body;
    human::HumanPose pose;
    const float neck[3] = {0.2f, 0.1f, 0.3f};
    for (int i = 0; i < 3; ++i)
        pose.m_DoFArray[6 + i] = neck[i];
    pose.m_DoFArray[9] = 0.1f;
    pose.m_DoFArray[34] = 0.4f;
    pose.m_DoFArray[35] = 0.8f;
    pose.m_DoFArray[36] = 0.1f;
    // All bones present: nothing changes.
    human::HumanPose same = pose;
    human::HumanPoseAdjustForMissingBones(body.human, &same);
    for (int i = 0; i < human::kMuscleCount; ++i)
        EXPECT_EQ(same.m_DoFArray[i], pose.m_DoFArray[i]) << i;
    body.human->m_HumanBoneIndex[9] = -1;
    body.human->m_HumanBoneIndex[11] = -1;
    human::HumanPoseAdjustForMissingBones(body.human, &pose);
    const float head[3] = {0.3f, 0.1f, 0.3f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(pose.m_DoFArray[9 + i], head[i]) << i;
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(pose.m_DoFArray[36], 0.1f + 0.15f * 0.4f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[37], 0.28125f * 0.8f);
    EXPECT_EQ(pose.m_DoFArray[34], 0.0f);
    EXPECT_EQ(pose.m_DoFArray[35], 0.0f);
}

TEST(KinetraRetarget, AHumanWithoutTheBodyFramesBonesIsLeftAlone)
{
    const int missing[] = {1, 6, 7, 10, 13, 18};
    for (int bone : missing)
    {
        Body body;
        body.human->m_HumanBoneIndex[bone] = -1;
        human::HumanPose pose = Crouch();
        human::HumanPose out;
        out.m_RootX.t = float4(9.0f, 9.0f, 9.0f, 0.0f);
        const math::xform before = body.local->m_X.Get()[1];
        EXPECT_FALSE(human::HumanCanRetarget(body.human)) << bone;
        human::RetargetTo(body.human, &pose, nullptr, math::xform(), &out, body.local, body.global);
        EXPECT_EQ(out.m_RootX.t, float4(9.0f, 9.0f, 9.0f, 0.0f)) << bone;
        EXPECT_EQ(body.local->m_X.Get()[1], before) << bone;
    }
    // Nor one whose bones lie past its skeleton, or poses of another one.
    Body far;
    far.human->m_HumanBoneIndex[3] = 40;
    EXPECT_FALSE(human::HumanCanRetarget(far.human));
    Body whole;
    EXPECT_TRUE(human::HumanCanRetarget(whole.human));
    skeleton::SkeletonPose shorter;
    shorter.m_Count = 3;
    shorter.m_X = whole.local->m_X.Get();
    human::HumanPose pose = Crouch();
    human::HumanPose out;
    human::RetargetTo(whole.human, &pose, nullptr, math::xform(), &out, &shorter, whole.global);
    EXPECT_EQ(out.m_RootX, math::xform());
}
}
