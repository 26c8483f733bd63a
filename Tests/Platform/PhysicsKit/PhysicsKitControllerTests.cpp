// The capsule controller against hand positions: moves over flat ground,
// into walls, over steps lower and higher than the step offset, under a
// ceiling, up slopes within and beyond the slope limit; its hit reports,
// collision off, refused descriptions and its actor in the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// A capsule of radius 0.5 and sphere centres 1 apart: its bottom is 1
// below its centre. The ground's top is y = 0.
constexpr float kCtlSkin = 0.08f;
// The height of the capsule's centre when it stands on the ground: 1 down to its bottom plus the
// skin it keeps clear of surfaces, so 1.08 over y = 0.
constexpr float kCtlRest = 1.0f + kCtlSkin;

// half holds half-sizes, so a box whose top is at y = 0 needs a centre y of minus half.y. The
// ground used below is 0.5 half-high and sits at y = -0.5.
PhysicsKit::Actor* CtlBox(PhysicsKit::Scene& scene, PhysicsKit::Vec3 centre, PhysicsKit::Vec3 half,
                          PhysicsKit::Quat rotation = {}, uint16_t group = 0)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = centre;
    desc.globalPose.rotation = rotation;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = half;
    // The group is a bit number in the mask given to move: a box of group 5 is met only while bit
    // 5 of that mask is set.
    box.group = group;
    desc.shapes.push_back(box);
    return scene.createActor(desc);
}

// The hit callback is left unset; a test that wants reports sets it before creating the
// controller.
PhysicsKit::CapsuleControllerDesc CtlDesc(PhysicsKit::Vec3 at, float stepOffset = 0.3f)
{
    PhysicsKit::CapsuleControllerDesc desc;
    desc.position = at;
    desc.radius = 0.5f;
    // This is the distance between the sphere centres, not the whole height, which is 1 + 2 * 0.5
    // = 2.
    desc.height = 1.0f;
    desc.skinWidth = kCtlSkin;
    desc.stepOffset = stepOffset;
    // The limit is a cosine, compared with how upright a surface is: cos 45° is about 0.707, so a
    // 30° ramp (0.866) is within it and a 60° ramp (0.5) is beyond it.
    desc.slopeLimit = std::cos(45.0f / 180.0f * 3.14159265f);
    return desc;
}

// The description takes a plain pointer to this report, so declare it before the controller, which
// is then destroyed first.
struct CtlHits : PhysicsKit::UserControllerHitReport
{
    std::vector<PhysicsKit::ControllerShapeHit> hits;
    // Copies the hit, so that it can be read after move has returned.
    void onShapeHit(const PhysicsKit::ControllerShapeHit& hit) override { hits.push_back(hit); }
};

// Collects the kit's error messages for as long as it lives. The output is one global hook, so two
// of these must not overlap: the later one takes over the messages, and whichever ends first
// clears the hook for both.
struct CtlErrors
{
    // The hook keeps this object's address, so the object must stay where it was built.
    CtlErrors() { PhysicsKit::SetErrorOutput([this](const char* m) { messages.push_back(m); }); }
    ~CtlErrors() { PhysicsKit::SetErrorOutput(nullptr); }
    std::vector<std::string> messages;
};
}  // namespace

TEST(PhysicsKitControllerTests, MovesAgainstHandPositions)
{
    enum Obstacle
    {
        kNone,
        kWall,       // x from 2 to 3, 2 high
        kLowStep,    // 0.2 high from x = 1
        kHighStep,   // 0.5 high from x = 1
        kCeiling,    // underside at y = 2.5
    };
    struct Case
    {
        const char* name;
        Obstacle obstacle;
        PhysicsKit::Vec3 move;
        PhysicsKit::Vec3 expected;
        // The exact set of flags: a missing one fails the case, and so does an extra one.
        uint32_t flags;
    };
    const uint32_t down = PhysicsKit::kControllerCollisionDown;
    const uint32_t sides = PhysicsKit::kControllerCollisionSides;
    const uint32_t up = PhysicsKit::kControllerCollisionUp;
    // The expected values follow from the geometry. At the wall the centre stops at 2 - 0.5 - 0.08
    // = 1.42. The low step, 0.2 against an offset of 0.3, lifts it to 1.28, while the high step of
    // 0.5 holds it at x = 0.42. Under the ceiling it stops at 2.5 - 1 - 0.08 = 1.42. The small
    // jump brings its top to 2.28, which leaves 0.22 to the ceiling, more than the skin, so no
    // flag is due. Moves with no downward part report no ground contact.
    const Case cases[] = {
        {"flat", kNone, {1, 0, 0}, {1, kCtlRest, 0}, 0},
        {"fall onto ground", kNone, {0, -1, 0}, {0, kCtlRest, 0}, down},
        {"walk with gravity", kNone, {1, -0.5f, 0}, {1, kCtlRest, 0}, down},
        {"diagonal", kNone, {1, 0, -1}, {1, kCtlRest, -1}, 0},
        {"into a wall", kWall, {5, -0.1f, 0}, {2.0f - 0.5f - kCtlSkin, kCtlRest, 0}, sides | down},
        {"slide along a wall", kWall, {5, -0.1f, 1}, {2.0f - 0.5f - kCtlSkin, kCtlRest, 1}, sides | down},
        {"up a low step", kLowStep, {2, -0.5f, 0}, {2, 0.2f + kCtlRest, 0}, down},
        {"stopped by a high step", kHighStep, {2, -0.5f, 0}, {1.0f - 0.5f - kCtlSkin, kCtlRest, 0}, sides | down},
        {"jump under a ceiling", kCeiling, {0, 2, 0}, {0, 2.5f - 1.0f - kCtlSkin, 0}, up},
        {"jump clear of a ceiling", kCeiling, {0, 0.2f, 0}, {0, kCtlRest + 0.2f, 0}, 0},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case, so that no obstacle or controller is left over from the one
        // before.
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::Actor* ground = CtlBox(*scene, {0, -0.5f, 0}, {50, 0.5f, 50});
        PhysicsKit::Actor* obstacle = nullptr;
        // Centre minus half-size gives the near face: the wall starts at 2.5 - 0.5 = 2 and the
        // steps at 6 - 5 = 1, each step's top being twice its centre height.
        switch (c.obstacle)
        {
        case kWall: obstacle = CtlBox(*scene, {2.5f, 1, 0}, {0.5f, 1, 50}); break;
        case kLowStep: obstacle = CtlBox(*scene, {6, 0.1f, 0}, {5, 0.1f, 50}); break;
        case kHighStep: obstacle = CtlBox(*scene, {6, 0.25f, 0}, {5, 0.25f, 50}); break;
        case kCeiling: obstacle = CtlBox(*scene, {0, 3, 0}, {50, 0.5f, 50}); break;
        case kNone: break;
        }
        CtlHits hits;
        PhysicsKit::CapsuleControllerDesc desc = CtlDesc({0, kCtlRest, 0});
        desc.callback = &hits;
        auto controller = PhysicsKit::CreateCapsuleController(*scene, desc);
        ASSERT_NE(controller, nullptr) << c.name;
        // The full mask lets the boxes' group collide, and a minimum distance of 0 lets even the
        // shortest move through.
        const uint32_t flags = controller->move(c.move, 0xFFFFFFFFu, 0.0f);
        const PhysicsKit::Vec3 at = controller->getPosition();
        EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.name;
        EXPECT_NEAR(at.z, c.expected.z, 0.01f) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        // Every hit names a shape of the scene and the move's direction.
        for (const PhysicsKit::ControllerShapeHit& hit : hits.hits)
        {
            EXPECT_EQ(hit.controller, controller.get());
            // The null test comes first because the cases without an obstacle have no shape to
            // compare with.
            const bool known = hit.shape == ground->getShape(0) || (obstacle && hit.shape == obstacle->getShape(0));
            EXPECT_TRUE(known) << c.name;
            // Each hit carries the length and direction of the whole requested move, even when the
            // controller was stopped early or slid. No case has a zero move, so the division below
            // is defined.
            const float len = std::sqrt(c.move.x * c.move.x + c.move.y * c.move.y + c.move.z * c.move.z);
            EXPECT_NEAR(hit.length, len, 1e-5f);
            EXPECT_NEAR(hit.dir.x, c.move.x / len, 1e-5f);
        }
        // Reports and flags must agree: a move that touches nothing gives neither, and one that
        // sets a flag gives at least one report.
        EXPECT_EQ(hits.hits.empty(), flags == 0) << c.name;
        // Its actor went with it.
        EXPECT_NEAR(controller->getActor()->getGlobalPose().position.x, at.x, 1e-5f);
    }
}

// There is no ground here and the move is level, so the wall is all there is to hit and the sides
// flag stands alone.
TEST(PhysicsKitControllerTests, WallHitReportsItsNormalAndPoint)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* wall = CtlBox(*scene, {2.5f, 1, 0}, {0.5f, 1, 50});
    CtlHits hits;
    PhysicsKit::CapsuleControllerDesc desc = CtlDesc({0, kCtlRest, 0});
    desc.callback = &hits;
    auto controller = PhysicsKit::CreateCapsuleController(*scene, desc);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->move({3, 0, 0}, 0xFFFFFFFFu, 0.0f), PhysicsKit::kControllerCollisionSides);
    // Stops the test here if nothing was reported, since the lines below read the first hit.
    ASSERT_FALSE(hits.hits.empty());
    EXPECT_EQ(hits.hits[0].shape, wall->getShape(0));
    // The normal points out of the wall, back towards the controller.
    EXPECT_NEAR(hits.hits[0].worldNormal.x, -1.0f, 1e-3f);
    // The point lies on the wall's face at x = 2, not on the capsule, whose side stops a skin away
    // at 1.92.
    EXPECT_NEAR(hits.hits[0].worldPos.x, 2.0f, 0.01f);
}

TEST(PhysicsKitControllerTests, SlopesWithinTheLimitAreWalkedUpAndSteeperOnesStop)
{
    struct Case
    {
        float degrees;
        float stepOffset;
        bool climbs;
    };
    // Both angles run with and without a step offset, because stepping must not become a way up a
    // ramp that is too steep.
    for (const Case c : {Case{30.0f, 0.0f, true}, Case{60.0f, 0.0f, false}, Case{30.0f, 0.3f, true},
                         Case{60.0f, 0.3f, false}})
    {
        auto scene = PhysicsKit::CreateScene({});
        CtlBox(*scene, {0, -0.5f, 0}, {50, 0.5f, 50});
        // A ramp rising along +x from x = 1, its slope c.degrees.
        const float a = c.degrees / 180.0f * 3.14159265f;
        const float half = 10.0f;
        // A turn by a about z, which tilts the box's x axis upwards; a quaternion takes the half
        // angle.
        const PhysicsKit::Quat q{0, 0, std::sin(a / 2), std::cos(a / 2)};
        // The box's top face passes through (1, 0): centre below it along
        // the face normal (-sin a, cos a).
        const float cx = 1.0f + half * std::cos(a) + 0.5f * std::sin(a);
        // At 30° the centre is near (9.91, 4.57). Going 0.5 along the normal and 10 back down the
        // slope from there leads to (1, 0), the foot of the ramp.
        const float cy = half * std::sin(a) - 0.5f * std::cos(a);
        CtlBox(*scene, {cx, cy, 0}, {half, 0.5f, 5}, q);
        auto controller = PhysicsKit::CreateCapsuleController(*scene, CtlDesc({0, kCtlRest, 0}, c.stepOffset));
        ASSERT_NE(controller, nullptr);
        // Many short moves with a little downward pull, as in a frame loop: 4 m along x and 2 m
        // down are asked for in all.
        for (int i = 0; i < 20; ++i)
            controller->move({0.2f, -0.1f, 0}, 0xFFFFFFFFu, 0.0f);
        const PhysicsKit::Vec3 at = controller->getPosition();
        if (c.climbs)
        {
            // Four metres of walking, part of it up the ramp.
            EXPECT_GT(at.y, kCtlRest + 0.5f) << c.degrees;
            EXPECT_GT(at.x, 2.0f) << c.degrees;
        }
        else
        {
            // No higher than a step could lift it.
            EXPECT_LT(at.y, kCtlRest + c.stepOffset + 0.1f) << c.degrees << " " << c.stepOffset;
            // The foot is at x = 1, so the centre may pass it by no more than the step offset.
            EXPECT_LT(at.x, 1.0f + c.stepOffset) << c.degrees << " " << c.stepOffset;
        }
    }
}

// One controller runs through all the checks, and each starts where the last one left it, so their
// order matters.
TEST(PhysicsKitControllerTests, ActiveGroupsCollisionOffMinimumDistanceAndTeleport)
{
    auto scene = PhysicsKit::CreateScene({});
    CtlBox(*scene, {2.5f, 1, 0}, {0.5f, 1, 50}, {}, 5);
    auto controller = PhysicsKit::CreateCapsuleController(*scene, CtlDesc({0, kCtlRest, 0}));
    ASSERT_NE(controller, nullptr);
    // The wall's group is not active: no wall.
    EXPECT_EQ(controller->move({4, 0, 0}, ~(1u << 5), 0.0f), 0u);
    EXPECT_NEAR(controller->getPosition().x, 4.0f, 1e-4f);
    // Back to the near side, so that the next move has to cross the wall again.
    ASSERT_TRUE(controller->setPosition({0, kCtlRest, 0}));
    controller->setCollision(false);
    // The mask now includes the wall's group, so only the switched-off collision can let the
    // controller through.
    EXPECT_EQ(controller->move({4, 0, 0}, 0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_NEAR(controller->getPosition().x, 4.0f, 1e-4f);
    controller->setCollision(true);
    // Shorter than the minimum: no move.
    EXPECT_EQ(controller->move({0.01f, 0, 0}, 0xFFFFFFFFu, 0.05f), 0u);
    EXPECT_NEAR(controller->getPosition().x, 4.0f, 1e-5f);
    // A ray finds the controller's capsule where it is.
    PhysicsKit::RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape({{4, 10, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 100.0f),
              controller->getActor()->getShape(0));
    // The capsule's top is 1 above its centre, at 2.08; the skin is not part of the shape that
    // rays meet.
    EXPECT_NEAR(hit.worldImpact.y, kCtlRest + 1.0f, 1e-3f);
}

TEST(PhysicsKitControllerTests, DamagedValuesAreRefused)
{
    auto scene = PhysicsKit::CreateScene({});
    struct Case
    {
        const char* name;
        void (*edit)(PhysicsKit::CapsuleControllerDesc&);
    };
    const Case cases[] = {
        {"negative skin", [](PhysicsKit::CapsuleControllerDesc& d) { d.skinWidth = -0.1f; }},
        {"negative step", [](PhysicsKit::CapsuleControllerDesc& d) { d.stepOffset = -1.0f; }},
        {"negative slope", [](PhysicsKit::CapsuleControllerDesc& d) { d.slopeLimit = -0.5f; }},
        {"zero radius", [](PhysicsKit::CapsuleControllerDesc& d) { d.radius = 0.0f; }},
        {"NaN height", [](PhysicsKit::CapsuleControllerDesc& d) { d.height = NAN; }},
        {"infinite position", [](PhysicsKit::CapsuleControllerDesc& d) { d.position.x = INFINITY; }},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so the count below belongs to that case alone, and gone before
        // the next collector is set up.
        CtlErrors errors;
        PhysicsKit::CapsuleControllerDesc desc = CtlDesc({0, 2, 0});
        c.edit(desc);
        EXPECT_EQ(PhysicsKit::CreateCapsuleController(*scene, desc), nullptr) << c.name;
        EXPECT_EQ(errors.messages.size(), 1u) << c.name;
    }
    // None of the refused descriptions may leave an actor behind in the scene.
    EXPECT_EQ(scene->getNbActors(), 0);
    auto controller = PhysicsKit::CreateCapsuleController(*scene, CtlDesc({0, 2, 0}));
    ASSERT_NE(controller, nullptr);
    CtlErrors errors;
    // A refused move returns 0, just as a free one does; the message is what tells them apart.
    EXPECT_EQ(controller->move({NAN, 0, 0}, 0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_FALSE(controller->setPosition({0, NAN, 0}));
    EXPECT_FALSE(controller->setRadius(-1.0f));
    EXPECT_EQ(errors.messages.size(), 3u);
    // The refused calls left the position exactly as it was created.
    EXPECT_EQ(controller->getPosition().y, 2.0f);
    // A new size keeps the actor's shape data.
    controller->getActor()->getShape(0)->userData = &errors;
    ASSERT_TRUE(controller->setHeight(3.0f));
    EXPECT_EQ(controller->getActor()->getShape(0)->userData, &errors);
    EXPECT_EQ(scene->getNbActors(), 1);
    controller.reset();
    EXPECT_EQ(scene->getNbActors(), 0) << "the controller releases its actor";
}
