// Turning muscle-space values into skeleton rotations: one node through
// its axes (Euler, swing-twist and half-tangent decompositions, limits,
// signs, the frames around the axes), and a human pose's muscles and
// finger values into every bone and phalange the human has.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/human/human.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Kinetra_KinetraHumanPoseTests
{
using namespace Kinetra;
using math::float4;

namespace
{
float4 AxisRotation(int axis, float radians)
{
    float4 q(0.0f, 0.0f, 0.0f, std::cos(radians / 2));
    (&q.x)[axis] = std::sin(radians / 2);
    return q;
}

// x applied first, then y, then z.
float4 Euler(float x, float y, float z)
{
    return math::quatMul(AxisRotation(2, z), math::quatMul(AxisRotation(1, y), AxisRotation(0, x)));
}

void ExpectRotation(const float4& expected, const float4& actual, float tolerance = 1e-5f)
{
    const float sign = math::dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

// A skeleton of count nodes in a chain, each with its own axes record.
struct TestSkeleton
{
    memory::ChainedAllocator alloc;
    skeleton::Skeleton skeleton;
    std::vector<skeleton::Node> nodes;
    std::vector<math::Axes> axes;
    skeleton::SkeletonPose* pose = nullptr;

    explicit TestSkeleton(uint32_t count) : nodes(count), axes(count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i].m_ParentId = int32_t(i) - 1;
            nodes[i].m_AxesId = int32_t(i);
        }
        skeleton.m_Count = count;
        skeleton.m_Node = nodes.data();
        skeleton.m_AxesCount = count;
        skeleton.m_AxesArray = axes.data();
        pose = skeleton::CreateSkeletonPose(&skeleton, alloc);
    }
    ~TestSkeleton() { skeleton::DestroySkeletonPose(pose, alloc); }
    float4 Rotation(int node) const { return pose->m_X.Get()[node].q; }
    // The rotation a node gets from dof through axes record 0.
    float4 Set(const math::Axes& record, const float4& dof)
    {
        axes[0] = record;
        pose->m_X.Get()[0] = math::xform();
        skeleton::SkeletonSetDoF(&skeleton, pose, dof, 0);
        return Rotation(0);
    }
};

math::Axes AxesOfType(uint32_t type, float min = -1.0f, float max = 1.0f)
{
    math::Axes axes;
    axes.m_Type = type;
    axes.m_Limit.m_Min = float4(min, min, min, min);
    axes.m_Limit.m_Max = float4(max, max, max, max);
    return axes;
}
}

TEST(KinetraSkeleton, PosesStartAsIdentity)
{
    TestSkeleton s(3);
    ASSERT_EQ(3u, s.pose->m_Count);
    EXPECT_TRUE(s.pose->m_X.Get()[2] == math::xform());
    skeleton::Skeleton empty;
    skeleton::SkeletonPose* none = skeleton::CreateSkeletonPose(&empty, s.alloc);
    EXPECT_EQ(0u, none->m_Count);
    EXPECT_TRUE(none->m_X.IsNull());
    skeleton::DestroySkeletonPose(none, s.alloc);
    skeleton::DestroySkeletonPose(nullptr, s.alloc);
    const math::Axes defaults;
    EXPECT_EQ(3u, defaults.m_Type);
    EXPECT_TRUE(defaults.m_Limit.m_Min == float4(1, 1, 1, 1));
    EXPECT_TRUE(defaults.m_Limit.m_Max == float4(-1, -1, -1, -1));
}

TEST(KinetraSkeleton, HalfTangentOfTheClampedHalfAngle)
{
    const float4 t = math::halfTan(float4(0.0f, 0.6f, -0.6f, 100.0f));
    EXPECT_EQ(0.0f, t.x);
    EXPECT_NEAR(std::tan(0.3f), t.y, 2e-4f);
    EXPECT_NEAR(-std::tan(0.3f), t.z, 2e-4f);
    EXPECT_NEAR(3.85e3f, t.w, 10.0f);
    EXPECT_NEAR(-3.82e3f, math::halfTan(float4(-100.0f, 0, 0, 0)).x, 10.0f);
}

TEST(KinetraSkeleton, SetDoFThroughTheNodesAxes)
{
    TestSkeleton s(2);
    // A single-axis value of 0.6 with limits (−1, 1) turns 0.6 radians
    // about that axis whatever the decomposition.
    for (uint32_t type : {1u, 2u, 3u, 4u})
        for (int axis = 0; axis < 3; ++axis)
        {
            float4 dof(0, 0, 0, 0);
            (&dof.x)[axis] = 0.6f;
            ExpectRotation(AxisRotation(axis, 0.6f), s.Set(AxesOfType(type), dof), 2e-4f);
        }
    // Euler angles: x first, then y, then z; limits do not scale them.
    ExpectRotation(Euler(0.3f, -0.4f, 0.5f), s.Set(AxesOfType(3, -0.5f, 2.0f), float4(0.3f, -0.4f, 0.5f, 0)));
    // Limits scale the other decompositions: −0.5 and 2 on every axis.
    ExpectRotation(AxisRotation(0, 0.6f), s.Set(AxesOfType(1, -0.5f, 2.0f), float4(0.3f, 0, 0, 0)), 2e-4f);
    ExpectRotation(AxisRotation(0, -0.6f), s.Set(AxesOfType(1, -0.5f, 2.0f), float4(-1.2f, 0, 0, 0)), 2e-4f);
    ExpectRotation(float4(0, 0, 0, 1), s.Set(AxesOfType(1, 0.0f, 0.0f), float4(0.7f, -0.7f, 0.2f, 0)));
    // Swing after twist and twist after swing, from the half tangents.
    const float4 h = math::halfTan(float4(0.4f, 0.3f, -0.2f, 0));
    ExpectRotation(math::normalize(float4(h.x, h.y + h.x * h.z, h.z - h.x * h.y, 1)),
                   s.Set(AxesOfType(1), float4(0.4f, 0.3f, -0.2f, 0)));
    ExpectRotation(math::normalize(float4(h.x, h.y - h.x * h.z, h.z + h.x * h.y, 1)),
                   s.Set(AxesOfType(2), float4(0.4f, 0.3f, -0.2f, 0)));
    // A negative sign lane turns the other way, except for Euler angles.
    math::Axes flipped = AxesOfType(1);
    flipped.m_Sgn = float4(1, -1, 1, 1);
    ExpectRotation(AxisRotation(1, -0.6f), s.Set(flipped, float4(0, 0.6f, 0, 0)), 2e-4f);
    flipped.m_Type = 3;
    ExpectRotation(AxisRotation(1, 0.6f), s.Set(flipped, float4(0, 0.6f, 0, 0)));
    // The rotation is taken between the parent-side and node-side frames.
    math::Axes framed = AxesOfType(3);
    framed.m_PreQ = AxisRotation(2, 1.0f);
    framed.m_PostQ = AxisRotation(0, 0.5f);
    ExpectRotation(math::quatMul(math::quatMul(framed.m_PreQ, AxisRotation(1, 0.25f)), math::quatConj(framed.m_PostQ)),
                   s.Set(framed, float4(0, 0.25f, 0, 0)));
    // A half angle past the clamp gives the clamped rotation.
    const float4 clamped = s.Set(AxesOfType(4), float4(10.0f, 0, 0, 0));
    EXPECT_NEAR(2.0f * std::atan(math::halfTan(float4(10.0f, 0, 0, 0)).x), 2.0f * std::atan2(clamped.x, clamped.w),
                1e-4f);
    // A node without axes takes the values as half tangents.
    s.nodes[1].m_AxesId = -1;
    s.pose->m_X.Get()[1].t = float4(1, 2, 3, 0);
    skeleton::SkeletonSetDoF(&s.skeleton, s.pose, float4(0.2f, 0, 0, 0), 1);
    ExpectRotation(math::normalize(float4(0.2f, 0, 0, 1)), s.Rotation(1));
    EXPECT_TRUE(s.pose->m_X.Get()[1].t == float4(1, 2, 3, 0));
    // Nodes and axes records outside the skeleton are left alone.
    s.nodes[1].m_AxesId = 7;
    skeleton::SkeletonSetDoF(&s.skeleton, s.pose, float4(0.9f, 0, 0, 0), 1);
    skeleton::SkeletonSetDoF(&s.skeleton, s.pose, float4(0.9f, 0, 0, 0), 2);
    skeleton::SkeletonSetDoF(&s.skeleton, s.pose, float4(0.9f, 0, 0, 0), -1);
    ExpectRotation(math::normalize(float4(0.2f, 0, 0, 1)), s.Rotation(1));
}

namespace
{
// A human whose bone b sits on node b + 1 (the neck missing), a left hand
// on nodes 30 to 44 and a right hand on nodes 45 to 59, every node with
// Euler axes that pass angles through; muscle k holds 0.01·(k + 1).
struct TestHuman
{
    TestSkeleton s{60};
    human::Human human;
    hand::Hand left, right;
    human::HumanPose pose;

    TestHuman()
    {
        for (int b = 0; b < human::kBoneCount; ++b)
            human.m_HumanBoneIndex[b] = b + 1;
        human.m_HumanBoneIndex[9] = -1;
        for (int i = 0; i < hand::kBoneCount; ++i)
        {
            left.m_HandBoneIndex[i] = 30 + i;
            right.m_HandBoneIndex[i] = 45 + i;
        }
        human.m_Skeleton = &s.skeleton;
        human.m_LeftHand = &left;
        human.m_RightHand = &right;
        human.m_HasRightHand = true;
        for (int k = 0; k < human::kMuscleCount; ++k)
            pose.m_DoFArray[k] = 0.01f * float(k + 1);
        for (int d = 0; d < hand::kDoFCount; ++d)
        {
            pose.m_LeftHandPose.m_DoFArray[d] = 0.5f;
            pose.m_RightHandPose.m_DoFArray[d] = 0.02f * float(d + 1);
        }
    }
    float Muscle(int k) const { return pose.m_DoFArray[k]; }
};
}

TEST(KinetraHuman, Human2SkeletonPoseWritesEveryBoneAndHandTheHumanHas)
{
    TestHuman h;
    h.s.pose->m_X.Get()[1].q = AxisRotation(0, 1.0f);
    human::Human2SkeletonPose(&h.human, &h.pose, h.s.pose);
    // Left upper leg: twist 20 on x, 19 on y, 18 on z.
    ExpectRotation(Euler(h.Muscle(20), h.Muscle(19), h.Muscle(18)), h.s.Rotation(2));
    // The lower leg has no y muscle: only 22 (x) and 21 (z) move it.
    ExpectRotation(Euler(h.Muscle(22), 0, h.Muscle(21)), h.s.Rotation(4));
    ExpectRotation(Euler(0, h.Muscle(51), h.Muscle(50)), h.s.Rotation(19));
    ExpectRotation(Euler(0, 0, h.Muscle(25)), h.s.Rotation(20));
    ExpectRotation(Euler(0, h.Muscle(17), h.Muscle(16)), h.s.Rotation(24));
    // The hips are never written; the missing neck's node is not touched.
    ExpectRotation(AxisRotation(0, 1.0f), h.s.Rotation(1));
    ExpectRotation(float4(0, 0, 0, 1), h.s.Rotation(10));
    // The right hand: its first phalanges spread (y) and stretch (z).
    const float* finger = h.pose.m_RightHandPose.m_DoFArray;
    for (int f = 0; f < hand::kFingerCount; ++f)
    {
        SCOPED_TRACE(f);
        ExpectRotation(Euler(0, finger[4 * f + 1], finger[4 * f]), h.s.Rotation(45 + 3 * f));
        ExpectRotation(Euler(0, 0, finger[4 * f + 2]), h.s.Rotation(46 + 3 * f));
        ExpectRotation(Euler(0, 0, finger[4 * f + 3]), h.s.Rotation(47 + 3 * f));
    }
    // The left hand is described but the human does not have it.
    for (int node = 30; node < 45; ++node)
        ExpectRotation(float4(0, 0, 0, 1), h.s.Rotation(node));
    // One bone alone; a bone the human lacks or outside the table does
    // nothing.
    h.pose.m_DoFArray[18] = 0.7f;
    human::Human2SkeletonPose(&h.human, &h.pose, h.s.pose, 1);
    ExpectRotation(Euler(h.Muscle(20), h.Muscle(19), 0.7f), h.s.Rotation(2));
    h.pose.m_DoFArray[6] = 0.7f;
    human::Human2SkeletonPose(&h.human, &h.pose, h.s.pose, 9);
    human::Human2SkeletonPose(&h.human, &h.pose, h.s.pose, 24);
    ExpectRotation(float4(0, 0, 0, 1), h.s.Rotation(10));
}
}  // namespace file_Runtime_Kinetra_KinetraHumanPoseTests
