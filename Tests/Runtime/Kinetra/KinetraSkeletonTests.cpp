// Skeleton poses between local and global space (whole and by chain),
// node ids mapped between skeletons, muscle-space values read back through
// a node's axes, and the two-bone tools: stretching toward a far target and
// the two-bone solve reaching a target or straightening toward one it
// cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/skeleton/skeleton.h"
#include "Tests/Runtime/Kinetra/AxisTurn.h"

namespace file_Runtime_Kinetra_KinetraSkeletonTests
{
using namespace Kinetra;
using math::float4;

namespace
{
using KinetraTest::AxisTurn;

// The w lane is left out, so stray values in the fourth lane of a translation do not count as
// distance.
float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Looks at translation and rotation but not at the scale in s, so a passing result says nothing
// about scale.
bool Finite(const math::xform& x)
{
    const float lanes[] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    for (float lane : lanes)
        if (!std::isfinite(lane))
            return false;
    return true;
}

// The angle at the middle joint between its two bones.
float InteriorAngle(const float4& a, const float4& b, const float4& c)
{
    // Both vectors start at the middle joint b, so a straight limb measures pi and a fully folded
    // one 0. An Arm bent by 0.5 starts at pi − 0.5.
    const float4 u = a - b, v = c - b;
    // Both bones need a length: with a or c lying on b this divides by zero.
    const float cosine = (u.x * v.x + u.y * v.y + u.z * v.z) / (Distance(a, b) * Distance(c, b));
    // Rounding can push the cosine of a straight limb just past −1, where acos returns NaN; the
    // clamp keeps it in the domain.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

// Nodes with given parents and ids; every node gets its own axes record,
// or none when withAxes is false.
struct Rig
{
    // Declared first and so destroyed last, after the destructor body has handed both poses back
    // to it.
    memory::ChainedAllocator alloc;
    skeleton::Skeleton skeleton;
    // The skeleton keeps raw pointers into the vectors nodes, ids and axes. They get their size in
    // the constructor and must not grow afterwards, or those pointers would dangle.
    std::vector<skeleton::Node> nodes;
    std::vector<uint32_t> ids;
    std::vector<math::Axes> axes;
    skeleton::SkeletonPose* local = nullptr;
    skeleton::SkeletonPose* global = nullptr;

    Rig(std::vector<int32_t> parents, std::vector<uint32_t> nodeIds, bool withAxes = false)
        : nodes(parents.size()), ids(std::move(nodeIds)), axes(parents.size())
    {
        for (size_t i = 0; i < parents.size(); ++i)
        {
            nodes[i].m_ParentId = parents[i];
            // The axes records exist either way. With −1 the node does not refer to one, which is
            // how the tests get a node without axes.
            nodes[i].m_AxesId = withAxes ? int32_t(i) : -1;
        }
        skeleton.m_Count = uint32_t(nodes.size());
        skeleton.m_Node = nodes.data();
        skeleton.m_ID = ids.data();
        skeleton.m_AxesCount = uint32_t(axes.size());
        skeleton.m_AxesArray = axes.data();
        local = skeleton::CreateSkeletonPose(&skeleton, alloc);
        global = skeleton::CreateSkeletonPose(&skeleton, alloc);
    }
    ~Rig()
    {
        skeleton::DestroySkeletonPose(local, alloc);
        skeleton::DestroySkeletonPose(global, alloc);
    }
    // L and G hand out references, so tests write straight into the poses. Writing L does not
    // refresh G; that takes a SkeletonPoseComputeGlobal call.
    math::xform& L(int i) { return local->m_X.Get()[i]; }
    math::xform& G(int i) { return global->m_X.Get()[i]; }
};

// root - a - b - c along x with unit bones (unless given), b bent by 0.5
// radians about z (unless given).
struct Arm : Rig
{
    // Nodes 1, 2 and 3 are a, b and c. Joint a sits on the root at the origin, so the length of a
    // target vector is also its distance from the upper joint, which the hand values below rely
    // on.
    explicit Arm(float bend = 0.5f, float upper = 1.0f, float lower = 1.0f) : Rig({-1, 0, 1, 2}, {10, 11, 12, 13})
    {
        L(1).t = float4(0.0f, 0.0f, 0.0f, 0.0f);
        L(2).t = float4(upper, 0.0f, 0.0f, 0.0f);
        L(3).t = float4(lower, 0.0f, 0.0f, 0.0f);
        // The bend is b's own rotation and swings only the lower bone. With the defaults c starts
        // at (1 + cos 0.5, sin 0.5), about (1.878, 0.479).
        L(2).q = AxisTurn(2, bend);
        // Fills G before the first Solve, since the solver is handed the global pose and one test
        // reads c's starting place from it.
        skeleton::SkeletonPoseComputeGlobal(&skeleton, local, global);
    }
    float4 Solve(const float4& target, float weight)
    {
        skeleton::Skeleton2BoneIK(&skeleton, 1, 2, 3, target, weight, local, global);
        // Global transforms are rebuilt from the solved local ones, so the position returned, and
        // G read afterwards, follow from the local rotations rather than from what the solver left
        // in the global pose.
        skeleton::SkeletonPoseComputeGlobal(&skeleton, local, global);
        return G(3).t;
    }
};
}

TEST(KinetraSkeleton, GlobalPosesWholeAndByChain)
{
    Rig rig({-1, 0, 1, 2}, {1, 2, 3, 4});
    for (int i = 0; i < 4; ++i)
    {
        // A node's offset is turned by the rotations of its ancestors, not by its own, so node 0
        // stands at (1,0) and its quarter turn first shows in node 1 at (1,1).
        rig.L(i).t = float4(1.0f, 0.0f, 0.0f, 0.0f);
        rig.L(i).q = AxisTurn(2, 1.5707963f);
    }
    skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global);
    // Each node turns a further quarter about z: (1,0) (1,1) (0,1) (0,0).
    const float4 expected[4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(Distance(rig.G(i).t, expected[i]), 1e-5f) << i;

    // index = stop: only node 3, from its parent's global as it stands.
    rig.G(2).t = float4(5.0f, 5.0f, 0.0f, 0.0f);
    // A marker: recomputing node 1 would bring z back to 0, so the 9 surviving shows that the call
    // touched nothing above node 3.
    rig.G(1).t = float4(9.0f, 9.0f, 9.0f, 0.0f);
    skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global, 3, 3);
    EXPECT_NEAR(rig.G(1).t.z, 9.0f, 0.0f);
    // Node 2 has turned three quarters: its x points down.
    EXPECT_LT(Distance(rig.G(3).t, float4(5.0f, 4.0f, 0.0f, 0.0f)), 1e-5f);
    // stop −1: the whole path from the root again.
    skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global, 3, -1);
    // The path from node 3 to the root covers all four nodes, so both globals overwritten above
    // must be back at their hand values.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(Distance(rig.G(i).t, expected[i]), 1e-5f) << i;

    // The rotation-only chain leaves translations as they are.
    rig.G(3).t = float4(7.0f, 7.0f, 7.0f, 0.0f);
    // A deliberately wrong rotation, with an x lane of sin 0.5, about 0.48. The checks below pass
    // only if the chain replaces it.
    rig.G(3).q = AxisTurn(0, 1.0f);
    skeleton::SkeletonPoseComputeGlobalQ(&rig.skeleton, rig.local, rig.global, 3, 3);
    EXPECT_EQ(rig.G(3).t.x, 7.0f);
    // Four quarter turns add up to 2 pi, whose half-angle cosine is −1. The quaternions w = 1 and
    // w = −1 are the same rotation, hence fabs.
    EXPECT_NEAR(std::fabs(rig.G(3).q.w), 1.0f, 1e-5f);  // a full turn about z
    EXPECT_NEAR(rig.G(3).q.x, 0.0f, 1e-5f);
}

TEST(KinetraSkeleton, OneNodeSkeletonGlobalIsItsLocal)
{
    Rig rig({-1}, {1});
    rig.L(0).t = float4(1.0f, 2.0f, 3.0f, 0.0f);
    rig.L(0).q = AxisTurn(1, 0.3f);
    skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global);
    // Exact equality, without a tolerance: a root has no parent whose transform could add
    // rounding.
    EXPECT_EQ(rig.G(0), rig.L(0));
}

TEST(KinetraSkeleton, LocalFromGlobalInPlaceAndUpToStop)
{
    Rig rig({-1, 0, 1, 2}, {1, 2, 3, 4});
    for (int i = 0; i < 4; ++i)
    {
        rig.L(i).t = float4(0.5f * float(i), 1.0f, 0.0f, 0.0f);
        // Neighbouring nodes turn about different axes, so the rotations do not commute and a
        // product taken in the wrong order would show.
        rig.L(i).q = AxisTurn(i % 3, 0.2f + 0.1f * float(i));
        // The doubled y makes the scale uneven, so it has to be undone along with rotation and
        // translation on the way back.
        rig.L(i).s = float4(1.0f, 2.0f, 1.0f, 1.0f);
    }
    // A copy by value, because the local pose is overwritten with global transforms two lines
    // down.
    std::vector<math::xform> original(rig.local->m_X.Get(), rig.local->m_X.Get() + 4);
    skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global);
    // From here rig.local holds globals and serves as both source and destination. In place, a
    // child can be converted only while its parent still holds its global, so node 3 has to be
    // done before node 2.
    skeleton::SkeletonPoseCopy(rig.global, rig.local);

    // Node 3 and 2 only: node 1 still holds its global transform.
    skeleton::SkeletonPoseComputeLocal(&rig.skeleton, rig.local, rig.local, 3, 2);
    EXPECT_LT(Distance(rig.L(3).t, original[3].t), 1e-4f);
    EXPECT_LT(Distance(rig.L(2).t, original[2].t), 1e-4f);
    EXPECT_EQ(rig.L(1), rig.G(1));
    // Restore and walk with a stop off the path: up to the root.
    skeleton::SkeletonPoseCopy(rig.global, rig.local);
    // Node 3 is not an ancestor of node 2, so the walk never meets its stop and ends at the root:
    // nodes 2, 1 and 0 become local, while node 3 keeps its global.
    skeleton::SkeletonPoseComputeLocal(&rig.skeleton, rig.local, rig.local, 2, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_LT(Distance(rig.L(i).t, original[i].t), 1e-4f) << i;
        EXPECT_LT(Distance(rig.L(i).s, original[i].s), 1e-4f) << i;
        // q and −q are one rotation, so the absolute dot product is compared with 1.
        EXPECT_NEAR(std::fabs(math::dot(rig.L(i).q, original[i].q)), 1.0f, 1e-5f) << i;
    }
    EXPECT_EQ(rig.L(3), rig.G(3));
}

TEST(KinetraSkeleton, NodesMapBetweenSkeletonsById)
{
    Rig a({-1, 0, 1, 1}, {100, 200, 300, 200});
    Rig b({-1, 0, 0}, {300, 999, 100});
    EXPECT_EQ(skeleton::SkeletonFindNode(&a.skeleton, 200), 1);  // the lower of two
    EXPECT_EQ(skeleton::SkeletonFindNode(&a.skeleton, 5), -1);

    int32_t self[4];
    skeleton::SkeletonBuildIndexArray(self, &a.skeleton, &a.skeleton);
    // Node 3 shares id 200 with node 1, and the lookup by id returns the lower index, so even a
    // skeleton mapped onto itself need not give the identity.
    const int32_t selfExpected[4] = {0, 1, 2, 1};
    int32_t forward[4];
    skeleton::SkeletonBuildIndexArray(forward, &a.skeleton, &b.skeleton);
    // Entry i is the node of b carrying the id of a's node i: 100 is at 2, 300 at 0, and 200 is
    // not in b, which gives −1.
    const int32_t forwardExpected[4] = {2, -1, 0, -1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(self[i], selfExpected[i]) << i;
        EXPECT_EQ(forward[i], forwardExpected[i]) << i;
    }
    // Filled with 7 so that the −1 expected at node 1 must be written by the call and cannot be
    // left over.
    int32_t reverse[3] = {7, 7, 7};
    skeleton::SkeletonBuildReverseIndexArray(reverse, forward, &a.skeleton, &b.skeleton);
    EXPECT_EQ(reverse[0], 2);
    EXPECT_EQ(reverse[1], -1);  // nothing maps onto it
    EXPECT_EQ(reverse[2], 0);

    // Copies by the map; the entries without a counterpart are passed over.
    for (int i = 0; i < 4; ++i)
        a.L(i).t = float4(float(i + 1), 0.0f, 0.0f, 0.0f);
    // The map is indexed by source node and names the destination: a's node 0 goes to b's node 2
    // and a's node 2 to b's node 0. Node 1 of b is not named and stays at 0.
    skeleton::SkeletonPoseCopy(a.local, b.local, 4, forward);
    EXPECT_EQ(b.L(2).t.x, 1.0f);
    EXPECT_EQ(b.L(0).t.x, 3.0f);
    EXPECT_EQ(b.L(1).t.x, 0.0f);
}

TEST(KinetraSkeleton, CopyTakesTheShorterCount)
{
    Rig three({-1, 0, 1}, {1, 2, 3});
    Rig five({-1, 0, 1, 2, 3}, {1, 2, 3, 4, 5});
    for (int i = 0; i < 5; ++i)
        five.L(i).t = float4(float(i + 1), 0.0f, 0.0f, 0.0f);
    skeleton::SkeletonPoseCopy(five.local, three.local);
    EXPECT_EQ(three.L(2).t.x, 3.0f);
    // Now the source is the shorter one, so nodes 3 and 4 of the longer pose keep their values;
    // the last check reads the 5 still in node 4.
    skeleton::SkeletonPoseCopy(three.local, five.local);
    // Changing one value after the copies and copying again shows that the destination is
    // overwritten each time.
    five.L(0).t.x = 0.0f;
    skeleton::SkeletonPoseCopy(five.local, three.local);
    EXPECT_EQ(three.L(0).t.x, 0.0f);
    EXPECT_EQ(five.L(4).t.x, 5.0f);
}

TEST(KinetraSkeleton, DegreesOfFreedomReadThroughTheAxes)
{
    struct Case
    {
        uint32_t type;
        int axis;
        float angle;
        float min, max;
        float sign;
        float expected;
    };
    // An angle is divided by the limit on its own side: 0.6 with a maximum of 2 reads 0.3, and
    // −0.6 with a minimum of −0.5 reads −1.2, so values past the limit are not clamped. A sign of
    // −1 flips the reading for types 0, 1 and 2, but type 3 still reads 0.6.
    const Case cases[] = {
        {1, 0, 0.6f, -1, 1, 1, 0.6f},   {1, 1, 0.6f, -1, 1, 1, 0.6f},   {1, 2, 0.6f, -1, 1, 1, 0.6f},
        {2, 0, 0.6f, -1, 1, 1, 0.6f},   {2, 1, 0.6f, -1, 1, 1, 0.6f},   {2, 2, 0.6f, -1, 1, 1, 0.6f},
        {3, 0, 0.6f, -1, 1, 1, 0.6f},   {3, 1, 0.6f, -1, 1, 1, 0.6f},   {3, 2, 0.6f, -1, 1, 1, 0.6f},
        {0, 0, 0.6f, -1, 1, 1, 0.6f},   {0, 2, 0.6f, -1, 1, 1, 0.6f},   {1, 0, 0.6f, -0.5f, 2, 1, 0.3f},
        {1, 0, -0.6f, -0.5f, 2, 1, -1.2f}, {1, 1, 0.6f, -1, 1, -1, -0.6f}, {2, 2, 0.6f, -1, 1, -1, -0.6f},
        {0, 0, 0.6f, -1, 1, -1, -0.6f}, {3, 0, 0.6f, -1, 1, -1, 0.6f},
    };
    for (const Case& c : cases)
    {
        Rig rig({-1}, {1}, true);
        rig.axes[0].m_Type = c.type;
        // All lanes share the row's limits, so a row works for whichever axis it turns about.
        rig.axes[0].m_Limit.m_Min = float4(c.min, c.min, c.min, c.min);
        rig.axes[0].m_Limit.m_Max = float4(c.max, c.max, c.max, c.max);
        rig.axes[0].m_Sgn = float4(c.sign, c.sign, c.sign, 1.0f);
        rig.L(0).q = AxisTurn(c.axis, c.angle);
        const float4 dof = skeleton::SkeletonGetDoF(&rig.skeleton, rig.local, 0);
        const float* lanes = &dof.x;
        // Besides the turned axis, the other two lanes must read 0, which catches a rotation
        // leaking from one axis into another.
        for (int lane = 0; lane < 3; ++lane)
            EXPECT_NEAR(lanes[lane], lane == c.axis ? c.expected : 0.0f, 1e-5f)
                << "type " << c.type << " axis " << c.axis << " lane " << lane;
        EXPECT_EQ(dof.w, 0.0f);
    }
}

TEST(KinetraSkeleton, DegreesOfFreedomRoundTripAndEulerPoles)
{
    // Mixed signs use both sides of the limits below: 0.3 goes with the maximum 1.5 and −0.4 with
    // the minimum −1.
    const float4 dof(0.3f, -0.4f, 0.25f, 0.0f);
    for (uint32_t type : {1u, 2u, 3u, 0u})
    {
        Rig rig({-1}, {1}, true);
        rig.axes[0].m_Type = type;
        // Rotations before and after the joint that are not the identity make sure that reading
        // undoes what setting applied on both sides.
        rig.axes[0].m_PreQ = AxisTurn(1, 0.4f);
        rig.axes[0].m_PostQ = AxisTurn(0, -0.2f);
        if (type != 3)
        {
            rig.axes[0].m_Limit.m_Min = float4(-0.5f, -1.0f, -2.0f, 0.0f);
            rig.axes[0].m_Limit.m_Max = float4(1.5f, 0.7f, 1.0f, 0.0f);
        }
        skeleton::SkeletonSetDoF(&rig.skeleton, rig.local, dof, 0);
        const float4 back = skeleton::SkeletonGetDoF(&rig.skeleton, rig.local, 0);
        EXPECT_NEAR(back.x, dof.x, 2e-3f) << type;
        EXPECT_NEAR(back.y, dof.y, 2e-3f) << type;
        EXPECT_NEAR(back.z, dof.z, 2e-3f) << type;
    }
    // Euler readings at the poles: x·z − w·y at ±0.5.
    Rig rig({-1}, {1}, true);
    // Here y is −0.7071 and w is 0.7071, so x·z − w·y is +0.5; the opposite turn below gives −0.5.
    rig.L(0).q = AxisTurn(1, -1.5707963f);
    float4 pole = skeleton::SkeletonGetDoF(&rig.skeleton, rig.local, 0);
    EXPECT_NEAR(pole.y, -1.5707963f, 1e-5f);
    // At a pole the x and z turns share one axis and cannot be told apart. The reading puts z at
    // exactly 0, hence no tolerance.
    EXPECT_EQ(pole.z, 0.0f);
    rig.L(0).q = AxisTurn(1, 1.5707963f);
    pole = skeleton::SkeletonGetDoF(&rig.skeleton, rig.local, 0);
    EXPECT_NEAR(pole.y, 1.5707963f, 1e-5f);
    EXPECT_EQ(pole.z, 0.0f);
    // Without axes the half-tangents of the rotation itself.
    Rig bare({-1}, {1});
    bare.L(0).q = AxisTurn(2, 0.8f);
    EXPECT_NEAR(skeleton::SkeletonGetDoF(&bare.skeleton, bare.local, 0).z, std::tan(0.4f), 1e-5f);
}

TEST(KinetraSkeleton, AlignTurnsTheBoneAxisOntoTheReference)
{
    Rig rig({-1}, {1}, true);
    float4 q = AxisTurn(2, 0.3f);
    // The reference also turns about z, so it differs from q in more than one axis. Only the
    // direction of the x axis is compared below; a twist about that axis is left open.
    const float4 reference = math::quatMul(AxisTurn(1, 0.7f), AxisTurn(2, 1.1f));
    skeleton::SkeletonAlign(&rig.skeleton, reference, q, 0);
    const float4 x(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_LT(Distance(math::quatMulVec(q, x), math::quatMulVec(reference, x)), 1e-5f);
    // Without axes nothing turns.
    Rig bare({-1}, {1});
    float4 untouched = AxisTurn(2, 0.3f);
    skeleton::SkeletonAlign(&bare.skeleton, reference, untouched, 0);
    EXPECT_EQ(untouched, AxisTurn(2, 0.3f));
}

TEST(KinetraSkeleton, TwoBoneChainStretchesTowardAFarTarget)
{
    struct Case
    {
        float targetX;
        float factor;
    };
    // Chain length 2.035, ratio 0.1: the stretch starts at 0.9 of it.
    const float reach = 1.9f / 2.035f;
    // k is about 0.1683, which gives a factor of about 1.00283. At k = 1, a distance of 1.1 chain
    // lengths, the formula gives 1.1, and the targets at 4.07 and 10 show that the stretch goes no
    // further.
    const float k = (reach - 0.9f) / 0.2f;
    const Case cases[] = {{1.9f, 1.0f + 0.1f * k * k}, {4.07f, 1.1f}, {10.0f, 1.1f}, {1.8f, 1.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases)
    {
        Rig rig({-1, 0, 1}, {1, 2, 3});
        rig.L(1).t = float4(1.0f, 0.0f, 0.0f, 0.0f);
        // The bones differ in length, so the checks can tell a common factor from a common added
        // length.
        rig.L(2).t = float4(1.035f, 0.0f, 0.0f, 0.0f);
        skeleton::SkeletonPoseComputeGlobal(&rig.skeleton, rig.local, rig.global);
        skeleton::Skeleton2BoneAdjustLength(&rig.skeleton, 0, 1, 2, float4(c.targetX, 0.0f, 0.0f, 0.0f), 0.1f,
                                            rig.local, rig.global);
        EXPECT_NEAR(rig.L(1).t.x, c.factor, 1e-5f) << c.targetX;
        EXPECT_NEAR(rig.L(2).t.x, 1.035f * c.factor, 1e-5f) << c.targetX;
    }
    // Checks the expected value itself against a number worked out by hand, so a slip in the
    // formula above cannot pass unnoticed.
    EXPECT_NEAR(1.0f + 0.1f * k * k, 1.00283f, 1e-5f);
}

TEST(KinetraSkeleton, TwoBoneSolveReachesTargetsWithinReach)
{
    // Two equal bones can reach any distance from 0 to 2. These targets lie between about 0.28 and
    // 1.90 from the upper joint, so each must be met.
    const float4 targets[] = {{1.2f, 0.8f, 0.0f, 0.0f}, {0.3f, 1.1f, 0.4f, 0.0f}, {-0.9f, 0.2f, -0.7f, 0.0f},
                              {1.9f, 0.1f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.0f, 0.0f}};
    for (const float4& target : targets)
    {
        Arm arm;
        EXPECT_LT(Distance(arm.Solve(target, 1.0f), target), 1e-3f) << target.x << " " << target.y;
        // The bones keep their lengths.
        EXPECT_NEAR(Distance(arm.G(2).t, arm.G(1).t), 1.0f, 1e-4f);
        // The solver may only turn joints: a target met by stretching a bone would pass the
        // distance check but fail here.
        EXPECT_NEAR(Distance(arm.G(3).t, arm.G(2).t), 1.0f, 1e-4f);
    }
}

TEST(KinetraSkeleton, TwoBoneSolveStraightensTowardUnreachableTargets)
{
    // The last target is only 0.001 beyond the full length of 2, right at the border between
    // solving and straightening.
    const float4 targets[] = {{5.0f, 1.0f, 0.0f, 0.0f}, {-3.0f, -4.0f, 2.0f, 0.0f}, {0.0f, 2.001f, 0.0f, 0.0f}};
    for (const float4& target : targets)
    {
        Arm arm;
        const float4 reached = arm.Solve(target, 1.0f);
        const float4 A = arm.G(1).t;
        const float toTarget = Distance(target, A);
        // The point two units from the upper joint on the line to the target; for (0, 2.001, 0)
        // that is (0, 2, 0).
        const float4 along = A + (target - A) * (2.0f / toTarget);
        // Fully stretched, pointing at the target, no farther than the chain.
        EXPECT_LT(Distance(reached, along), 2e-3f) << target.x;
        // A tighter bound than the one above, on length alone: the limb may point slightly off,
        // but must not grow.
        EXPECT_LE(Distance(reached, A), 2.0f + 1e-4f);
    }
}

TEST(KinetraSkeleton, TwoBoneSolveOfWeightZeroKeepsTheRotations)
{
    Arm arm;
    const float4 qa = arm.L(1).q;
    const float4 qb = arm.L(2).q;
    // The target is about 1.33 away and well within reach, so only the zero weight can keep the
    // limb still.
    arm.Solve(float4(0.5f, 1.2f, 0.3f, 0.0f), 0.0f);
    EXPECT_NEAR(std::fabs(math::dot(arm.L(1).q, qa)), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(math::dot(arm.L(2).q, qb)), 1.0f, 1e-5f);
    // Half weight lands between the start and the target.
    Arm half;
    const float4 start = half.G(3).t;
    const float4 target(0.5f, 1.2f, 0.3f, 0.0f);
    const float4 reached = half.Solve(target, 0.5f);
    EXPECT_LT(Distance(reached, target), Distance(start, target));
    // Full weight comes within 1e-3 of a reachable target, so half weight has to stay farther off
    // than that.
    EXPECT_GT(Distance(reached, target), 1e-3f);
}

TEST(KinetraSkeleton, TwoBoneSolveBendsTheMiddleJointByTheTargetDistance)
{
    struct Case
    {
        float bend;
        float4 target;
        // For unit bones the cosine is 1 − d²/2 with d the distance to the target: d = 1.8 gives
        // −0.62, and (1.2, 0.8) with d² = 2.08 gives −0.04. From d = 2 on the limb is straight.
        float interior; // by the law of cosines over unit bones, by hand
        // What remains once the limb is straight: 3 − 2 = 1 for the targets three units away,
        // otherwise 0.
        float endToTarget;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {0.5f, {0.5f, 0.8660254f, 0.0f, 0.0f}, pi / 3.0f, 0.0f},  // distance 1
        {0.5f, {1.0f, 1.0f, 0.0f, 0.0f}, pi / 2.0f, 0.0f},        // distance √2
        {0.5f, {1.8f, 0.0f, 0.0f, 0.0f}, 2.2395375f, 0.0f},       // acos(−0.62)
        {0.5f, {0.0f, 0.0f, 0.5f, 0.0f}, 0.50536051f, 0.0f},      // acos(0.875)
        {0.5f, {3.0f, 0.0f, 0.0f, 0.0f}, pi, 1.0f},               // out of reach: straight
        {0.5f, {0.0f, -2.0f, 0.0f, 0.0f}, pi, 0.0f},              // exactly at full reach
        // A straight limb bends although it has no bend plane of its own,
        // also toward a target on its own line or right behind it.
        {0.0f, {1.2f, 0.8f, 0.0f, 0.0f}, 1.6108070f, 0.0f},  // acos(−0.04)
        {0.0f, {1.5f, 0.0f, 0.0f, 0.0f}, 1.6961242f, 0.0f},  // acos(−0.125)
        {0.0f, {-1.5f, 0.0f, 0.0f, 0.0f}, 1.6961242f, 0.0f},
        {0.0f, {-3.0f, 0.0f, 0.0f, 0.0f}, pi, 1.0f},
    };
    for (const Case& c : cases)
    {
        Arm arm(c.bend);
        const float4 reached = arm.Solve(c.target, 1.0f);
        const std::string at = std::to_string(c.target.x) + " " + std::to_string(c.target.y) + " bend " +
                               std::to_string(c.bend);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Finite(arm.G(i))) << at;
        // The angle is touchy near straight: there an error of 2e-3 radians already comes from a
        // cosine off by about 2e-6.
        EXPECT_NEAR(InteriorAngle(arm.G(1).t, arm.G(2).t, arm.G(3).t), c.interior, 2e-3f) << at;
        EXPECT_NEAR(Distance(reached, c.target), c.endToTarget, 2e-3f) << at;
    }
}

TEST(KinetraSkeleton, TwoBoneSolveOfATargetThatIsNotANumberKeepsThePose)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case
    {
        float4 target;
        float weight;
    };
    // Each lane of the target is spoiled in some row, and the last row pairs a reachable target
    // with a weight that is not a number.
    const Case cases[] = {{{nan, 0.5f, 0.0f, 0.0f}, 1.0f}, {{0.5f, nan, 0.5f, 0.0f}, 1.0f},
                          {{0.5f, 0.5f, inf, 0.0f}, 1.0f}, {{-inf, 0.0f, 0.0f, 0.0f}, 1.0f},
                          {{1.0f, 1.0f, 0.0f, 0.0f}, nan}};
    for (const Case& c : cases)
    {
        Arm arm;
        const math::xform before[] = {arm.L(1), arm.L(2), arm.L(3)};
        arm.Solve(c.target, c.weight);
        for (int i = 0; i < 3; ++i)
        {
            // Compared exactly, without the allowance for sign made in the weight-zero test: the
            // local rotations must come back unchanged.
            EXPECT_EQ(arm.L(i + 1).q, before[i].q) << c.target.x << " " << c.weight;
            EXPECT_EQ(arm.L(i + 1).t, before[i].t);
        }
    }
}

TEST(KinetraSkeleton, TwoBoneSolveWithBonesOfNoLengthAimsWhatIsLeft)
{
    struct Case
    {
        float upper;
        float lower;
        float4 target;
        // The remaining bone keeps its length even when the target is nearer: with the target 0.5
        // away, c still ends one unit out. The target at (−2, 0, 0) lies right behind the bone,
        // where a half turn has no single axis to go about.
        float4 end; // where c ends, by hand
    };
    const Case cases[] = {
        // One bone left: it points at the target from a.
        {0.0f, 1.0f, {0.0f, 3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {1.0f, 0.0f, {0.0f, 0.0f, -0.5f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}},
        {1.0f, 0.0f, {-2.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f}},
        // No limb at all: nothing to move.
        {0.0f, 0.0f, {1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        Arm arm(0.5f, c.upper, c.lower);
        const float4 reached = arm.Solve(c.target, 1.0f);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Finite(arm.G(i))) << c.upper << " " << c.lower;
        EXPECT_LT(Distance(reached, c.end), 1e-3f) << c.upper << " " << c.lower << " " << c.target.x;
    }
    // A target on the upper joint itself gives no direction to aim along.
    Arm folded;
    // The target is at distance 0, and equal bones reach it by folding completely, which brings c
    // back onto a.
    const float4 reached = folded.Solve(float4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Finite(folded.G(i)));
    EXPECT_LT(Distance(reached, float4(0.0f, 0.0f, 0.0f, 0.0f)), 1e-3f);
}
}
