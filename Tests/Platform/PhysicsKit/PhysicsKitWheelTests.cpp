// Wheels of the physics kit against hand-worked cases: a body on four
// sprung wheels settles where the springs carry its weight, a sideways
// slide is gripped away while the rolling speed is kept, the tire
// function's shape, and refused wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
constexpr float kWheelStep = 0.02f;

PhysicsKit::ShapeDesc KitWheel(PhysicsKit::Vec3 at, float spring, float damper)
{
    PhysicsKit::ShapeDesc wheel;
    wheel.type = PhysicsKit::kShapeWheel;
    wheel.radius = 0.25f;
    wheel.localPose.position = at;
    wheel.wheel.suspensionTravel = 0.5f;
    wheel.wheel.suspension = {spring, damper, 0.0f};
    wheel.wheel.lateral = {1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    wheel.wheel.longitudinal = wheel.wheel.lateral;
    return wheel;
}

// A 4 kg box (its bottom 0.25 below its centre) on four wheels whose tops
// sit 0.5 below its centre.
PhysicsKit::Actor* KitCar(PhysicsKit::Scene& scene, PhysicsKit::Vec3 at, PhysicsKit::Vec3 velocity)
{
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.globalPose.position = at;
    desc.body.mass = 4.0f;
    desc.body.linearVelocity = velocity;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {1.0f, 0.25f, 2.0f};
    desc.shapes.push_back(box);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
            desc.shapes.push_back(KitWheel({x, -0.5f, z}, 100.0f, 20.0f));
    return scene.createActor(desc);
}

void WheelSteps(PhysicsKit::Scene& scene, int count)
{
    for (int i = 0; i < count; ++i)
    {
        scene.simulate(kWheelStep);
        scene.fetchResults();
    }
}
}  // namespace

TEST(PhysicsKitWheelTests, SprungBodySettlesWhereTheSpringsCarryItsWeight)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ActorDesc ground;
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {50, 0.5f, 50};
    ground.globalPose.position = {0, -0.5f, 0};
    ground.shapes.push_back(floor);
    ASSERT_NE(scene->createActor(ground), nullptr);
    PhysicsKit::Actor* car = KitCar(*scene, {0, 1.2f, 0}, {0, 0, 0});
    ASSERT_NE(car, nullptr);
    WheelSteps(*scene, 200);
    // Each spring carries m g / 4 = 9.81 N: 0.0981 of compression; the ray
    // from a wheel's top meets the ground 0.75 − 0.0981 below it.
    const float expected = 0.5f + 0.75f - 4.0f * 9.81f / (4.0f * 100.0f);
    EXPECT_NEAR(car->getGlobalPose().position.y, expected, 0.005f);
    EXPECT_NEAR(car->getLinearVelocity().y, 0.0f, 0.01f);
}

TEST(PhysicsKitWheelTests, SidewaysSlideIsGrippedAwayAndRollingIsKept)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ActorDesc ground;
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {500, 0.5f, 500};
    ground.globalPose.position = {0, -0.5f, 0};
    ground.shapes.push_back(floor);
    ASSERT_NE(scene->createActor(ground), nullptr);
    // Rolling at 5 along z (the wheels' rolling direction), sliding at 2
    // along x (across them).
    PhysicsKit::Actor* car = KitCar(*scene, {0, 1.152f, 0}, {2, 0, 5});
    ASSERT_NE(car, nullptr);
    WheelSteps(*scene, 5);
    const float early = car->getLinearVelocity().x;
    EXPECT_LT(early, 1.5f);
    EXPECT_GT(early, 0.0f) << "grip takes the slide away, it does not throw it back";
    WheelSteps(*scene, 45);
    EXPECT_NEAR(car->getLinearVelocity().x, 0.0f, 0.05f);
    EXPECT_NEAR(car->getLinearVelocity().z, 5.0f, 0.05f);
    const PhysicsKit::Quat q = car->getGlobalPose().rotation;
    EXPECT_NEAR(q.w * q.w, 1.0f, 1e-3f) << "it stays upright and does not turn";
}

TEST(PhysicsKitWheelTests, WheelsNeitherCollideNorStopRays)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* car = KitCar(*scene, {0, 5, 0}, {0, 0, 0});
    ASSERT_NE(car, nullptr);
    PhysicsKit::RaycastHit hit;
    // Straight through where a wheel is, below the box.
    EXPECT_EQ(scene->raycastClosestShape({{1, 4.5f, -5}, {0, 0, 1}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 10.0f),
              nullptr);
    // Without ground it falls freely: the wheels find nothing to stand on.
    WheelSteps(*scene, 25);
    EXPECT_NEAR(car->getGlobalPose().position.y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);
}

TEST(PhysicsKitWheelTests, TireFunctionShape)
{
    const PhysicsKit::TireFunctionDesc f{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    ASSERT_TRUE(f.IsValid());
    struct Case
    {
        float slip, value;
    };
    const Case cases[] = {{0.0f, 0.0f},     {0.5f, 15000.0f}, {1.0f, 20000.0f}, {-1.0f, 20000.0f},
                          {1.5f, 15000.0f}, {2.0f, 10000.0f}, {9.0f, 10000.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(f.Evaluate(c.slip), c.value, 1e-2f) << c.slip;
    PhysicsKit::TireFunctionDesc stiff = f;
    stiff.stiffnessFactor = 2.0f;
    EXPECT_NEAR(stiff.Evaluate(1.0f), 40000.0f, 1e-2f);
    // The kit's own defaults are usable.
    EXPECT_TRUE(PhysicsKit::TireFunctionDesc{}.IsValid());
    const PhysicsKit::TireFunctionDesc bad[] = {{0.0f, 1, 2, 1, 1},  {2.0f, 1, 1, 1, 1},   {1, 0.0f, 2, 1, 1},
                                                {1, 1, 2, -1.0f, 1}, {1, 1, 2, 1, -0.5f}, {NAN, 1, 2, 1, 1}};
    for (const PhysicsKit::TireFunctionDesc& b : bad)
        EXPECT_FALSE(b.IsValid());
}

TEST(PhysicsKitWheelTests, RefusedWheels)
{
    auto scene = PhysicsKit::CreateScene({});
    std::vector<std::string> messages;
    PhysicsKit::SetErrorOutput([&](const char* m) { messages.push_back(m); });
    // On a static actor.
    PhysicsKit::ActorDesc fixed;
    fixed.shapes.push_back(KitWheel({0, 0, 0}, 1, 0));
    EXPECT_EQ(scene->createActor(fixed), nullptr);
    // A negative damper, a broken curve.
    PhysicsKit::ActorDesc body;
    body.dynamic = true;
    body.shapes.push_back(KitWheel({0, 0, 0}, 1, -1));
    EXPECT_EQ(scene->createActor(body), nullptr);
    body.shapes[0] = KitWheel({0, 0, 0}, 1, 0);
    body.shapes[0].wheel.lateral.asymptoteSlip = 0.5f;
    EXPECT_EQ(scene->createActor(body), nullptr);
    EXPECT_EQ(messages.size(), 3u);
    PhysicsKit::SetErrorOutput(nullptr);
    EXPECT_EQ(scene->getNbActors(), 0);
}
