// The kit's global parameters: refused values, and what each one does to
// a step (sleep velocities, the spin limit, the bounce threshold, the skin
// width, continuous collision) together with the bodies' solver iteration
// counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// The tests turn step counts into time with this: 200 steps are 4 s, 100 steps are 2 s, and a body
// at 200 m/s covers 4 m in one step.
constexpr float kParamStep = 0.02f;

// The kit's parameters and its error output are global, not part of a scene, so a value set by one
// test would leak into the next. The fixture resets them on both sides of a test. Within a test
// nothing resets them between cases, so a loop over cases has to set the parameters it depends on
// in each round.
class PhysicsKitParameterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhysicsKit::ResetParameters();
        // The callback holds a pointer to this fixture, which is why TearDown takes it off again
        // before the fixture is destroyed.
        PhysicsKit::SetErrorOutput([this](const char* m) { messages.emplace_back(m); });
    }
    void TearDown() override
    {
        PhysicsKit::SetErrorOutput(nullptr);
        PhysicsKit::ResetParameters();
    }

    // Builds an actor with a single shape and hands back whatever createActor returns, null
    // included, so callers test the result before using it. The body description is filled in for
    // static actors too, where the tests leave it at its defaults. The pointer is used just while
    // its scene is alive.
    static PhysicsKit::Actor* Place(PhysicsKit::Scene& scene, PhysicsKit::ShapeDesc shape, PhysicsKit::Vec3 at,
                                    bool dynamic, PhysicsKit::BodyDesc body = {})
    {
        PhysicsKit::ActorDesc desc;
        desc.globalPose.position = at;
        desc.dynamic = dynamic;
        desc.body = body;
        desc.shapes.push_back(std::move(shape));
        return scene.createActor(desc);
    }

    // Sizes are half extents: the floor used below, {10, 0.5, 10} placed at y = -0.5, has its top
    // exactly at y = 0, so a height above the floor can be read straight from y.
    static PhysicsKit::ShapeDesc Box(PhysicsKit::Vec3 half, int material = 0)
    {
        PhysicsKit::ShapeDesc s;
        s.type = PhysicsKit::kShapeBox;
        s.halfExtents = half;
        s.materialIndex = material;
        return s;
    }

    static PhysicsKit::ShapeDesc Ball(float radius, int material = 0)
    {
        PhysicsKit::ShapeDesc s;
        s.type = PhysicsKit::kShapeSphere;
        s.radius = radius;
        s.materialIndex = material;
        return s;
    }

    // Advances the scene by steps * 0.02 s, fetching the results of one step before the next
    // begins, so poses and velocities read afterwards belong to the last step.
    static void Run(PhysicsKit::Scene& scene, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene.simulate(kParamStep);
            scene.fetchResults();
        }
    }

    std::vector<std::string> messages;
};

TEST_F(PhysicsKitParameterTests, ValuesThatAreNotFiniteAndUnknownParametersAreRefused)
{
    // A valid value that differs from the default of 0 goes in first. A refused call that fell
    // back to the default would then show up as a change from 0.05.
    ASSERT_TRUE(PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, 0.05f));
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const float value : bad)
    {
        EXPECT_FALSE(PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, value)) << value;
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth), 0.05f) << value;
    }
    // Parameter numbers run from 0 to kParamCount - 1, so these two lie just outside either end.
    EXPECT_FALSE(PhysicsKit::SetParameter(-1, 1.0f));
    EXPECT_FALSE(PhysicsKit::SetParameter(PhysicsKit::kParamCount, 1.0f));
    EXPECT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamCount), 0.0f);
    // Three refused values and two refused numbers give one message apiece. The count is taken
    // after the read of an unknown parameter, which therefore has to return 0 without a message.
    EXPECT_EQ(messages.size(), 5u);
    PhysicsKit::ResetParameters();
    EXPECT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth), 0.0f);
}

TEST_F(PhysicsKitParameterTests, ABodySlowerThanTheSleepVelocitiesFallsAsleep)
{
    // A body gliding at 1 m/s and turning at 0.5 rad/s, with no gravity and
    // no damping, for 4 s (longer than the time a body must stay slow).
    struct Case
    {
        // The limits are squares, so they compare with squared speeds: the glider has 1 * 1 = 1
        // linear and 0.5 * 0.5 = 0.25 angular. Against 0.64 and 1 it is too fast in a line;
        // against 4 and 1 it is slow in both and sleeps; against 4 and 0.01 its turning keeps it
        // awake. Both speeds must be under their limits.
        float linearSquared, angularSquared;
        bool asleep;
    };
    const Case cases[] = {
        {0.8f * 0.8f, 1.0f, false},  // the defaults: faster than 0.8 m/s
        {2.0f * 2.0f, 1.0f, true},
        {2.0f * 2.0f, 0.1f * 0.1f, false},  // still turning faster than 0.1 rad/s
    };
    for (const Case& c : cases)
    {
        // Both limits are written in each round, since the previous round's values are still in
        // force.
        PhysicsKit::SetParameter(PhysicsKit::kParamDefaultSleepLinVelSquared, c.linearSquared);
        PhysicsKit::SetParameter(PhysicsKit::kParamDefaultSleepAngVelSquared, c.angularSquared);
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::BodyDesc body;
        body.linearVelocity = {1, 0, 0};
        body.angularVelocity = {0, 0.5f, 0};
        // Damping would wear the turning rate down from 0.5 rad/s towards the limit under test, so
        // the outcome would depend on the running time as well.
        body.angularDamping = 0.0f;
        body.flags = PhysicsKit::kBodyDisableGravity;
        PhysicsKit::Actor* glider = Place(*scene, Ball(0.5f), {0, 0, 0}, true, body);
        ASSERT_NE(glider, nullptr);
        Run(*scene, 200);
        EXPECT_EQ(glider->isSleeping(), c.asleep) << c.linearSquared << " " << c.angularSquared;
    }
}

TEST_F(PhysicsKitParameterTests, NoBodySpinsFasterThanTheMaximumAngularVelocity)
{
    struct Case
    {
        // A negative limit here is a marker of the test for "leave the parameter alone"; it is not
        // passed to the kit.
        float limit;
        float expected;
    };
    // The default sets no limit.
    const Case cases[] = {{-1.0f, 50.0f}, {7.0f, 7.0f}, {0.0f, 0.0f}, {100.0f, 50.0f}};
    // The order of the cases matters: the first one relies on the value SetUp restored. Placed
    // later, it would run with the limit of the case before it.
    for (const Case& c : cases)
    {
        if (c.limit >= 0.0f)
            PhysicsKit::SetParameter(PhysicsKit::kParamMaxAngularVelocity, c.limit);
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::BodyDesc body;
        body.angularVelocity = {0, 50, 0};
        body.angularDamping = 0.0f;
        body.flags = PhysicsKit::kBodyDisableGravity;
        PhysicsKit::Actor* spinner = Place(*scene, Ball(0.5f), {0, 0, 0}, true, body);
        ASSERT_NE(spinner, nullptr);
        Run(*scene, 3);
        const PhysicsKit::Vec3 w = spinner->getAngularVelocity();
        // The length of the whole vector is compared, as the limit applies to the speed of the
        // spin. A limit of 7 cuts 50 down to 7, 100 leaves 50 as it is, and 0 is a real limit that
        // stops the spin, not another way of saying "none".
        EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), c.expected, 1e-3f) << c.limit;
    }
}

TEST_F(PhysicsKitParameterTests, ContactsClosingSlowerThanTheBounceThresholdDoNotBounce)
{
    // A fully elastic ball falls from 1.25 m onto a fully elastic floor and
    // meets it at about 5 m/s.
    struct Case
    {
        // Thresholds are negative closing speeds. With -2 a contact has to close faster than 2 m/s
        // to bounce, which 5 m/s does; with -8 the same contact is too slow and the ball stays
        // down.
        float threshold;
        bool bounces;
    };
    const Case cases[] = {{-0.2f, true}, {-2.0f, true}, {-8.0f, false}};
    for (const Case& c : cases)
    {
        PhysicsKit::SetParameter(PhysicsKit::kParamBounceThreshold, c.threshold);
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::MaterialDesc elastic;
        elastic.restitution = 1.0f;
        // Materials are created in a scene and named by index, so a new scene needs its own before
        // the floor and the ball can refer to it.
        const int material = scene->createMaterial(elastic);
        ASSERT_NE(Place(*scene, Box({10, 0.5f, 10}, material), {0, -0.5f, 0}, false), nullptr);
        PhysicsKit::Actor* ball = Place(*scene, Ball(0.25f, material), {0, 1.5f, 0}, true);
        ASSERT_NE(ball, nullptr);
        // Heights count just from the first touch on; otherwise the starting height of 1.5 would
        // pass for a bounce. The ball rests with its centre at 0.25, so a centre under 0.3 is
        // taken as touching.
        float highestAfterTouch = 0.0f;
        bool touched = false;
        // The fall takes about 0.5 s, some 25 steps, and a full rebound needs as long again to
        // reach its top. The 2 s run covers both, and stepping singly lets the height be sampled
        // after every step.
        for (int i = 0; i < 100; ++i)
        {
            Run(*scene, 1);
            const float y = ball->getGlobalPose().position.y;
            touched = touched || y < 0.3f;
            if (touched)
                highestAfterTouch = std::max(highestAfterTouch, y);
        }
        // Checked before the heights: a ball that had not reached the floor would leave the
        // maximum at 0 and pass the "does not bounce" case for the wrong reason.
        ASSERT_TRUE(touched) << c.threshold;
        if (c.bounces)
            EXPECT_GT(highestAfterTouch, 1.0f) << c.threshold;
        else
            EXPECT_LT(highestAfterTouch, 0.3f) << c.threshold;
    }
}

TEST_F(PhysicsKitParameterTests, ABoxAtRestSinksIntoTheFloorByTheSkinWidth)
{
    // Makes a new scene for the given skin and returns the height of the box's centre after 2 s.
    // It uses EXPECT checks because gtest's ASSERT macros return without a value, which a lambda
    // returning a float cannot do; a box that could not be made gives 0.
    auto restingHeight = [&](float skin) {
        PhysicsKit::SetParameter(PhysicsKit::kParamSkinWidth, skin);
        auto scene = PhysicsKit::CreateScene({});
        EXPECT_NE(Place(*scene, Box({10, 0.5f, 10}), {0, -0.5f, 0}, false), nullptr);
        PhysicsKit::Actor* box = Place(*scene, Box({0.5f, 0.5f, 0.5f}), {0, 0.5f, 0}, true);
        EXPECT_NE(box, nullptr);
        Run(*scene, 100);
        return box != nullptr ? box->getGlobalPose().position.y : 0.0f;
    };
    const float none = restingHeight(0.0f);
    EXPECT_NEAR(none, 0.5f, 0.005f);
    // A box of half height 0.5 rests at about 0.5 without a skin and at about 0.45 with one of
    // 0.05. Comparing two measured heights, not a height with 0.45, cancels any small offset the
    // solver leaves in both runs.
    EXPECT_NEAR(none - restingHeight(0.05f), 0.05f, 0.01f);
    EXPECT_NEAR(restingHeight(-1.0f), none, 1e-4f) << "a negative skin counts as none";
}

TEST_F(PhysicsKitParameterTests, WithContinuousCollisionOffASkeletonIsNotSwept)
{
    // A ball of radius 0.1 at 200 m/s, 4 m a step, towards a 1 cm wall.
    const float r = 0.05f;
    // The six corners of an octahedron reaching 0.05 from the centre, half the ball's radius, so
    // the skeleton lies well inside the shape it stands for.
    const std::vector<PhysicsKit::Vec3> points = {{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}};
    // Eight triangles: the first four share the bottom corner 0, the last four the top corner 5.
    const auto skeleton =
        PhysicsKit::CreateCCDSkeleton(points, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4});
    ASSERT_NE(skeleton, nullptr);
    for (const float on : {1.0f, 0.0f})
    {
        PhysicsKit::SetParameter(PhysicsKit::kParamContinuousCD, on);
        auto scene = PhysicsKit::CreateScene({});
        ASSERT_NE(Place(*scene, Box({0.005f, 2, 2}), {0, 0, 0}, false), nullptr);
        PhysicsKit::ShapeDesc shape = Ball(0.1f);
        // The skeleton is attached in both rounds, so the parameter alone decides whether the ball
        // is swept.
        shape.ccdSkeleton = skeleton;
        PhysicsKit::BodyDesc body;
        body.linearVelocity = {200, 0, 0};
        body.flags = PhysicsKit::kBodyDisableGravity;
        // From -9.9 the steps end at -5.9, -1.9 and 2.1. No position overlaps the wall, which with
        // the ball's radius reaches 0.105 to either side of 0, so a test made at step ends alone
        // misses it. After ten unhindered steps the ball is at -9.9 + 40 = 30.1, hence the bound
        // of 30 below.
        PhysicsKit::Actor* ball = Place(*scene, shape, {-9.9f, 0, 0}, true, body);
        ASSERT_NE(ball, nullptr);
        Run(*scene, 10);
        if (on != 0.0f)
            EXPECT_LT(ball->getGlobalPose().position.x, 0.0f);
        else
            EXPECT_GT(ball->getGlobalPose().position.x, 30.0f);
    }
}

TEST_F(PhysicsKitParameterTests, AStepSolvesWithTheLargestIterationCountOfItsBodies)
{
    struct Count
    {
        int asked, kept;
    };
    // Counts are held to the range 1 to 255 when the actor is made: 0 and -5 become 1, 6 stays,
    // 1000 becomes 255. The static floor reports 0.
    const Count counts[] = {{0, 1}, {-5, 1}, {6, 6}, {1000, 255}};
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* floor = Place(*scene, Box({10, 0.5f, 10}), {0, -0.5f, 0}, false);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getSolverIterationCount(), 0);
    for (const Count& c : counts)
    {
        PhysicsKit::BodyDesc body;
        body.solverIterationCount = c.asked;
        // All four balls are placed at the same spot; this scene is not stepped, so their overlap
        // has no effect.
        PhysicsKit::Actor* actor = Place(*scene, Ball(0.5f), {0, 5, 0}, true, body);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->getSolverIterationCount(), c.kept) << c.asked;
    }

    // A stack of three boxes, a heavy one on top, settles differently with
    // one iteration than with forty; the stack with one body asking forty
    // settles as the one where all ask forty.
    auto stack = [&](int bottom, int others) {
        // Builds the same stack in a new scene, so that two runs differ in their iteration counts
        // alone. The first argument goes to the lowest box, the second to the two above it.
        auto s = PhysicsKit::CreateScene({});
        Place(*s, Box({10, 0.5f, 10}), {0, -0.5f, 0}, false);
        std::vector<PhysicsKit::Actor*> boxes;
        for (int i = 0; i < 3; ++i)
        {
            PhysicsKit::BodyDesc body;
            // A load of 50 on boxes of 1 is hard for an iterative solver: a single pass leaves a
            // visible error that more passes reduce, which is what makes the counts tell in the
            // heights.
            body.mass = i == 2 ? 50.0f : 1.0f;
            body.solverIterationCount = i == 0 ? bottom : others;
            boxes.push_back(Place(*s, Box({0.5f, 0.5f, 0.5f}), {0, 0.5f + 1.0f * float(i), 0}, true, body));
        }
        Run(*s, 30);
        std::vector<float> heights;
        for (PhysicsKit::Actor* box : boxes)
            heights.push_back(box != nullptr ? box->getGlobalPose().position.y : 0.0f);
        return heights;
    };
    const std::vector<float> all40 = stack(40, 40);
    // This comes first in meaning: if the count made no difference to the heights, the two
    // equalities after it would prove nothing.
    EXPECT_NE(stack(1, 1), all40);
    // The heights are compared exactly, without a tolerance, so the runs have to repeat float for
    // float. Asking from the bottom and asking from above are both tried, as the position of the
    // demanding body must not matter.
    EXPECT_EQ(stack(40, 1), all40);
    EXPECT_EQ(stack(1, 40), all40);
}
}  // namespace

namespace
{
// A capsule's height set in place on a static actor and on a body, swept
// (running from its origin down its local y axis) or centred.
TEST(PhysicsKitCapsuleHeightTests, ACapsuleTakesANewHeightInPlace)
{
    struct Case
    {
        bool dynamic;
        bool swept;
        float minY, maxY;  // world bounds in y after the height becomes 3 (radius 0.1)
    };
    // A centred capsule of height 3 reaches 3 / 2 + 0.1 = 1.6 both ways. A swept one starts at the
    // origin, so it ends at -3 - 0.1 = -3.1 below and at 0.1 above. Its top is the same at any
    // height, so its growth shows in the lower bound.
    const Case cases[] = {
        {false, false, -1.6f, 1.6f},
        {false, true, -3.1f, 0.1f},
        {true, false, -1.6f, 1.6f},
        {true, true, -3.1f, 0.1f},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ActorDesc desc;
        desc.dynamic = c.dynamic;
        desc.body.flags = PhysicsKit::kBodyDisableGravity;
        PhysicsKit::ShapeDesc shape;
        shape.type = PhysicsKit::kShapeCapsule;
        shape.radius = 0.1f;
        shape.height = 1.0f;
        shape.capsuleFlags = c.swept ? PhysicsKit::kCapsuleSweptShape : 0u;
        desc.shapes.push_back(shape);
        PhysicsKit::Actor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        // The reference is taken before the change and used throughout, so the shape has to remain
        // the same object when it is resized.
        PhysicsKit::Shape& capsule = *actor->getShape(0);
        // No step is run in this test: the bounds, the shape's own ray test and the scene's
        // queries must all follow from this call itself.
        ASSERT_TRUE(capsule.setHeight(3.0f));
        PhysicsKit::Vec3 min, max;
        capsule.getWorldBounds(min, max);
        EXPECT_NEAR(min.y, c.minY, 1e-3f) << c.dynamic << c.swept;
        EXPECT_NEAR(max.y, c.maxY, 1e-3f) << c.dynamic << c.swept;
        EXPECT_NEAR(capsule.getGlobalPose().position.y, 0.0f, 1e-5f) << "the origin stays";
        // A ray down the x = 0.05 line meets the grown capsule at its top.
        PhysicsKit::RaycastHit hit;
        ASSERT_TRUE(capsule.raycast({{0, 10, 0}, {0, -1, 0}}, 100.0f, hit)) << c.dynamic << c.swept;
        EXPECT_NEAR(hit.worldImpact.y, c.maxY, 1e-3f) << c.dynamic << c.swept;
        EXPECT_NE(
            scene->raycastClosestShape({{0, 10, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 100.0f),
            nullptr);
        EXPECT_NEAR(hit.worldImpact.y, c.maxY, 1e-3f) << "the scene's queries see it" << c.dynamic << c.swept;
    }
}

TEST(PhysicsKitCapsuleHeightTests, OnlyAFiniteHeightOfACapsuleIsTaken)
{
    std::vector<std::string> messages;
    PhysicsKit::SetErrorOutput([&](const char* m) { messages.emplace_back(m); });
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ActorDesc desc;
    PhysicsKit::ShapeDesc box;
    // The order of insertion gives the indices used below: the box is shape 0, the capsule shape
    // 1.
    desc.shapes.push_back(box);
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.radius = 0.1f;
    capsule.localPose.position = {5, 0, 0};
    desc.shapes.push_back(capsule);
    PhysicsKit::Actor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_FALSE(actor->getShape(0)->setHeight(2.0f));
    EXPECT_FALSE(actor->getShape(1)->setHeight(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(messages.size(), 2u);
    PhysicsKit::Vec3 min, max;
    actor->getShape(1)->getWorldBounds(min, max);
    // With the radius of 0.1 this is a centred capsule of height 1, the one it was created with:
    // the refused NaN has not replaced it.
    EXPECT_NEAR(max.y, 0.6f, 1e-3f) << "kept";
    // At height 0 the capsule is a ball of radius 0.1 around x = 5, so it tops out at 0.1 and
    // begins at 5 - 0.1 = 4.9.
    EXPECT_TRUE(actor->getShape(1)->setHeight(-4.0f));
    actor->getShape(1)->getWorldBounds(min, max);
    EXPECT_NEAR(max.y, 0.1f, 1e-3f) << "a negative height counts as 0";
    EXPECT_NEAR(min.x, 4.9f, 1e-3f) << "its place on the actor stays";
    // The callback writes to the local list of messages, so it is taken off before that list goes
    // away.
    PhysicsKit::SetErrorOutput(nullptr);
}
}  // namespace

namespace
{
TEST(PhysicsKitShapeSizeTests, BoxesAndSpheresTakeNewSizesInPlaceAndRefuseDamagedOnes)
{
    std::vector<std::string> messages;
    PhysicsKit::SetErrorOutput([&](const char* m) { messages.emplace_back(m); });
    for (const bool dynamic : {false, true})
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ActorDesc desc;
        desc.dynamic = dynamic;
        desc.body.flags = PhysicsKit::kBodyDisableGravity;
        PhysicsKit::ShapeDesc box;
        desc.shapes.push_back(box);
        PhysicsKit::ShapeDesc sphere;
        sphere.type = PhysicsKit::kShapeSphere;
        sphere.localPose.position = {5, 0, 0};
        desc.shapes.push_back(sphere);
        PhysicsKit::Actor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        PhysicsKit::Shape& b = *actor->getShape(0);
        PhysicsKit::Shape& s = *actor->getShape(1);
        // Dimensions are half extents, as in the description, so the box now reaches 2 in y and 3
        // in z. The sphere at x = 5 reaches 5 + 1.5 = 6.5.
        ASSERT_TRUE(b.setDimensions({1, 2, 3}));
        ASSERT_TRUE(s.setRadius(1.5f));
        PhysicsKit::Vec3 min, max;
        b.getWorldBounds(min, max);
        EXPECT_NEAR(max.y, 2.0f, 0.05f) << dynamic;
        EXPECT_NEAR(max.z, 3.0f, 0.05f) << dynamic;
        s.getWorldBounds(min, max);
        EXPECT_NEAR(max.x, 6.5f, 0.05f) << dynamic;
        // The scene's queries see the new sizes.
        PhysicsKit::RaycastHit hit;
        // Rays are held to 1e-3 where the bounds above are allowed 0.05: an impact lies on the
        // surface itself, while bounds may carry a margin.
        ASSERT_NE(
            scene->raycastClosestShape({{0, 10, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 100.0f),
            nullptr);
        EXPECT_NEAR(hit.worldImpact.y, 2.0f, 1e-3f) << dynamic;
        ASSERT_NE(
            scene->raycastClosestShape({{5, 10, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 100.0f),
            nullptr);
        EXPECT_NEAR(hit.worldImpact.y, 1.5f, 1e-3f) << dynamic;

        // The list outlives the round, so it is emptied here to count this round's refusals alone:
        // three sizes that do not belong to the shape's kind and two that are not finite.
        messages.clear();
        EXPECT_FALSE(b.setRadius(1.0f));
        EXPECT_FALSE(s.setDimensions({1, 1, 1}));
        EXPECT_FALSE(b.setDimensions({std::numeric_limits<float>::quiet_NaN(), 1, 1}));
        EXPECT_FALSE(s.setRadius(std::numeric_limits<float>::infinity()));
        EXPECT_FALSE(b.setHeight(1.0f));
        EXPECT_EQ(messages.size(), 5u);
        s.getWorldBounds(min, max);
        EXPECT_NEAR(max.x, 6.5f, 0.05f) << "kept" << dynamic;
    }
    PhysicsKit::SetErrorOutput(nullptr);
}
}  // namespace
