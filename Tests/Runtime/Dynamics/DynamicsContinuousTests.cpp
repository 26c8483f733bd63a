// Continuous collision detection of rigid bodies: the skeletons of the box,
// sphere and capsule colliders (their points at half the shape's size,
// each a closed mesh), the shapes a body's mode gives its actor, a ball
// at 200 m/s against a 1 cm wall in each mode and with the mode changed in
// flight, a kinematic wall met only by continuous dynamic bodies, and
// replay determinism.
#include <cmath>
#include <map>
#include <utility>

#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

namespace
{
// The volume the skeleton's triangles enclose (its sign says which way
// they face: the sweep takes the points' hull and does not care) and
// whether every edge is shared by exactly two triangles running it in
// opposite ways.
float SkeletonVolume(const PhysicsKit::CCDSkeleton& skeleton, bool& closed)
{
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    float volume = 0.0f;
    for (size_t t = 0; t + 2 < skeleton.triangles.size(); t += 3)
    {
        const uint32_t v[3] = {skeleton.triangles[t], skeleton.triangles[t + 1], skeleton.triangles[t + 2]};
        for (int k = 0; k < 3; ++k)
            ++edges[{v[k], v[(k + 1) % 3]}];
        const PhysicsKit::Vec3& a = skeleton.points[v[0]];
        const PhysicsKit::Vec3& b = skeleton.points[v[1]];
        const PhysicsKit::Vec3& c = skeleton.points[v[2]];
        volume += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    closed = true;
    for (const auto& [edge, count] : edges)
        closed = closed && count == 1 && edges.count({edge.second, edge.first}) == 1;
    return volume / 6.0f;
}

float LargestCoordinate(const PhysicsKit::CCDSkeleton& skeleton, int axis)
{
    float most = 0.0f;
    for (const PhysicsKit::Vec3& p : skeleton.points)
        most = std::max(most, std::fabs(axis == 0 ? p.x : axis == 1 ? p.y : p.z));
    return most;
}
}  // namespace

TEST_F(DynamicsComponentTest, PrimitiveSkeletonsAreClosedMeshesAtTheAskedScaleOfTheShape)
{
    BoxCollider& box = MakeBox("Box", Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    SphereCollider& sphere = MakeSphere("Sphere", Vector3f(5, 0, 0), 0.5f);
    TransformOf(sphere).SetLocalScale(Vector3f(1, 3, -2));
    Vexel::GameObject& capsuleObject = MakeNode("Capsule", Vector3f(10, 0, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>(capsuleObject);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    struct Case
    {
        const char* what;
        const Collider& collider;
        size_t points, triangles;
        float extents[3];  // the largest coordinate along each axis
        float volume;      // hand value
    };
    // Box half extents (1, 2, 3) at half: a box of 1 × 2 × 3. Sphere
    // radius 1.5 at half: an octahedron of 0.75 (4/3 · r³). Capsule radius
    // 0.5 and cylinder 2 at half: rings of 0.25 at ±1, tips at ±1.25 (a
    // prism of the ring's area 2 · 0.25² and length 2, two pyramids of it
    // and height 0.25).
    const Case cases[] = {
        {"box", box, 8, 12, {0.5f, 1.0f, 1.5f}, 6.0f},
        {"sphere", sphere, 6, 8, {0.75f, 0.75f, 0.75f}, 4.0f / 3.0f * 0.75f * 0.75f * 0.75f},
        {"capsule", capsule, 10, 16, {0.25f, 1.25f, 0.25f}, 0.125f * 2.0f + 2.0f * 0.125f * 0.25f / 3.0f},
    };
    for (const Case& c : cases)
    {
        const auto skeleton = c.collider.CreateCCDSkeleton(0.5f);
        ASSERT_NE(skeleton, nullptr) << c.what;
        EXPECT_EQ(skeleton->points.size(), c.points) << c.what;
        EXPECT_EQ(skeleton->triangles.size(), 3 * c.triangles) << c.what;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(LargestCoordinate(*skeleton, axis), c.extents[axis], 1e-5f) << c.what << " axis " << axis;
        bool closed = false;
        EXPECT_NEAR(std::fabs(SkeletonVolume(*skeleton, closed)), c.volume, 1e-4f) << c.what;
        EXPECT_TRUE(closed) << c.what;
    }
    // The box's first corner, as its corners are numbered.
    const auto boxSkeleton = box.CreateCCDSkeleton(0.5f);
    EXPECT_EQ(boxSkeleton->points[0].x, 0.5f);
    EXPECT_EQ(boxSkeleton->points[0].y, -1.0f);
    EXPECT_EQ(boxSkeleton->points[0].z, -1.5f);
}

TEST_F(DynamicsComponentTest, TheBodysModeGivesItsShapesSkeletonsAndAChangeMakesTheActorAgain)
{
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0), 0.2f);
    ball.SetUseGravity(false);
    struct Case
    {
        int mode;
        bool skeleton;
        bool dynamicSweeps;
    };
    const Case cases[] = {{1, true, false}, {2, true, true}, {0, false, false}, {2, true, true}};
    EXPECT_EQ(ball.GetActor()->getShape(0)->getCCDSkeleton(), nullptr);
    ball.SetVelocity(Vector3f(1, 2, 3));
    for (const Case& c : cases)
    {
        ball.SetCollisionDetectionMode(c.mode);
        EXPECT_EQ(ball.GetCollisionDetectionMode(), c.mode);
        ASSERT_NE(ball.GetActor(), nullptr);
        const PhysicsKit::Shape& shape = *ball.GetActor()->getShape(0);
        ASSERT_EQ(shape.getCCDSkeleton() != nullptr, c.skeleton) << "mode " << c.mode;
        if (c.skeleton)
        {
            EXPECT_NEAR(LargestCoordinate(*shape.getCCDSkeleton(), 1), 0.1f, 1e-6f);
        }
        EXPECT_EQ((shape.getFlags() & PhysicsKit::kDynamicDynamicCCD) != 0, c.dynamicSweeps) << "mode " << c.mode;
        // The velocity carries over into the new actor.
        EXPECT_EQ(ball.GetVelocity(), Vector3f(1, 2, 3));
    }
    // The mode the actor has already: nothing is made again (a new actor
    // would be awake); another mode makes it again.
    ball.GetActor()->putToSleep();
    ball.SetCollisionDetectionMode(2);
    EXPECT_TRUE(ball.IsSleeping());
    ball.SetCollisionDetectionMode(1);
    EXPECT_FALSE(ball.IsSleeping());
    // A size change makes the skeleton again at the new size.
    static_cast<SphereCollider*>(ball.GetColliders()[0])->SetRadius(0.4f);
    EXPECT_NEAR(LargestCoordinate(*ball.GetActor()->getShape(0)->getCCDSkeleton(), 1), 0.2f, 1e-6f);
    // Reset returns to discrete.
    ball.Reset();
    EXPECT_EQ(ball.GetActor()->getShape(0)->getCCDSkeleton(), nullptr);
}

TEST_F(DynamicsComponentTest, ABallAt200MetresASecondMeetsAThinWallAsItsModeSays)
{
    // A ball of radius 0.1 covers 4 m a step: from x = -9.9 it stands at
    // -5.9, -1.9 and then 2.1, never touching the 1 cm wall at x = 0
    // between two poses. "Then" is the mode from the third step on, set at
    // -1.9, in flight towards the wall.
    struct Case
    {
        const char* what;
        int mode;
        int then;
        bool kinematicWall;
        bool stopped;
    };
    const Case cases[] = {
        {"discrete", 0, 0, false, false},
        {"continuous", 1, 1, false, true},
        {"continuous dynamic", 2, 2, false, true},
        {"discrete, then continuous", 0, 1, false, true},
        {"continuous, then discrete", 1, 0, false, false},
        {"continuous against a kinematic wall", 1, 1, true, false},
        {"continuous dynamic against a kinematic wall", 2, 2, true, true},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        BoxCollider& wall = MakeBox("Wall", Vector3f(0, 0, 0), Vector3f(0.01f, 4, 4));
        if (c.kinematicWall)
            Add<Rigidbody>(wall.GetGameObject()).SetIsKinematic(true);
        Rigidbody& ball = MakeBall("Ball", Vector3f(-9.9f, 0, 0), 0.1f);
        ball.SetUseGravity(false);
        ball.SetCollisionDetectionMode(c.mode);
        ball.SetVelocity(Vector3f(200, 0, 0));
        Step(2);
        ASSERT_NEAR(TransformOf(ball).GetPosition().x, -1.9f, 1e-3f) << c.what;
        ball.SetCollisionDetectionMode(c.then);
        Step(8);
        const float x = TransformOf(ball).GetPosition().x;
        if (c.stopped)
        {
            EXPECT_LT(x, -0.005f) << c.what;
            EXPECT_GT(x, -0.2f) << c.what;
            EXPECT_LT(std::fabs(ball.GetVelocity().x), 1.0f) << c.what;
        }
        else
            EXPECT_GT(x, 20.0f) << c.what;
    }
}

TEST_F(DynamicsComponentTest, TheSameContinuousSceneSteppedTwiceGivesIdenticalPoses)
{
    const std::vector<float> first = ExpectTheSameTwice([this]() {
        MakeBox("Wall", Vector3f(0, 0, 0), Vector3f(0.01f, 4, 4));
        MakeBox("Ground", Vector3f(0, -2.5f, 0), Vector3f(40, 1, 40));
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i)
        {
            Rigidbody& body = MakeBall("Ball", Vector3f(-9.9f + 0.3f * i, 0.3f * i, 0.1f * i), 0.1f);
            body.SetCollisionDetectionMode(1 + i % 2);
            body.SetVelocity(Vector3f(200.0f - 25.0f * i, 0, 0));
            bodies.push_back(&body);
        }
        Step(60);
        return bodies;
    });
    // Every ball stayed on its side of the wall.
    ASSERT_EQ(first.size(), 42u);
    for (size_t i = 0; i < first.size(); i += 7)
        EXPECT_LT(first[i], 0.0f) << i / 7;
}
