// The physics kit under hostile use: actors released from inside report
// receivers, and damaged values from data (NaN, infinity, zero, negative,
// huge) refused or clamped with a message and never spreading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// Each test builds its own scene from the small description helpers and checks what is left by
// counting actors and calls. The receiver tests release actors from inside a callback while the
// kit is still delivering the reports or hits of one step or query, then compare the number of
// calls with the number of actors that remain. The damage tests start from a description that
// works, spoil one value, and expect a refusal or a clamp. SafeMessages must exist before the
// spoiled call, because it records the error output as it is raised.
constexpr float kSafeNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSafeInf = std::numeric_limits<float>::infinity();

struct SafeMessages
{
    std::vector<std::string> lines;
    SafeMessages()
    {
        // The lambda holds this object's address, so the recorder has to stay in place for as long
        // as the output is set.
        PhysicsKit::SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    // The output is set for the kit as a whole, not per scene. Lifetimes of two recorders must not
    // overlap, since the end of one would silence the other.
    ~SafeMessages() { PhysicsKit::SetErrorOutput(nullptr); }
};

PhysicsKit::ActorDesc SafeBody(PhysicsKit::Vec3 at, PhysicsKit::Vec3 velocity = {})
{
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.globalPose.position = at;
    desc.body.linearVelocity = velocity;
    // Without gravity a body stays where it is put, or keeps its given velocity, so the step at
    // which shapes meet follows from the start values alone.
    desc.body.flags = PhysicsKit::kBodyDisableGravity;
    PhysicsKit::ShapeDesc sphere;
    sphere.type = PhysicsKit::kShapeSphere;
    sphere.radius = 0.5f;
    desc.shapes.push_back(sphere);
    return desc;
}

// The actor is left static, and the box reaches from -1 to 1 around its position on each axis.
PhysicsKit::ActorDesc SafeTrigger(PhysicsKit::Vec3 at)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = at;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {1, 1, 1};
    box.flags = PhysicsKit::kTriggerEnable;
    desc.shapes.push_back(box);
    return desc;
}

// onEach must be set before the first report, because calling an empty std::function throws. The
// call is counted before onEach runs, so a release inside it cannot lose the count.
struct SafeTriggerReceiver : PhysicsKit::UserTriggerReport
{
    std::function<void(PhysicsKit::Shape&, PhysicsKit::Shape&, uint32_t)> onEach;
    int calls = 0;
    void onTrigger(PhysicsKit::Shape& t, PhysicsKit::Shape& o, uint32_t s) override
    {
        ++calls;
        onEach(t, o, s);
    }
};

// Five steps are 0.1 s and thirty are 0.6 s. Results are fetched after every simulate, so reports
// do not pile up from one step to the next.
void SafeStep(PhysicsKit::Scene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        scene.simulate(0.02f);
        scene.fetchResults();
    }
}

bool SafeFinite(const PhysicsKit::Pose& p)
{
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) &&
           std::isfinite(p.rotation.w);
}
}  // namespace

TEST(PhysicsKitSafetyTests, ReceiverReleasesTheOtherActorOnEnter)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::Actor* trigger = scene->createActor(SafeTrigger({0, 0, 0}));
    // Three visitors arrive in the same step.
    std::vector<PhysicsKit::Actor*> visitors;
    // The centres are at x = 0, 0.2 and 0.4, well inside the trigger's half size of 1, so all
    // three pairs begin in the first step and two reports are still waiting when the first is
    // handled.
    for (int i = 0; i < 3; ++i)
        visitors.push_back(scene->createActor(SafeBody({0.2f * static_cast<float>(i), 0, 0})));
    ASSERT_NE(trigger, nullptr);
    SafeTriggerReceiver receiver;
    std::vector<uint32_t> seen;
    receiver.onEach = [&](PhysicsKit::Shape&, PhysicsKit::Shape& other, uint32_t status) {
        seen.push_back(status);
        // The shape is read again after this release, so a released actor has to remain readable
        // until the report returns.
        scene->releaseActor(other.getActor());
        // Releasing twice does nothing more.
        scene->releaseActor(other.getActor());
    };
    scene->setUserTriggerReport(&receiver);
    SafeStep(*scene, 5);
    // Three enters and nothing else: an actor released on enter gives neither a stay nor a leave
    // in the later steps. Only the trigger is left in the scene.
    EXPECT_EQ(seen, std::vector<uint32_t>(3, PhysicsKit::kTriggerOnEnter));
    EXPECT_EQ(scene->getNbActors(), 1);
}

TEST(PhysicsKitSafetyTests, ReceiverReleasesTheTriggerWithReportsPending)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::Actor* trigger = scene->createActor(SafeTrigger({0, 0, 0}));
    for (int i = 0; i < 3; ++i)
        scene->createActor(SafeBody({0.2f * static_cast<float>(i), 0, 0}));
    SafeTriggerReceiver receiver;
    receiver.onEach = [&](PhysicsKit::Shape& t, PhysicsKit::Shape&, uint32_t) {
        EXPECT_EQ(&t.getActor(), trigger);
        // This removes the actor that the other two waiting reports also name, so the kit has to
        // drop those reports instead of delivering them with a dead trigger.
        scene->releaseActor(t.getActor());
    };
    scene->setUserTriggerReport(&receiver);
    SafeStep(*scene, 5);
    // The trigger's other two reports of that step went with it.
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(scene->getNbActors(), 3);
    // A ray through where it was finds only the bodies.
    PhysicsKit::RaycastHit hit;
    // The ray runs down from y = 5 to y = -5. The trigger's top was at y = 1, above the spheres'
    // 0.5, so a trigger still found by the query would come back first and fail the isDynamic
    // check.
    PhysicsKit::Shape* shape =
        scene->raycastClosestShape(PhysicsKit::Ray{{0, 5, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, ~0u, 10.0f);
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->getActor().isDynamic());
}

TEST(PhysicsKitSafetyTests, ContactReceiverReleasesBothActors)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    // The centres start 2 apart and close at 10 a second, so spheres of radius 0.5 touch after
    // about 0.1 s, or five steps. The second pair runs 3 higher and never meets the first.
    scene->createActor(SafeBody({-1, 0, 0}, {5, 0, 0}));
    scene->createActor(SafeBody({1, 0, 0}, {-5, 0, 0}));
    scene->createActor(SafeBody({-1, 3, 0}, {5, 0, 0}));
    scene->createActor(SafeBody({1, 3, 0}, {-5, 0, 0}));
    // SafeBody sets no group, so these bodies are all in group 0, and the pair of that group with
    // itself must be flagged to get reports.
    scene->setActorGroupPairFlags(0, 0, PhysicsKit::kNotifyOnStartTouch);
    // A local struct cannot use the test's local variables, so the scene is passed in through a
    // member that has to be set before the first step.
    struct Releaser : PhysicsKit::UserContactReport
    {
        PhysicsKit::Scene* scene = nullptr;
        int calls = 0;
        void onContactNotify(PhysicsKit::ContactPair& pair, uint32_t) override
        {
            ++calls;
            scene->releaseActor(*pair.actors[0]);
            scene->releaseActor(*pair.actors[1]);
        }
    } releaser;
    releaser.scene = scene.get();
    scene->setUserContactReport(&releaser);
    SafeStep(*scene, 30);
    // One start of touch for each of the two pairs. Releasing both bodies leaves nothing to report
    // in the remaining steps.
    EXPECT_EQ(releaser.calls, 2);
    EXPECT_EQ(scene->getNbActors(), 0);
}

TEST(PhysicsKitSafetyTests, RaycastReceiverReleasesWhatItHits)
{
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    for (int i = 0; i < 4; ++i)
    {
        PhysicsKit::ActorDesc desc = SafeTrigger({static_cast<float>(3 * i + 3), 0, 0});
        // Clearing the flags turns the trigger box into a plain static one. The four stand at x =
        // 3, 6, 9 and 12, all within the ray's length of 100.
        desc.shapes[0].flags = 0;
        scene->createActor(desc);
    }
    struct ReleaseAll : PhysicsKit::UserRaycastReport
    {
        PhysicsKit::Scene* scene = nullptr;
        int hits = 0;
        bool onHit(const PhysicsKit::RaycastHit& hit) override
        {
            ++hits;
            // Every actor in the scene goes at the first hit.
            (void)hit;
            // A second query runs here while the outer one is still delivering hits. Each pass
            // releases the nearest actor, and the loop also ends when the ray finds nothing, so it
            // cannot run forever.
            while (scene->getNbActors() > 0)
            {
                PhysicsKit::RaycastHit any;
                PhysicsKit::Shape* s = scene->raycastClosestShape(PhysicsKit::Ray{{0, 0, 0}, {1, 0, 0}},
                                                                  PhysicsKit::kAllShapes, any, ~0u, 100.0f);
                if (!s)
                    break;
                scene->releaseActor(s->getActor());
            }
            return true;
        }
    } receiver;
    receiver.scene = scene.get();
    // Four boxes lie on the ray but one hit is counted, since the other three are gone before
    // their turn.
    EXPECT_EQ(scene->raycastAllShapes(PhysicsKit::Ray{{0, 0, 0}, {1, 0, 0}}, receiver, PhysicsKit::kAllShapes, ~0u,
                                      100.0f),
              1);
    EXPECT_EQ(receiver.hits, 1);
    EXPECT_EQ(scene->getNbActors(), 0);
}

TEST(PhysicsKitSafetyTests, DamagedActorDescriptionsAreRefusedWithAMessage)
{
    // Each case spoils a fresh SafeBody, so the refusal can be traced to that one change. A new
    // case should leave everything else valid.
    struct DamageCase
    {
        const char* name;
        std::function<void(PhysicsKit::ActorDesc&)> damage;
    };
    const DamageCase cases[] = {
        {"NaN position", [](PhysicsKit::ActorDesc& d) { d.globalPose.position.x = kSafeNaN; }},
        {"infinite position", [](PhysicsKit::ActorDesc& d) { d.globalPose.position.y = -kSafeInf; }},
        {"NaN rotation", [](PhysicsKit::ActorDesc& d) { d.globalPose.rotation.w = kSafeNaN; }},
        {"NaN local pose", [](PhysicsKit::ActorDesc& d) { d.shapes[0].localPose.position.z = kSafeNaN; }},
        {"NaN radius", [](PhysicsKit::ActorDesc& d) { d.shapes[0].radius = kSafeNaN; }},
        {"NaN mass", [](PhysicsKit::ActorDesc& d) { d.body.mass = kSafeNaN; }},
        {"zero mass", [](PhysicsKit::ActorDesc& d) { d.body.mass = 0.0f; }},
        {"negative mass", [](PhysicsKit::ActorDesc& d) { d.body.mass = -3.0f; }},
        {"infinite velocity", [](PhysicsKit::ActorDesc& d) { d.body.linearVelocity.x = kSafeInf; }},
        {"no shapes", [](PhysicsKit::ActorDesc& d) { d.shapes.clear(); }},
        {"dynamic mesh",
         [](PhysicsKit::ActorDesc& d) {
             // The triangle itself is valid, so what is refused is a mesh on a dynamic actor.
             d.shapes[0].type = PhysicsKit::kShapeMesh;
             d.shapes[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             d.shapes[0].triangles = {0, 1, 2};
         }},
        {"mesh index out of range",
         [](PhysicsKit::ActorDesc& d) {
             // Made static so that the mesh is not refused for being dynamic, which would hide the
             // fault in its indices.
             d.dynamic = false;
             d.shapes[0].type = PhysicsKit::kShapeMesh;
             d.shapes[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             // Three points allow indices 0 to 2, so 3 is the first one past the end.
             d.shapes[0].triangles = {0, 1, 3};
         }},
        {"mesh partial triangle",
         [](PhysicsKit::ActorDesc& d) {
             d.dynamic = false;
             d.shapes[0].type = PhysicsKit::kShapeMesh;
             d.shapes[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             d.shapes[0].triangles = {0, 1};
         }},
        {"NaN mesh vertex",
         [](PhysicsKit::ActorDesc& d) {
             d.dynamic = false;
             d.shapes[0].type = PhysicsKit::kShapeMesh;
             d.shapes[0].points = {{0, 0, 0}, {kSafeNaN, 0, 0}, {0, 0, 1}};
             d.shapes[0].triangles = {0, 1, 2};
         }},
        {"empty hull", [](PhysicsKit::ActorDesc& d) { d.shapes[0].type = PhysicsKit::kShapeConvex; }},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new recorder for each case starts with no lines, so a message from an earlier case
        // cannot satisfy the check below.
        SafeMessages messages;
        auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
        PhysicsKit::ActorDesc desc = SafeBody({0, 0, 0});
        c.damage(desc);
        EXPECT_EQ(scene->createActor(desc), nullptr);
        EXPECT_EQ(scene->getNbActors(), 0);
        EXPECT_FALSE(messages.lines.empty());
        // A good actor beside the damaged one is made as usual.
        EXPECT_NE(scene->createActor(SafeBody({5, 0, 0})), nullptr);
    }
}

TEST(PhysicsKitSafetyTests, TinySizesAndHugeMassesAreClampedWithAMessage)
{
    struct ClampCase
    {
        const char* name;
        PhysicsKit::ShapeType type;
        float size;
    };
    const ClampCase cases[] = {
        {"zero box", PhysicsKit::kShapeBox, 0.0f},
        {"negative box", PhysicsKit::kShapeBox, -2.0f},
        {"zero sphere", PhysicsKit::kShapeSphere, 0.0f},
        {"negative capsule", PhysicsKit::kShapeCapsule, -1.0f},
    };
    for (const ClampCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SafeMessages messages;
        auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
        PhysicsKit::ActorDesc desc;
        PhysicsKit::ShapeDesc shape;
        shape.type = c.type;
        // One size fills every dimension, and each shape type reads those it needs.
        shape.halfExtents = {c.size, c.size, c.size};
        shape.radius = c.size;
        shape.height = c.size;
        desc.shapes.push_back(shape);
        PhysicsKit::Actor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        EXPECT_FALSE(messages.lines.empty());
        PhysicsKit::Vec3 lo, hi;
        actor->getShape(0)->getWorldBounds(lo, hi);
        EXPECT_TRUE(std::isfinite(lo.x) && std::isfinite(hi.x));
        EXPECT_GE(hi.x - lo.x, 0.0f);
        // The upper limit shows that a negative size is not mirrored: a half size of -2 read as 2
        // would make the box 4 wide.
        EXPECT_LT(hi.x - lo.x, 0.2f);
    }

    // Created only after the loop's recorders are gone, as the last of them clears the output when
    // it ends.
    SafeMessages messages;
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc heavy = SafeBody({0, 0, 0});
    heavy.body.mass = 1e30f;
    PhysicsKit::Actor* actor = scene->createActor(heavy);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getMass(), PhysicsKit::kMaxMass);
    EXPECT_FALSE(messages.lines.empty());
    // Creation clamps a mass that is too large, while the setter refuses NaN and negative values
    // and keeps the mass it had.
    EXPECT_FALSE(actor->setMass(kSafeNaN));
    EXPECT_FALSE(actor->setMass(-1.0f));
    EXPECT_EQ(actor->getMass(), PhysicsKit::kMaxMass);
}

TEST(PhysicsKitSafetyTests, NonFiniteValuesNeverReachTheSimulation)
{
    SafeMessages messages;
    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc ground;
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {10, 1, 10};
    ground.shapes.push_back(floor);
    // With a half height of 1 the floor's top is at y = 0, so a sphere of radius 0.5 comes to rest
    // with its centre at 0.5.
    ground.globalPose.position = {0, -1, 0};
    scene->createActor(ground);
    PhysicsKit::ActorDesc desc = SafeBody({0, 2, 0});
    // Clears the flag that switches gravity off, as this body has to fall.
    desc.body.flags = 0;
    PhysicsKit::Actor* body = scene->createActor(desc);
    ASSERT_NE(body, nullptr);

    EXPECT_FALSE(body->setGlobalPose(PhysicsKit::Pose{{kSafeNaN, 0, 0}, {}}));
    EXPECT_FALSE(body->setLinearVelocity({0, kSafeInf, 0}));
    EXPECT_FALSE(body->setAngularVelocity({kSafeNaN, 0, 0}));
    EXPECT_FALSE(body->addForce({kSafeNaN, 0, 0}, PhysicsKit::kForce));
    EXPECT_FALSE(body->addTorque({0, 0, kSafeInf}, PhysicsKit::kImpulse));
    scene->setGravity({kSafeNaN, 0, 0});
    EXPECT_EQ(scene->getGravity().y, -9.81f);
    scene->simulate(kSafeNaN);
    scene->simulate(-0.02f);
    // A step of no time is a refresh, not a damaged value: it moves nothing.
    const PhysicsKit::Pose before = body->getGlobalPose();
    scene->simulate(0.0f);
    // The pose was taken after the two refused steps, so this covers the zero step alone. The
    // comparison would also fail on NaN, which is not equal to itself.
    EXPECT_EQ(body->getGlobalPose().position.y, before.position.y);
    // A zero quaternion from data is read as no rotation.
    EXPECT_TRUE(body->setGlobalPose(PhysicsKit::Pose{{0, 2, 0}, {0, 0, 0, 0}}));
    // Damping acts on the velocity in later steps, so a NaN that got through would show in the
    // pose checked after them.
    body->setLinearDamping(kSafeNaN);
    // Falling 1.5 from y = 2 takes about 0.55 s, near step 28 of 60, which leaves the rest for
    // settling.
    SafeStep(*scene, 60);
    EXPECT_TRUE(SafeFinite(body->getGlobalPose()));
    EXPECT_NEAR(body->getGlobalPose().position.y, 0.5f, 0.05f);
    EXPECT_GE(messages.lines.size(), 8u);

    // Damaged query boxes find nothing.
    PhysicsKit::Shape* found[4];
    // Comparisons with NaN are false, so an overlap test that looks only for separation would
    // count such a box as touching everything.
    EXPECT_EQ(scene->overlapAABBShapes({kSafeNaN, 0, 0}, {1, 1, 1}, PhysicsKit::kAllShapes, 4, found, ~0u), 0);
    // The box is valid and holds the resting sphere. Only the capacity of -1 is wrong, and it must
    // not be taken as a large unsigned count for an array of four.
    EXPECT_EQ(scene->overlapAABBShapes({-1, -1, -1}, {1, 1, 1}, PhysicsKit::kAllShapes, -1, found, ~0u), 0);
}
