// Joints of the physics kit against hand-worked cases: a fixed joint holding
// a body against gravity, a hinge's limits and motor, a spring's rest
// length, break limits reported once, and joints whose actors go away.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
constexpr float kJointStep = 0.02f;
constexpr float kJointPi = 3.14159265f;

PhysicsKit::Actor* JointBody(PhysicsKit::Scene& scene, PhysicsKit::Vec3 at, float mass = 1.0f, uint32_t flags = 0)
{
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.globalPose.position = at;
    desc.body.mass = mass;
    desc.body.flags = flags;
    desc.body.angularDamping = 0.0f;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {0.25f, 0.25f, 0.25f};
    desc.shapes.push_back(box);
    return scene.createActor(desc);
}

void JointSteps(PhysicsKit::Scene& scene, int count)
{
    for (int i = 0; i < count; ++i)
    {
        scene.simulate(kJointStep);
        scene.fetchResults();
    }
}

struct BreakLog : PhysicsKit::UserNotify
{
    struct Entry
    {
        float force;
        PhysicsKit::Joint* joint;
    };
    std::vector<Entry> entries;
    bool release = true;
    PhysicsKit::Scene* scene = nullptr;
    PhysicsKit::Actor* releaseActor = nullptr;
    bool onJointBreak(float force, PhysicsKit::Joint& joint) override
    {
        entries.push_back({force, &joint});
        if (releaseActor != nullptr && scene != nullptr)
        {
            scene->releaseActor(*releaseActor);
            releaseActor = nullptr;
        }
        return release;
    }
};

struct KitErrors
{
    KitErrors()
    {
        PhysicsKit::SetErrorOutput([this](const char* message) { messages.push_back(message); });
    }
    ~KitErrors() { PhysicsKit::SetErrorOutput(nullptr); }
    std::vector<std::string> messages;
};
}  // namespace

TEST(PhysicsKitJointTests, KindDefaults)
{
    const PhysicsKit::JointDesc revolute = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
    EXPECT_EQ(revolute.projectionDistance, 1.0f);
    EXPECT_EQ(revolute.motor.velTarget, FLT_MAX);
    EXPECT_EQ(revolute.limitLow.hardness, 1.0f);
    const PhysicsKit::JointDesc d6 = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    EXPECT_EQ(d6.projectionDistance, 0.1f);
    EXPECT_EQ(d6.xMotion, PhysicsKit::kMotionFree);
    EXPECT_EQ(d6.twistDrive.forceLimit, FLT_MAX);
    EXPECT_EQ(d6.jointFlags, PhysicsKit::kJointVisualization);
}

TEST(PhysicsKitJointTests, LockedJointHoldsABodyToTheWorldAgainstGravity)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* body = JointBody(*scene, {0, 5, 0});
    PhysicsKit::Actor* free = JointBody(*scene, {3, 5, 0});
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = PhysicsKit::kMotionLocked;
    desc.actors[0] = body;
    // The world frame sits where the body is.
    desc.localAnchor[1] = {0, 5, 0};
    PhysicsKit::Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(scene->getNbJoints(), 1);
    EXPECT_EQ(joint->getState(), PhysicsKit::kJointSimulating);
    JointSteps(*scene, 50);
    EXPECT_NEAR(body->getGlobalPose().position.y, 5.0f, 0.01f);
    // The unjointed body fell g/2 in the same second.
    EXPECT_NEAR(free->getGlobalPose().position.y, 5.0f - 0.5f * 9.81f, 0.15f);
}

TEST(PhysicsKitJointTests, LockedJointKeepsTwoBodiesTogether)
{
    auto scene = PhysicsKit::CreateScene({});
    scene->setGravity({0, 0, 0});
    PhysicsKit::Actor* a = JointBody(*scene, {0, 0, 0});
    PhysicsKit::Actor* b = JointBody(*scene, {1, 0, 0});
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = PhysicsKit::kMotionLocked;
    desc.actors[0] = a;
    desc.actors[1] = b;
    desc.localAnchor[0] = {0.5f, 0, 0};
    desc.localAnchor[1] = {-0.5f, 0, 0};
    ASSERT_NE(scene->createJoint(desc), nullptr);
    a->setLinearVelocity({0, 2, 0});
    JointSteps(*scene, 25);
    const PhysicsKit::Vec3 pa = a->getGlobalPose().position;
    const PhysicsKit::Vec3 pb = b->getGlobalPose().position;
    const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f, 0.01f);
    // The push of one moved both: momentum 2 over mass 2 carries their
    // centre 0.5 in half a second (the pair turns about it as well).
    EXPECT_NEAR((pa.y + pb.y) / 2.0f, 0.5f, 0.01f);
    EXPECT_GT(pb.y, 0.05f);
}

TEST(PhysicsKitJointTests, HingeLimitsHoldEitherWayAndTheAngleFollowsTheBody)
{
    struct Case
    {
        float torque;  // about the hinge axis (z)
        float low, high;
        float expected;  // degrees where the limit stops it
    };
    const Case cases[] = {{2.0f, -10.0f, 30.0f, 30.0f}, {-2.0f, -10.0f, 30.0f, -10.0f}, {2.0f, -45.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        scene->setGravity({0, 0, 0});
        PhysicsKit::Actor* body = JointBody(*scene, {0, 0, 0});
        PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
        desc.actors[0] = body;
        desc.localAxis[0] = desc.localAxis[1] = {0, 0, 1};
        desc.flags = PhysicsKit::kRevoluteLimitEnabled;
        desc.limitLow.value = c.low * kJointPi / 180.0f;
        desc.limitHigh.value = c.high * kJointPi / 180.0f;
        PhysicsKit::Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        for (int i = 0; i < 100; ++i)
        {
            body->addTorque({0, 0, c.torque}, PhysicsKit::kForce);
            JointSteps(*scene, 1);
        }
        const float angle = joint->getAngle() * 180.0f / kJointPi;
        EXPECT_NEAR(angle, c.expected, 2.0f) << c.torque << " " << c.low << ".." << c.high;
        // The body's own rotation about z says the same.
        const PhysicsKit::Quat q = body->getGlobalPose().rotation;
        const float own = 2.0f * std::atan2(q.z, q.w) * 180.0f / kJointPi;
        EXPECT_NEAR(own, angle, 0.5f);
        // Still on its anchor.
        EXPECT_NEAR(body->getGlobalPose().position.x, 0.0f, 0.01f);
    }
}

TEST(PhysicsKitJointTests, HingeMotorTurnsAtItsTargetAndSpringPullsToTarget)
{
    auto scene = PhysicsKit::CreateScene({});
    scene->setGravity({0, 0, 0});
    PhysicsKit::Actor* motorised = JointBody(*scene, {0, 0, 0});
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
    desc.actors[0] = motorised;
    desc.flags = PhysicsKit::kRevoluteMotorEnabled;
    desc.motor.velTarget = kJointPi;  // half a turn a second
    desc.motor.maxForce = 100.0f;
    ASSERT_NE(scene->createJoint(desc), nullptr);

    PhysicsKit::Actor* sprung = JointBody(*scene, {5, 0, 0});
    PhysicsKit::JointDesc spring = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
    spring.actors[0] = sprung;
    spring.localAnchor[1] = {5, 0, 0};
    spring.flags = PhysicsKit::kRevoluteSpringEnabled;
    spring.spring = {10.0f, 2.0f, 0.5f};
    PhysicsKit::Joint* springJoint = scene->createJoint(spring);
    ASSERT_NE(springJoint, nullptr);

    JointSteps(*scene, 50);
    EXPECT_NEAR(motorised->getAngularVelocity().z, kJointPi, 0.05f);
    JointSteps(*scene, 400);
    EXPECT_NEAR(springJoint->getAngle(), 0.5f, 0.02f);
}

TEST(PhysicsKitJointTests, SpringHangsAtItsRestLengthPlusTheStretchOfTheWeight)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* body = JointBody(*scene, {0, -1, 0}, 2.0f);
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointDistance);
    desc.actors[0] = body;
    desc.localAnchor[1] = {0, 0, 0};
    desc.maxDistance = 1.0f;
    desc.minDistance = 0.0f;
    desc.spring.spring = 200.0f;
    desc.spring.damper = 40.0f;
    desc.flags = PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    JointSteps(*scene, 300);
    // 1 + m g / k = 1 + 2 · 9.81 / 200.
    EXPECT_NEAR(body->getGlobalPose().position.y, -(1.0f + 2.0f * 9.81f / 200.0f), 0.005f);

    // Within the range it exerts nothing: the body falls freely.
    auto slack = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* loose = JointBody(*slack, {0, -1, 0});
    desc.actors[0] = loose;
    desc.maxDistance = 10.0f;
    ASSERT_NE(slack->createJoint(desc), nullptr);
    JointSteps(*slack, 25);
    EXPECT_NEAR(loose->getGlobalPose().position.y, -1.0f - 0.5f * 9.81f * 0.25f, 0.05f);
}

TEST(PhysicsKitJointTests, BreakForceBreaksOnceAndTheReceiverDecidesTheRelease)
{
    for (bool release : {true, false})
    {
        auto scene = PhysicsKit::CreateScene({});
        BreakLog log;
        log.release = release;
        scene->setUserNotify(&log);
        // 10 kg under gravity pulls 98.1 N on its world joint.
        PhysicsKit::Actor* heavy = JointBody(*scene, {0, 0, 0}, 10.0f);
        PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
        desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
        desc.actors[0] = heavy;
        desc.maxForce = 50.0f;
        PhysicsKit::Joint* weak = scene->createJoint(desc);
        ASSERT_NE(weak, nullptr);
        PhysicsKit::Actor* light = JointBody(*scene, {3, 0, 0}, 1.0f);
        desc.actors[0] = light;
        desc.localAnchor[1] = {3, 0, 0};
        ASSERT_NE(scene->createJoint(desc), nullptr);
        JointSteps(*scene, 20);
        ASSERT_EQ(log.entries.size(), 1u) << "one report, once";
        EXPECT_EQ(log.entries[0].joint, weak);
        EXPECT_GE(log.entries[0].force, 50.0f);
        EXPECT_EQ(scene->getNbJoints(), release ? 1 : 2);
        if (!release)
        {
            EXPECT_EQ(weak->getState(), PhysicsKit::kJointBroken);
        }
        EXPECT_LT(heavy->getGlobalPose().position.y, -0.5f) << "the broken joint holds nothing";
        EXPECT_NEAR(light->getGlobalPose().position.y, 0.0f, 0.01f);
    }
}

TEST(PhysicsKitJointTests, SpringBreaksOnItsForce)
{
    auto scene = PhysicsKit::CreateScene({});
    BreakLog log;
    scene->setUserNotify(&log);
    PhysicsKit::Actor* body = JointBody(*scene, {0, -2, 0}, 1.0f);
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointDistance);
    desc.actors[0] = body;
    desc.maxDistance = 1.0f;
    desc.spring.spring = 100.0f;
    desc.flags = PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceSpringEnabled;
    desc.maxForce = 99.0f;  // a metre over: 100 N
    ASSERT_NE(scene->createJoint(desc), nullptr);
    JointSteps(*scene, 3);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NEAR(log.entries[0].force, 100.0f, 0.5f);
    EXPECT_EQ(scene->getNbJoints(), 0);
}

TEST(PhysicsKitJointTests, ReleasedActorBreaksItsJointsWithoutAReport)
{
    auto scene = PhysicsKit::CreateScene({});
    BreakLog log;
    scene->setUserNotify(&log);
    PhysicsKit::Actor* a = JointBody(*scene, {0, 0, 0});
    PhysicsKit::Actor* b = JointBody(*scene, {1, 0, 0});
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    desc.actors[0] = a;
    desc.actors[1] = b;
    PhysicsKit::Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    scene->releaseActor(*b);
    EXPECT_EQ(joint->getState(), PhysicsKit::kJointBroken);
    PhysicsKit::JointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(saved.actors[0], a);
    EXPECT_EQ(saved.actors[1], nullptr);
    JointSteps(*scene, 3);
    EXPECT_TRUE(log.entries.empty());
    // Loaded again against the world, it simulates.
    EXPECT_TRUE(joint->loadFromDesc(saved));
    EXPECT_EQ(joint->getState(), PhysicsKit::kJointSimulating);
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0);
}

TEST(PhysicsKitJointTests, ReceiverReleasingActorsAndJointsDuringTheBreakReportIsSafe)
{
    auto scene = PhysicsKit::CreateScene({});
    BreakLog log;
    log.scene = scene.get();
    scene->setUserNotify(&log);
    PhysicsKit::Actor* heavy = JointBody(*scene, {0, 0, 0}, 10.0f);
    PhysicsKit::Actor* other = JointBody(*scene, {0, -1, 0}, 10.0f);
    log.releaseActor = heavy;
    PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
    desc.actors[0] = heavy;
    desc.maxForce = 10.0f;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    desc.actors[0] = other;
    desc.localAnchor[1] = {0, -1, 0};
    ASSERT_NE(scene->createJoint(desc), nullptr);
    JointSteps(*scene, 3);
    // Both broke in the same step; the first receiver released the first
    // body, the second report still came, for the other joint.
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(scene->getNbJoints(), 0);
    EXPECT_EQ(scene->getNbActors(), 1);
    JointSteps(*scene, 2);
}

TEST(PhysicsKitJointTests, RefusedDescriptions)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ActorDesc fixed;
    fixed.shapes.emplace_back();
    PhysicsKit::Actor* ground = scene->createActor(fixed);
    PhysicsKit::Actor* body = JointBody(*scene, {0, 1, 0});
    struct Case
    {
        const char* name;
        void (*edit)(PhysicsKit::JointDesc&, PhysicsKit::Actor* ground, PhysicsKit::Actor* body);
    };
    const Case cases[] = {
        {"no actor", [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.actors[0] = nullptr; }},
        {"static only",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor* g, PhysicsKit::Actor*) {
             d.actors[0] = g;
             d.actors[1] = nullptr;
         }},
        {"NaN anchor",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.localAnchor[0].y = NAN; }},
        {"infinite axis",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.localAxis[1].x = INFINITY; }},
        {"one actor twice",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor* b) {
             d.actors[0] = b;
             d.actors[1] = b;
         }},
        {"NaN break force", [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.maxForce = NAN; }},
        {"negative break torque",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.maxTorque = -1.0f; }},
        {"NaN drive", [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) { d.xDrive.spring = NAN; }},
        {"distance without spring",
         [](PhysicsKit::JointDesc& d, PhysicsKit::Actor*, PhysicsKit::Actor*) {
             d.type = PhysicsKit::kJointDistance;
             d.flags = PhysicsKit::kDistanceMaxEnabled;
         }},
    };
    for (const Case& c : cases)
    {
        KitErrors errors;
        PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
        desc.actors[0] = body;
        desc.actors[1] = ground;
        c.edit(desc, ground, body);
        EXPECT_EQ(scene->createJoint(desc), nullptr) << c.name;
        EXPECT_EQ(errors.messages.size(), 1u) << c.name;
    }
    EXPECT_EQ(scene->getNbJoints(), 0);
    // A good one with a static actor on the other side.
    PhysicsKit::JointDesc good = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
    good.actors[0] = body;
    good.actors[1] = ground;
    PhysicsKit::Joint* joint = scene->createJoint(good);
    ASSERT_NE(joint, nullptr);
    // A refused reload keeps the joint as it was.
    KitErrors errors;
    good.localAnchor[0].x = NAN;
    EXPECT_FALSE(joint->loadFromDesc(good));
    PhysicsKit::JointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(saved.localAnchor[0].x, 0.0f);
    EXPECT_EQ(joint->getState(), PhysicsKit::kJointSimulating);
}

TEST(PhysicsKitJointTests, ConnectedBodiesCollideOnlyWithTheFlag)
{
    for (bool collide : {false, true})
    {
        auto scene = PhysicsKit::CreateScene({});
        scene->setGravity({0, 0, 0});
        PhysicsKit::Actor* a = JointBody(*scene, {0, 0, 0});
        PhysicsKit::Actor* b = JointBody(*scene, {2, 0, 0});
        PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointD6);
        desc.actors[0] = a;
        desc.actors[1] = b;
        desc.jointFlags = collide ? PhysicsKit::kJointCollisionEnabled : 0u;
        ASSERT_NE(scene->createJoint(desc), nullptr);
        a->setLinearVelocity({2, 0, 0});
        JointSteps(*scene, 50);
        // Free motions: a passes through b unless they collide.
        if (collide)
        {
            EXPECT_LT(a->getGlobalPose().position.x, b->getGlobalPose().position.x);
        }
        else
        {
            EXPECT_NEAR(a->getGlobalPose().position.x, 2.0f, 0.01f);
        }
    }
}

TEST(PhysicsKitJointTests, SameJointSceneSteppedTwiceGivesTheSamePoses)
{
    auto run = [] {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::Actor* body = JointBody(*scene, {1, 0, 0});
        PhysicsKit::JointDesc desc = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
        desc.actors[0] = body;
        desc.localAnchor[0] = {-1, 0, 0};
        desc.flags = PhysicsKit::kRevoluteLimitEnabled;
        desc.limitLow.value = -1.0f;
        desc.limitHigh.value = 1.0f;
        scene->createJoint(desc);
        JointSteps(*scene, 60);
        return body->getGlobalPose();
    };
    const PhysicsKit::Pose first = run();
    const PhysicsKit::Pose second = run();
    EXPECT_EQ(first.position.x, second.position.x);
    EXPECT_EQ(first.position.y, second.position.y);
    EXPECT_EQ(first.rotation.z, second.rotation.z);
    EXPECT_NE(first.position.y, 0.0f) << "the pendulum swung";
}
