// Stepping the physics kit: trigger enter/stay/leave per pair, contact
// reports and their forces, combine modes, group pair filtering, bodies
// and forces, and replay determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
constexpr float kStepTime = 0.02f;

PhysicsKit::ShapeDesc SimBox(float half, uint32_t flags = 0, uint16_t group = 0)
{
    PhysicsKit::ShapeDesc s;
    s.type = PhysicsKit::kShapeBox;
    s.halfExtents = {half, half, half};
    s.flags = flags;
    s.group = group;
    return s;
}

PhysicsKit::ShapeDesc SimSphere(float radius, uint16_t group = 0)
{
    PhysicsKit::ShapeDesc s;
    s.type = PhysicsKit::kShapeSphere;
    s.radius = radius;
    s.group = group;
    return s;
}

PhysicsKit::Actor* SimStatic(PhysicsKit::Scene& scene, PhysicsKit::ShapeDesc shape, PhysicsKit::Vec3 at)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = at;
    desc.shapes.push_back(std::move(shape));
    return scene.createActor(desc);
}

// A body that floats (no gravity) at a constant velocity.
PhysicsKit::Actor* SimGlider(PhysicsKit::Scene& scene, PhysicsKit::ShapeDesc shape, PhysicsKit::Vec3 at,
                             PhysicsKit::Vec3 velocity)
{
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.globalPose.position = at;
    desc.body.linearVelocity = velocity;
    desc.body.angularDamping = 0.0f;
    desc.body.flags = PhysicsKit::kBodyDisableGravity;
    desc.shapes.push_back(std::move(shape));
    return scene.createActor(desc);
}

struct TriggerLog : PhysicsKit::UserTriggerReport
{
    struct Entry
    {
        int step;
        PhysicsKit::Shape* trigger;
        PhysicsKit::Shape* other;
        uint32_t status;
    };
    std::vector<Entry> entries;
    int step = 0;
    std::function<void(PhysicsKit::Shape&, PhysicsKit::Shape&, uint32_t)> then;
    void onTrigger(PhysicsKit::Shape& trigger, PhysicsKit::Shape& other, uint32_t status) override
    {
        entries.push_back({step, &trigger, &other, status});
        if (then)
            then(trigger, other, status);
    }
};

void SimRun(PhysicsKit::Scene& scene, TriggerLog& log, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        ++log.step;
        scene.simulate(kStepTime);
        scene.fetchResults();
    }
}

// A sphere of radius 0.5 glides at 10 along x from x = -3 through a trigger
// box of half size 1 at the origin: 0.2 a step, overlapping while
// |x| < 1.5. Contacts of a step are found from the poses before its
// integration, so the overlap that begins at step 8 (x = -1.4) is reported
// at step 9, and the one that ends at step 23 (x = 1.6) at step 24.
struct GliderThroughTrigger
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    TriggerLog log;
    PhysicsKit::Actor* trigger = nullptr;
    PhysicsKit::Actor* glider = nullptr;

    explicit GliderThroughTrigger(uint32_t triggerFlags = PhysicsKit::kTriggerEnable)
    {
        trigger = SimStatic(*scene, SimBox(1.0f, triggerFlags), {0, 0, 0});
        glider = SimGlider(*scene, SimSphere(0.5f), {-3, 0, 0}, {10, 0, 0});
        scene->setUserTriggerReport(&log);
    }
};
}  // namespace

TEST(PhysicsKitSimulationTests, TriggerReportsEnterStayLeaveOncePerPair)
{
    GliderThroughTrigger world;
    ASSERT_NE(world.trigger, nullptr);
    ASSERT_NE(world.glider, nullptr);
    SimRun(*world.scene, world.log, 30);

    ASSERT_FALSE(world.log.entries.empty());
    const auto& first = world.log.entries.front();
    EXPECT_EQ(first.status, PhysicsKit::kTriggerOnEnter);
    EXPECT_EQ(first.step, 9);
    EXPECT_EQ(first.trigger, world.trigger->getShape(0));
    EXPECT_EQ(first.other, world.glider->getShape(0));
    const auto& last = world.log.entries.back();
    EXPECT_EQ(last.status, PhysicsKit::kTriggerOnLeave);
    EXPECT_EQ(last.step, 24);
    int enters = 0, stays = 0, leaves = 0;
    for (size_t i = 0; i < world.log.entries.size(); ++i)
    {
        const auto& e = world.log.entries[i];
        enters += e.status == PhysicsKit::kTriggerOnEnter;
        leaves += e.status == PhysicsKit::kTriggerOnLeave;
        if (e.status == PhysicsKit::kTriggerOnStay)
        {
            ++stays;
            // One stay a step, every step between enter and leave.
            EXPECT_EQ(e.step, static_cast<int>(9 + i));
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(stays, 24 - 9 - 1);
    // The trigger pushed nothing: the glider kept its speed.
    EXPECT_NEAR(world.glider->getLinearVelocity().x, 10.0f, 1e-4f);
    // Fetching again delivers nothing twice.
    const size_t count = world.log.entries.size();
    world.scene->fetchResults();
    EXPECT_EQ(world.log.entries.size(), count);
}

TEST(PhysicsKitSimulationTests, TriggerFlagsChooseTheReportedEvents)
{
    GliderThroughTrigger world(PhysicsKit::kTriggerOnEnter | PhysicsKit::kTriggerOnLeave);
    SimRun(*world.scene, world.log, 30);
    ASSERT_EQ(world.log.entries.size(), 2u);
    EXPECT_EQ(world.log.entries[0].status, PhysicsKit::kTriggerOnEnter);
    EXPECT_EQ(world.log.entries[1].status, PhysicsKit::kTriggerOnLeave);
}

TEST(PhysicsKitSimulationTests, GroupCollisionFlagsKeepPairsApart)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    SimStatic(*scene, SimBox(1.0f, PhysicsKit::kTriggerEnable, 3), {0, 0, 0});
    PhysicsKit::Actor* glider = SimGlider(*scene, SimSphere(0.5f, 5), {-3, 0, 0}, {10, 0, 0});
    ASSERT_NE(glider, nullptr);
    scene->setGroupCollisionFlag(5, 3, false);
    EXPECT_FALSE(scene->getGroupCollisionFlag(3, 5));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 4));
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    SimRun(*scene, log, 30);
    EXPECT_TRUE(log.entries.empty());
}

TEST(PhysicsKitSimulationTests, ContactReportsCarryTheSupportForce)
{
    // A box of mass 2 resting on the ground: once settled the normal force
    // it reports equals its weight, 2 * 9.81, pointing up from the ground.
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc ground;
    ground.group = 1;
    ground.shapes.push_back(SimBox(5.0f));
    ground.globalPose.position = {0, -5, 0};
    PhysicsKit::Actor* floor = scene->createActor(ground);
    PhysicsKit::ActorDesc crate;
    crate.dynamic = true;
    crate.group = 2;
    crate.body.mass = 2.0f;
    crate.globalPose.position = {0, 0.5f, 0};
    crate.shapes.push_back(SimBox(0.5f));
    PhysicsKit::Actor* box = scene->createActor(crate);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(box, nullptr);
    scene->setActorGroupPairFlags(1, 2, PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnTouch |
                                            PhysicsKit::kNotifyOnEndTouch);
    EXPECT_EQ(scene->getActorGroupPairFlags(2, 1), 14u);

    struct ContactLog : PhysicsKit::UserContactReport
    {
        std::vector<uint32_t> events;
        PhysicsKit::ContactPair last;
        void onContactNotify(PhysicsKit::ContactPair& pair, uint32_t e) override
        {
            events.push_back(e);
            last = pair;
        }
    } log;
    scene->setUserContactReport(&log);
    for (int i = 0; i < 100; ++i)
    {
        scene->simulate(kStepTime);
        scene->fetchResults();
    }
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnTouch);
    EXPECT_EQ(log.events.back(), PhysicsKit::kNotifyOnTouch);
    // The pair's first actor is the one created first (the floor); the
    // forces are those on it: the box presses it down with its weight.
    const float weight = 2.0f * 9.81f;
    EXPECT_EQ(log.last.actors[0], floor);
    EXPECT_EQ(log.last.actors[1], box);
    EXPECT_NEAR(log.last.sumNormalForce.y, -weight, weight * 0.02f);
    EXPECT_NEAR(log.last.sumNormalForce.x, 0.0f, 0.05f);
    EXPECT_NEAR(box->getGlobalPose().position.y, 0.5f, 0.05f);

    // Lifting the box away ends the touch once.
    box->setGlobalPose(PhysicsKit::Pose{{0, 10, 0}, {}});
    box->setLinearVelocity({0, 0, 0});
    log.events.clear();
    for (int i = 0; i < 3; ++i)
    {
        scene->simulate(kStepTime);
        scene->fetchResults();
    }
    // A step finds contacts from the poses it starts with: the first one
    // after the move ends the touch, once.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events.back(), PhysicsKit::kNotifyOnEndTouch);

    // Groups without pair flags report nothing.
    scene->setActorGroupPairFlags(1, 2, 0);
    box->setGlobalPose(PhysicsKit::Pose{{0, 0.5f, 0}, {}});
    log.events.clear();
    for (int i = 0; i < 5; ++i)
    {
        scene->simulate(kStepTime);
        scene->fetchResults();
    }
    EXPECT_TRUE(log.events.empty());
}

TEST(PhysicsKitSimulationTests, ContactReportsCarryTheTouchingPointsInThePairsOrder)
{
    // A unit box resting on the ground: its bottom face touches at y = 0
    // within half a metre of the axis, and the normal points from the box
    // (actor 1) towards the ground (actor 0).
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc ground;
    ground.group = 1;
    ground.shapes.push_back(SimBox(5.0f));
    ground.globalPose.position = {0, -5, 0};
    PhysicsKit::Actor* floor = scene->createActor(ground);
    PhysicsKit::ActorDesc crate;
    crate.dynamic = true;
    crate.group = 2;
    crate.globalPose.position = {0, 0.5f, 0};
    crate.shapes.push_back(SimBox(0.5f));
    PhysicsKit::Actor* box = scene->createActor(crate);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(box, nullptr);
    scene->setActorGroupPairFlags(1, 2, PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnTouch |
                                            PhysicsKit::kNotifyOnEndTouch);
    struct PointLog : PhysicsKit::UserContactReport
    {
        std::vector<PhysicsKit::ContactPair> pairs;
        std::vector<uint32_t> events;
        void onContactNotify(PhysicsKit::ContactPair& pair, uint32_t e) override
        {
            pairs.push_back(pair);
            events.push_back(e);
        }
    } log;
    scene->setUserContactReport(&log);
    for (int i = 0; i < 30; ++i)
    {
        scene->simulate(kStepTime);
        scene->fetchResults();
    }
    ASSERT_FALSE(log.pairs.empty());
    const PhysicsKit::ContactPair& last = log.pairs.back();
    ASSERT_FALSE(last.points.empty());
    for (const PhysicsKit::ContactPointReport& point : last.points)
    {
        EXPECT_EQ(point.shapes[0], floor->getShape(0));
        EXPECT_EQ(point.shapes[1], box->getShape(0));
        EXPECT_NEAR(point.point.y, 0.0f, 0.05f);
        EXPECT_LE(std::fabs(point.point.x), 0.55f);
        EXPECT_LE(std::fabs(point.point.z), 0.55f);
        EXPECT_NEAR(point.normal.y, -1.0f, 1e-3f);
    }

    // The pair that stops touching reports no points.
    box->setGlobalPose(PhysicsKit::Pose{{0, 10, 0}, {}});
    box->setLinearVelocity({0, 0, 0});
    log.pairs.clear();
    log.events.clear();
    scene->simulate(kStepTime);
    scene->fetchResults();
    ASSERT_EQ(log.pairs.size(), 1u);
    EXPECT_EQ(log.events.back(), PhysicsKit::kNotifyOnEndTouch);
    EXPECT_TRUE(log.pairs.back().points.empty());
}

TEST(PhysicsKitSimulationTests, CombineModesAsATable)
{
    struct CombineCase
    {
        float a;
        int modeA;
        float b;
        int modeB;
        float expected;
    };
    const CombineCase cases[] = {
        {0.2f, PhysicsKit::kCombineAverage, 0.6f, PhysicsKit::kCombineAverage, 0.4f},
        {0.2f, PhysicsKit::kCombineMin, 0.6f, PhysicsKit::kCombineAverage, 0.2f},
        {0.2f, PhysicsKit::kCombineAverage, 0.6f, PhysicsKit::kCombineMultiply, 0.12f},
        {0.2f, PhysicsKit::kCombineMax, 0.6f, PhysicsKit::kCombineMin, 0.6f},
        {0.2f, PhysicsKit::kCombineMultiply, 0.6f, PhysicsKit::kCombineMax, 0.6f},
        {0.2f, PhysicsKit::kCombineMin, 0.6f, PhysicsKit::kCombineMultiply, 0.12f},
        // An unknown mode from data counts as average.
        {0.2f, 7, 0.6f, PhysicsKit::kCombineAverage, 0.4f},
        {0.2f, -3, 0.6f, PhysicsKit::kCombineMin, 0.2f},
    };
    for (const CombineCase& c : cases)
    {
        SCOPED_TRACE(c.modeA * 10 + c.modeB);
        EXPECT_NEAR(PhysicsKit::CombineMaterialValues(c.a, c.modeA, c.b, c.modeB), c.expected, 1e-6f);
        EXPECT_NEAR(PhysicsKit::CombineMaterialValues(c.b, c.modeB, c.a, c.modeA), c.expected, 1e-6f);
    }
}

namespace
{
// A ball of radius 0.5 and the material, dropped from 2 m onto a floor.
PhysicsKit::Actor* DropABallOnAFloor(PhysicsKit::Scene& scene, int material)
{
    SimStatic(scene, SimBox(5.0f), {0, -5, 0});
    PhysicsKit::ActorDesc ball;
    ball.dynamic = true;
    ball.globalPose.position = {0, 2, 0};
    ball.shapes.push_back(SimSphere(0.5f));
    ball.shapes[0].materialIndex = material;
    return scene.createActor(ball);
}

// The highest the actor rises over 150 steps once it has come down to the
// floor; -1 when it never comes down.
float HighestAfterLanding(PhysicsKit::Scene& scene, const PhysicsKit::Actor& actor)
{
    float highest = -1.0f;
    bool fell = false;
    for (int i = 0; i < 150; ++i)
    {
        scene.simulate(kStepTime);
        scene.fetchResults();
        const float y = actor.getGlobalPose().position.y;
        fell = fell || y < 0.6f;
        if (fell)
            highest = std::max(highest, y);
    }
    return highest;
}
}  // namespace

TEST(PhysicsKitSimulationTests, RestitutionCombinesInTheSimulation)
{
    // A ball dropped on a floor bounces back up when the combined
    // restitution is 1 (max of 1 and 0) and stays down when it is 0 (min).
    auto bounceHeight = [](int combine, bool laterScene = false) {
        auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
        PhysicsKit::MaterialDesc bouncy;
        bouncy.restitution = 1.0f;
        bouncy.restitutionCombine = combine;
        const int material = scene->createMaterial(bouncy);
        EXPECT_EQ(material, 1);
        PhysicsKit::Actor* actor = DropABallOnAFloor(*scene, material);
        // A scene made later, with materials of its own, while this one runs.
        std::unique_ptr<PhysicsKit::Scene> later = laterScene ? PhysicsKit::CreateScene(PhysicsKit::SceneDesc{}) : nullptr;
        return HighestAfterLanding(*scene, *actor);
    };
    EXPECT_GT(bounceHeight(PhysicsKit::kCombineMax), 1.5f);
    EXPECT_LT(bounceHeight(PhysicsKit::kCombineMin), 0.7f);
    // Each scene's contacts take their materials from their own scene.
    EXPECT_GT(bounceHeight(PhysicsKit::kCombineMax, true), 1.5f);
}

TEST(PhysicsKitSimulationTests, MaterialsClampAndReuseIndices)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::MaterialDesc desc;
    desc.restitution = 1.5f;
    desc.dynamicFriction = -0.2f;
    const int a = scene->createMaterial(desc);
    PhysicsKit::MaterialDesc stored;
    ASSERT_TRUE(scene->saveToDesc(a, stored));
    EXPECT_EQ(stored.restitution, 1.0f);
    EXPECT_EQ(stored.dynamicFriction, 0.0f);
    const int b = scene->createMaterial(PhysicsKit::MaterialDesc{});
    EXPECT_NE(a, b);
    scene->releaseMaterial(a);
    EXPECT_FALSE(scene->saveToDesc(a, stored));
    EXPECT_EQ(scene->createMaterial(PhysicsKit::MaterialDesc{}), a);
    // The default stays.
    scene->releaseMaterial(0);
    EXPECT_TRUE(scene->saveToDesc(0, stored));
    EXPECT_FALSE(scene->loadFromDesc(99, desc));
}

// A shape whose material is released takes the scene's default, and keeps
// it when a later material is given the released index.
TEST(PhysicsKitSimulationTests, AShapeOfAReleasedMaterialTakesTheDefaultNotTheNextMaterialAtItsIndex)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    const int released = scene->createMaterial(PhysicsKit::MaterialDesc{});
    PhysicsKit::Actor* actor = DropABallOnAFloor(*scene, released);
    ASSERT_NE(actor, nullptr);
    scene->releaseMaterial(released);
    EXPECT_EQ(actor->getShape(0)->getMaterial(), 0);

    PhysicsKit::MaterialDesc bouncy;
    bouncy.restitution = 1.0f;
    bouncy.restitutionCombine = PhysicsKit::kCombineMax;
    ASSERT_EQ(scene->createMaterial(bouncy), released);
    EXPECT_EQ(actor->getShape(0)->getMaterial(), 0);
    const float highest = HighestAfterLanding(*scene, *actor);
    // Landed (not -1), and did not bounce.
    EXPECT_GT(highest, 0.0f);
    EXPECT_LT(highest, 0.7f);
}

TEST(PhysicsKitSimulationTests, BodiesFallAndTakeForces)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.body.angularDamping = 0.0f;
    desc.shapes.push_back(SimSphere(0.5f));
    PhysicsKit::Actor* body = scene->createActor(desc);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_EQ(body->getMass(), 1.0f);
    for (int i = 0; i < 50; ++i)
        scene->simulate(kStepTime);
    // One second of free fall: v = g t.
    EXPECT_NEAR(body->getLinearVelocity().y, -9.81f, 1e-3f);

    // An impulse of 4 on a mass of 2 adds 2 to the velocity; a velocity
    // change adds itself whatever the mass.
    ASSERT_TRUE(body->setMass(2.0f));
    body->setBodyFlags(PhysicsKit::kBodyDisableGravity);
    body->setLinearVelocity({0, 0, 0});
    body->addForce({4, 0, 0}, PhysicsKit::kImpulse);
    EXPECT_NEAR(body->getLinearVelocity().x, 2.0f, 1e-5f);
    body->addForce({0, 0, 3}, PhysicsKit::kVelocityChange);
    EXPECT_NEAR(body->getLinearVelocity().z, 3.0f, 1e-5f);
    // A force of 10 on mass 2 for one step of 0.02 adds 0.1; an
    // acceleration of 10 adds 0.2.
    body->setLinearVelocity({0, 0, 0});
    body->addForce({10, 0, 0}, PhysicsKit::kForce);
    body->addForce({0, 10, 0}, PhysicsKit::kAcceleration);
    scene->simulate(kStepTime);
    EXPECT_NEAR(body->getLinearVelocity().x, 0.1f, 1e-4f);
    EXPECT_NEAR(body->getLinearVelocity().y, 0.2f, 1e-4f);

    // Kinematic bodies take no forces and do not fall.
    body->setBodyFlags(PhysicsKit::kBodyKinematic);
    body->setLinearVelocity({0, 0, 0});
    EXPECT_FALSE(body->addForce({1, 0, 0}, PhysicsKit::kImpulse));
    const float y = body->getGlobalPose().position.y;
    scene->simulate(kStepTime);
    EXPECT_EQ(body->getGlobalPose().position.y, y);

    // Static actors answer the body operations with nothing.
    PhysicsKit::Actor* wall = SimStatic(*scene, SimBox(1), {10, 0, 0});
    EXPECT_FALSE(wall->isDynamic());
    EXPECT_EQ(wall->getMass(), 0.0f);
    EXPECT_FALSE(wall->addForce({1, 0, 0}, PhysicsKit::kForce));
}

namespace
{
// A pile of boxes and spheres dropped on a floor: the poses after some
// steps, as bytes.
std::vector<float> SimReplayPoses()
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    SimStatic(*scene, SimBox(10.0f), {0, -10, 0});
    std::vector<PhysicsKit::Actor*> bodies;
    for (int i = 0; i < 12; ++i)
    {
        PhysicsKit::ActorDesc desc;
        desc.dynamic = true;
        desc.globalPose.position = {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.1f * i};
        desc.globalPose.rotation = {0.1f, 0.2f * static_cast<float>(i % 2), 0.0f, 1.0f};
        desc.shapes.push_back(i % 2 ? SimSphere(0.5f) : SimBox(0.5f));
        bodies.push_back(scene->createActor(desc));
    }
    for (int i = 0; i < 120; ++i)
    {
        scene->simulate(kStepTime);
        scene->fetchResults();
    }
    std::vector<float> poses;
    for (PhysicsKit::Actor* a : bodies)
    {
        const PhysicsKit::Pose p = a->getGlobalPose();
        poses.insert(poses.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y,
                                   p.rotation.z, p.rotation.w});
    }
    return poses;
}
}  // namespace

TEST(PhysicsKitSimulationTests, SameSceneSteppedTwiceGivesIdenticalPoses)
{
    const std::vector<float> first = SimReplayPoses();
    const std::vector<float> second = SimReplayPoses();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The pile moved: the replay compares a real simulation.
    EXPECT_LT(first[1], 1.0f + 1e-3f);
}

TEST(PhysicsKitSimulationTests, FrictionDisablingMaterialLetsABoxSlide)
{
    // A box pushed along the floor at 4 keeps its speed on a material with
    // friction switched off and stops on the default one.
    auto slideSpeed = [](uint32_t flags) {
        auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
        PhysicsKit::MaterialDesc desc;
        desc.dynamicFriction = 1.0f;
        desc.staticFriction = 1.0f;
        desc.flags = flags;
        const int material = scene->createMaterial(desc);
        PhysicsKit::ShapeDesc floor = SimBox(50.0f);
        floor.materialIndex = material;
        SimStatic(*scene, floor, {0, -50, 0});
        PhysicsKit::ActorDesc crate;
        crate.dynamic = true;
        crate.globalPose.position = {0, 0.5f, 0};
        crate.body.linearVelocity = {4, 0, 0};
        crate.body.angularDamping = 0.0f;
        crate.shapes.push_back(SimBox(0.5f));
        PhysicsKit::Actor* box = scene->createActor(crate);
        for (int i = 0; i < 50; ++i)
            scene->simulate(kStepTime);
        return box->getLinearVelocity().x;
    };
    EXPECT_NEAR(slideSpeed(PhysicsKit::kMaterialDisableFriction), 4.0f, 0.05f);
    EXPECT_LT(slideSpeed(0), 0.5f);
}

TEST(PhysicsKitSimulationTests, AStepOfNoTimeMovesNothingAndReportsNewPairs)
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    PhysicsKit::Actor* trigger = SimStatic(*scene, SimBox(1.0f, PhysicsKit::kTriggerEnable), {0, 0, 0});
    PhysicsKit::Actor* glider = SimGlider(*scene, SimSphere(0.25f), {0.5f, 0, 0}, {3, 0, 0});
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(glider, nullptr);
    scene->simulate(0.0f);
    scene->fetchResults();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].status, PhysicsKit::kTriggerOnEnter);
    EXPECT_EQ(glider->getGlobalPose().position.x, 0.5f);
    scene->simulate(0.0f);
    scene->fetchResults();
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].status, PhysicsKit::kTriggerOnStay);
}
