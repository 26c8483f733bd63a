// Continuous collision detection in the physics kit: skeletons made from a
// mesh description (and damaged ones refused), a fast sphere against a
// 1 cm wall with and without a skeleton, the static-only and dynamic
// sweeps, triggers and switched-off groups passed, the motion threshold,
// a body pushed out of a wall let go, and replay determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/KitReplay.h"

namespace
{
constexpr float kCcdStep = 0.02f;
constexpr float kCcdBallRadius = 0.1f;
constexpr float kCcdWallHalfThickness = 0.005f;

struct CcdMessages
{
    std::vector<std::string> lines;
    CcdMessages()
    {
        PhysicsKit::SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    ~CcdMessages() { PhysicsKit::SetErrorOutput(nullptr); }
};

// The octahedron inside a sphere of the given radius, at half of it.
std::shared_ptr<const PhysicsKit::CCDSkeleton> CcdHalfSphereSkeleton(float radius)
{
    const float r = 0.5f * radius;
    const std::vector<PhysicsKit::Vec3> points = {{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}};
    return PhysicsKit::CreateCCDSkeleton(points,
                                         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4});
}

PhysicsKit::ShapeDesc CcdBall(bool skeleton, uint32_t flags = 0)
{
    PhysicsKit::ShapeDesc s;
    s.type = PhysicsKit::kShapeSphere;
    s.radius = kCcdBallRadius;
    s.flags = flags;
    if (skeleton)
        s.ccdSkeleton = CcdHalfSphereSkeleton(kCcdBallRadius);
    return s;
}

// A wall 1 cm thick across x = 0, 4 m high and wide.
PhysicsKit::ShapeDesc CcdWall(uint32_t flags = 0, uint16_t group = 0)
{
    PhysicsKit::ShapeDesc s;
    s.halfExtents = {kCcdWallHalfThickness, 2.0f, 2.0f};
    s.flags = flags;
    s.group = group;
    return s;
}

PhysicsKit::Actor* CcdPlace(PhysicsKit::Scene& scene, PhysicsKit::ShapeDesc shape, PhysicsKit::Vec3 at, bool dynamic,
                         PhysicsKit::Vec3 velocity = {}, uint32_t bodyFlags = PhysicsKit::kBodyDisableGravity,
                         float threshold = 0.0f)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = at;
    desc.dynamic = dynamic;
    desc.body.linearVelocity = velocity;
    desc.body.flags = bodyFlags;
    desc.body.ccdMotionThreshold = threshold;
    desc.shapes.push_back(std::move(shape));
    return scene.createActor(desc);
}

void CcdRun(PhysicsKit::Scene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        scene.simulate(kCcdStep);
        scene.fetchResults();
    }
}
}  // namespace

TEST(PhysicsKitContinuousTests, ASkeletonIsMadeFromAMeshDescriptionAndDamagedOnesAreRefused)
{
    const auto skeleton = CcdHalfSphereSkeleton(1.0f);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->points.size(), 6u);
    ASSERT_EQ(skeleton->triangles.size(), 24u);
    EXPECT_EQ(skeleton->points[5].y, 0.5f);

    const std::vector<PhysicsKit::Vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<uint16_t> triangle = {0, 1, 2};
    PhysicsKit::CookMeshDesc desc;
    desc.numVertices = 3;
    desc.points = points.data();
    desc.numTriangles = 1;
    desc.triangles = triangle.data();
    desc.triangleStrideBytes = 6;
    desc.flags = PhysicsKit::kCook16BitIndices | PhysicsKit::kCookFlipNormals;
    const auto flipped = PhysicsKit::CreateCCDSkeleton(desc);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->triangles, (std::vector<uint32_t>{0, 2, 1}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<PhysicsKit::Vec3> damagedPoints = {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}};
    const std::vector<uint16_t> outOfRange = {0, 1, 3};
    struct Case
    {
        const char* what;
        PhysicsKit::CookMeshDesc desc;
    };
    std::vector<Case> cases;
    PhysicsKit::CookMeshDesc none = desc;
    none.numVertices = 0;
    cases.push_back({"no points", none});
    PhysicsKit::CookMeshDesc noTriangles = desc;
    noTriangles.numTriangles = 0;
    cases.push_back({"no triangles", noTriangles});
    PhysicsKit::CookMeshDesc notFinite = desc;
    notFinite.points = damagedPoints.data();
    cases.push_back({"a point not finite", notFinite});
    PhysicsKit::CookMeshDesc badIndex = desc;
    badIndex.triangles = outOfRange.data();
    cases.push_back({"an index out of range", badIndex});
    PhysicsKit::CookMeshDesc shortStride = desc;
    shortStride.triangleStrideBytes = 4;
    cases.push_back({"a short stride", shortStride});
    for (const Case& c : cases)
    {
        CcdMessages messages;
        EXPECT_EQ(PhysicsKit::CreateCCDSkeleton(c.desc), nullptr) << c.what;
        EXPECT_EQ(messages.lines.size(), 1u) << c.what;
    }
}

TEST(PhysicsKitContinuousTests, AFastBallMeetsAThinWallOnlyWhenItsSkeletonSweepsIt)
{
    // A ball of radius 0.1 at 200 m/s covers 4 m a step: from x = -9.9 it
    // stands at -1.9 and then at 2.1, never touching the wall at x = 0
    // between two poses.
    struct Case
    {
        const char* what;
        bool skeleton;
        uint32_t ballFlags;
        bool wallIsBody;      // a kinematic body's wall rather than a static one
        uint32_t wallFlags;
        uint16_t wallGroup;   // group 5 does not collide with the ball's 0
        bool stopped;
    };
    const Case cases[] = {
        {"no skeleton, static wall", false, 0, false, 0, 0, false},
        {"skeleton, static wall", true, 0, false, 0, 0, true},
        {"skeleton with dynamic sweeps, static wall", true, PhysicsKit::kDynamicDynamicCCD, false, 0, 0, true},
        {"skeleton, a body's wall", true, 0, true, 0, 0, false},
        {"skeleton with dynamic sweeps, a body's wall", true, PhysicsKit::kDynamicDynamicCCD, true, 0, 0, true},
        {"skeleton, trigger wall", true, 0, false, PhysicsKit::kTriggerEnable, 0, false},
        {"skeleton, wall of a group switched off", true, 0, false, 0, 5, false},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        scene->setGroupCollisionFlag(0, 5, false);
        ASSERT_NE(CcdPlace(*scene, CcdWall(c.wallFlags, c.wallGroup), {0, 0, 0}, c.wallIsBody, {},
                           c.wallIsBody ? PhysicsKit::kBodyKinematic : 0u),
                  nullptr)
            << c.what;
        PhysicsKit::Actor* ball = CcdPlace(*scene, CcdBall(c.skeleton, c.ballFlags), {-9.9f, 0, 0}, true, {200, 0, 0});
        ASSERT_NE(ball, nullptr) << c.what;
        EXPECT_EQ(ball->getShape(0)->getCCDSkeleton() != nullptr, c.skeleton) << c.what;
        CcdRun(*scene, 10);
        const float x = ball->getGlobalPose().position.x;
        if (c.stopped)
        {
            // Held on the near side, the ball no further in than its
            // skeleton (half its radius) and no longer flying on.
            EXPECT_LT(x, -kCcdWallHalfThickness) << c.what;
            EXPECT_GT(x, -kCcdWallHalfThickness - 0.5f) << c.what;
            EXPECT_LT(std::fabs(ball->getLinearVelocity().x), 1.0f) << c.what;
        }
        else
            EXPECT_GT(x, 30.0f) << c.what;
    }
}

TEST(PhysicsKitContinuousTests, ABodyMovingLessThanItsThresholdIsNotSwept)
{
    for (float threshold : {0.0f, 3.0f, 5.0f})
    {
        auto scene = PhysicsKit::CreateScene({});
        CcdPlace(*scene, CcdWall(), {0, 0, 0}, false);
        PhysicsKit::Actor* ball =
            CcdPlace(*scene, CcdBall(true), {-9.9f, 0, 0}, true, {200, 0, 0}, PhysicsKit::kBodyDisableGravity, threshold);
        CcdRun(*scene, 10);
        // 4 m a step: swept below that threshold, not above it.
        if (threshold < 4.0f)
            EXPECT_LT(ball->getGlobalPose().position.x, 0.0f) << threshold;
        else
            EXPECT_GT(ball->getGlobalPose().position.x, 30.0f) << threshold;
    }
    CcdMessages messages;
    auto scene = PhysicsKit::CreateScene({});
    EXPECT_EQ(CcdPlace(*scene, CcdBall(true), {0, 0, 0}, true, {}, 0, std::numeric_limits<float>::quiet_NaN()), nullptr);
    EXPECT_EQ(messages.lines.size(), 1u);
}

TEST(PhysicsKitContinuousTests, ABallOnTheFloorRollsAndOneStartingInAWallIsLetOut)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {20.0f, 0.5f, 20.0f};
    CcdPlace(*scene, floor, {0, -0.5f, 0}, false);
    // Rolling along the floor its skeleton never meets it.
    PhysicsKit::Actor* rolling = CcdPlace(*scene, CcdBall(true), {-5, kCcdBallRadius, 3}, true, {2, 0, 0}, 0);
    // Half inside a wall, moving out of it: the contact pushes it out and
    // the sweep lets it go.
    CcdPlace(*scene, CcdWall(), {0, 0, -3}, false);
    PhysicsKit::Actor* leaving = CcdPlace(*scene, CcdBall(true), {0.03f, 0.5f, -3}, true, {3, 0, 0});
    CcdRun(*scene, 50);
    EXPECT_GT(rolling->getGlobalPose().position.x, -4.0f);
    EXPECT_NEAR(rolling->getGlobalPose().position.y, kCcdBallRadius, 0.02f);
    EXPECT_GT(leaving->getGlobalPose().position.x, 2.0f);
}

TEST(PhysicsKitContinuousTests, TheSameSweptSceneSteppedTwiceGivesIdenticalPoses)
{
    const auto poses = ExpectTheSamePosesTwice([](PhysicsKit::Scene& scene) {
        CcdPlace(scene, CcdWall(), {0, 0, 0}, false);
        PhysicsKit::ShapeDesc floor;
        floor.halfExtents = {20.0f, 0.5f, 20.0f};
        CcdPlace(scene, floor, {0, -2.5f, 0}, false);
        std::vector<PhysicsKit::Actor*> balls;
        for (int i = 0; i < 6; ++i)
            balls.push_back(CcdPlace(scene, CcdBall(true, i % 2 ? PhysicsKit::kDynamicDynamicCCD : 0u),
                                     {-9.9f + 0.3f * static_cast<float>(i), 0.25f * static_cast<float>(i), 0.1f * i},
                                     true, {200.0f - 20.0f * static_cast<float>(i), 0, 0}, 0));
        CcdRun(scene, 60);
        return balls;
    });
    for (const PhysicsKit::Pose& p : poses)
        EXPECT_LT(p.position.x, 0.0f);
}
