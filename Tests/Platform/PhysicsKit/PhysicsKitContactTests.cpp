// Contacts in the physics kit: anisotropic friction of a box on a slope and
// pushed over a floor, measured against hand values along and across the
// material's direction; balls and capsules rolling and sliding over a flat
// tessellated mesh with and without smooth sphere collisions, against the
// same over a flat box; and replay determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/KitReplay.h"

namespace
{
constexpr float kContactStep = 0.02f;
constexpr float kGravity = 9.81f;

PhysicsKit::Quat AboutAxis(float x, float y, float z, float angle)
{
    const float s = std::sin(0.5f * angle);
    return {x * s, y * s, z * s, std::cos(0.5f * angle)};
}

PhysicsKit::Quat Times(const PhysicsKit::Quat& a, const PhysicsKit::Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

PhysicsKit::Vec3 Rotate(const PhysicsKit::Quat& q, const PhysicsKit::Vec3& v)
{
    const PhysicsKit::Quat p = Times(Times(q, {v.x, v.y, v.z, 0}), {-q.x, -q.y, -q.z, q.w});
    return {p.x, p.y, p.z};
}

float Dot(const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A material sliding at 0.1 along its x and gripping at 0.8 across it, or
// the same without anisotropy (its direction too short); min combining, so
// that against the surface's friction of 1 its own values decide.
PhysicsKit::MaterialDesc Grain(bool anisotropic)
{
    PhysicsKit::MaterialDesc m;
    m.dynamicFriction = m.staticFriction = 0.8f;
    m.dynamicFrictionV = m.staticFrictionV = 0.1f;
    m.frictionCombine = PhysicsKit::kCombineMin;
    m.dirOfAnisotropy = {1, 0, 0};
    m.flags = anisotropic ? uint32_t{PhysicsKit::kMaterialAnisotropic} : 0u;
    return m;
}

PhysicsKit::MaterialDesc Rough()
{
    PhysicsKit::MaterialDesc m;
    m.dynamicFriction = m.staticFriction = 1.0f;
    return m;
}
}  // namespace

TEST(PhysicsKitContactTests, AnisotropicFrictionSlidesAlongItsDirectionAndHoldsAcrossIt)
{
    // A 0.5 m box of 1 kg on a slope of tan 0.4 (about 21.8°) or on a flat
    // floor, for 50 steps of 0.02 s. Along the material's direction the
    // friction is 0.1: on the slope it slides down at g (sin θ − 0.1 cos θ),
    // on the floor a push of 3 N along it gives 3 − 0.1 g. Across it the
    // friction is 0.8, more than the slope's 0.4 and than the push's 3 / g:
    // held. The way an acceleration a takes the box in n steps of the
    // kit's integrator (speed first, then position): a dt² n (n + 1) / 2.
    const float slope = std::atan(0.4f);
    const float steps = kContactStep * kContactStep * 50.0f * 51.0f / 2.0f;
    const float slide = steps * kGravity * (std::sin(slope) - 0.1f * std::cos(slope));
    const float pushed = steps * (3.0f - 0.1f * kGravity);
    enum Grained
    {
        kNone,
        kBox,
        kSurface
    };
    struct Case
    {
        const char* what;
        bool tilted;
        float yaw;             // the box turned about the surface's normal
        PhysicsKit::Vec3 push;  // in the surface's frame, newtons
        Grained grained;        // whose material is anisotropic
        bool anisotropic;
        float along;            // hand value of the way down the slope or along the push (m)
    };
    const float quarter = 0.5f * 3.14159265f;
    const Case cases[] = {
        {"slope, the box's grain down the slope", true, 0, {}, kBox, true, slide},
        {"slope, the box's grain across the slope", true, quarter, {}, kBox, true, 0},
        {"slope, the slope's grain down it, the box turned", true, quarter, {}, kSurface, true, slide},
        {"slope, grain too short to count", true, 0, {}, kBox, false, 0},
        {"floor, pushed along the grain", false, 0, {3, 0, 0}, kBox, true, pushed},
        {"floor, pushed across the grain", false, 0, {0, 0, 3}, kBox, true, 0},
        {"floor, the box turned, pushed along its grain", false, quarter, {0, 0, 3}, kBox, true, pushed},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        const int grain = scene->createMaterial(Grain(c.anisotropic));
        const int rough = scene->createMaterial(Rough());
        const PhysicsKit::Quat tilt = AboutAxis(0, 0, 1, c.tilted ? slope : 0.0f);
        PhysicsKit::ActorDesc surface;
        surface.globalPose.rotation = tilt;
        PhysicsKit::ShapeDesc ground;
        ground.halfExtents = {5.0f, 0.5f, 5.0f};
        ground.materialIndex = c.grained == kSurface ? grain : rough;
        surface.shapes.push_back(ground);
        ASSERT_NE(scene->createActor(surface), nullptr) << c.what;
        PhysicsKit::ActorDesc box;
        box.dynamic = true;
        box.globalPose.position = Rotate(tilt, {0, 0.75f, 0});
        box.globalPose.rotation = Times(tilt, AboutAxis(0, 1, 0, c.yaw));
        PhysicsKit::ShapeDesc cube;
        cube.halfExtents = {0.25f, 0.25f, 0.25f};
        cube.materialIndex = c.grained == kBox ? grain : rough;
        box.shapes.push_back(cube);
        PhysicsKit::Actor* body = scene->createActor(box);
        ASSERT_NE(body, nullptr) << c.what;
        const PhysicsKit::Vec3 start = box.globalPose.position;
        const PhysicsKit::Vec3 push = Rotate(tilt, c.push);
        for (int i = 0; i < 50; ++i)
        {
            body->addForce(push, PhysicsKit::kForce);
            scene->simulate(kContactStep);
            scene->fetchResults();
        }
        const PhysicsKit::Vec3 end = body->getGlobalPose().position;
        const PhysicsKit::Vec3 moved{end.x - start.x, end.y - start.y, end.z - start.z};
        // The way it was meant to go (down the slope, or along the push)
        // and the way across it on the surface.
        PhysicsKit::Vec3 way = c.tilted ? Rotate(tilt, {-1, 0, 0}) : PhysicsKit::Vec3{1, 0, 0};
        if (!c.tilted && c.push.z != 0.0f)
            way = {0, 0, 1};
        const PhysicsKit::Vec3 across = Rotate(tilt, c.push.z != 0.0f ? PhysicsKit::Vec3{1, 0, 0} : PhysicsKit::Vec3{0, 0, 1});
        if (c.along > 0.0f)
            EXPECT_NEAR(Dot(moved, way), c.along, 0.01f * c.along) << c.what;
        else
            EXPECT_LT(std::fabs(Dot(moved, way)), 0.002f) << c.what;
        EXPECT_LT(std::fabs(Dot(moved, across)), 0.002f) << c.what;
    }
}

TEST(PhysicsKitContactTests, TheSameAnisotropicSceneSteppedTwiceGivesIdenticalPoses)
{
    ExpectTheSamePosesTwice([](PhysicsKit::Scene& scene) {
        const int grain = scene.createMaterial(Grain(true));
        PhysicsKit::ActorDesc surface;
        surface.globalPose.rotation = AboutAxis(0, 0, 1, 0.3f);
        PhysicsKit::ShapeDesc ground;
        ground.halfExtents = {5.0f, 0.5f, 5.0f};
        surface.shapes.push_back(ground);
        scene.createActor(surface);
        std::vector<PhysicsKit::Actor*> boxes;
        for (int i = 0; i < 5; ++i)
        {
            PhysicsKit::ActorDesc box;
            box.dynamic = true;
            box.globalPose.position = Rotate(surface.globalPose.rotation, {-2.0f + i, 0.8f, 0.3f * i});
            box.globalPose.rotation = Times(surface.globalPose.rotation, AboutAxis(0, 1, 0, 0.4f * i));
            PhysicsKit::ShapeDesc cube;
            cube.halfExtents = {0.25f, 0.25f, 0.25f};
            cube.materialIndex = grain;
            box.shapes.push_back(cube);
            boxes.push_back(scene.createActor(box));
        }
        for (int i = 0; i < 60; ++i)
        {
            scene.simulate(kContactStep);
            scene.fetchResults();
        }
        return boxes;
    });
}

namespace
{
// How a round shape crossed a floor for 2 s: the most its centre rose above
// its radius and the fastest it went up after settling, and where it ended.
struct RollResult
{
    float rise = 0.0f;
    float upward = 0.0f;
    PhysicsKit::Vec3 end;
};

// A floor at y = 0 from x = -20 to 40 and z = -10 to 10: a flat mesh of
// cells of the given side (two triangles each), or a box when cell is 0.
RollResult RollOver(float cell, bool smooth, bool capsule, float radius, float speed, float friction, bool spinning)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::MaterialDesc material;
    material.dynamicFriction = material.staticFriction = friction;
    scene->loadFromDesc(0, material);
    PhysicsKit::ActorDesc floor;
    PhysicsKit::ShapeDesc ground;
    if (cell > 0.0f)
    {
        ground.type = PhysicsKit::kShapeMesh;
        ground.meshFlags = smooth ? uint32_t{PhysicsKit::kMeshSmoothSphereCollisions} : 0u;
        const int columns = static_cast<int>(60.0f / cell + 0.5f), rows = static_cast<int>(20.0f / cell + 0.5f);
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= columns; ++i)
                ground.points.push_back({-20.0f + cell * static_cast<float>(i), 0, -10.0f + cell * static_cast<float>(j)});
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
            {
                const auto a = static_cast<uint32_t>(j * (columns + 1) + i), b = a + 1,
                           c = a + static_cast<uint32_t>(columns) + 1, d = c + 1;
                ground.triangles.insert(ground.triangles.end(), {a, c, b, b, c, d});
            }
    }
    else
    {
        ground.halfExtents = {30.0f, 1.0f, 10.0f};
        floor.globalPose.position = {10.0f, -1.0f, 0};
    }
    floor.shapes.push_back(ground);
    scene->createActor(floor);
    // Across the cells at a slant, so that it meets edges and corners.
    PhysicsKit::ActorDesc ball;
    ball.dynamic = true;
    ball.globalPose.position = {-15.0f, radius, 0.13f};
    ball.body.linearVelocity = {speed, 0, 0.3f * speed};
    if (spinning)
        ball.body.angularVelocity = {0.3f * speed / radius, 0, -speed / radius};
    PhysicsKit::ShapeDesc round;
    round.type = capsule ? PhysicsKit::kShapeCapsule : PhysicsKit::kShapeSphere;
    round.radius = radius;
    round.height = 1.0f;
    if (capsule)
    {
        // Lying along z, rolling along x.
        ball.globalPose.rotation = AboutAxis(1, 0, 0, 0.5f * 3.14159265f);
        ball.body.linearVelocity.z = 0.0f;
        ball.body.angularVelocity.x = 0.0f;
    }
    ball.shapes.push_back(round);
    PhysicsKit::Actor* body = scene->createActor(ball);
    RollResult result;
    for (int i = 0; i < 100; ++i)
    {
        scene->simulate(kContactStep);
        scene->fetchResults();
        if (i < 5)
            continue;
        result.rise = std::max(result.rise, body->getGlobalPose().position.y - radius);
        result.upward = std::max(result.upward, body->getLinearVelocity().y);
    }
    result.end = body->getGlobalPose().position;
    return result;
}
}  // namespace

TEST(PhysicsKitContactTests, SmoothSphereCollisionsKeepRoundShapesFromBumpingOnAMeshsInnerEdges)
{
    // The flat box's contacts with a capsule are not a mesh's (points along
    // its line rather than one a triangle), so a capsule only agrees with
    // it to within centimetres.
    struct Case
    {
        const char* what;
        float cell, radius, speed, friction;
        bool spinning, capsule;
        float agree;
    };
    const Case cases[] = {
        {"ball sliding without friction", 0.5f, 0.5f, 10.0f, 0.0f, false, false, 0.01f},
        {"ball thrown without spin, friction 0.5", 0.5f, 0.5f, 10.0f, 0.5f, false, false, 0.01f},
        {"ball rolling", 0.5f, 0.5f, 10.0f, 0.5f, true, false, 0.01f},
        {"fast ball rolling", 0.5f, 0.5f, 20.0f, 0.5f, true, false, 0.01f},
        {"small ball rolling over large cells", 1.0f, 0.1f, 10.0f, 0.5f, true, false, 0.01f},
        {"capsule rolling", 0.5f, 0.5f, 10.0f, 0.5f, true, true, 0.1f},
    };
    for (const Case& c : cases)
    {
        const RollResult bumpy = RollOver(c.cell, false, c.capsule, c.radius, c.speed, c.friction, c.spinning);
        const RollResult smooth = RollOver(c.cell, true, c.capsule, c.radius, c.speed, c.friction, c.spinning);
        const RollResult flat = RollOver(0.0f, false, c.capsule, c.radius, c.speed, c.friction, c.spinning);
        // Without the flag the inner edges throw it up by centimetres.
        EXPECT_GT(bumpy.rise, 0.03f) << c.what;
        // With it the mesh is the plane it tessellates: no jump, and it ends
        // where it ends on a flat box.
        EXPECT_LT(smooth.rise, 1e-3f) << c.what;
        EXPECT_LT(smooth.upward, 0.05f) << c.what;
        EXPECT_NEAR(smooth.end.x, flat.end.x, c.agree) << c.what;
        EXPECT_NEAR(smooth.end.z, flat.end.z, c.agree) << c.what;
    }
}

TEST(PhysicsKitContactTests, OnlyATriangleMeshKeepsTheSmoothFlagAndTheSameRollReplaysExactly)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ShapeDesc convex;
    convex.type = PhysicsKit::kShapeConvex;
    convex.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    convex.meshFlags = PhysicsKit::kMeshSmoothSphereCollisions;
    PhysicsKit::ShapeDesc mesh = convex;
    mesh.type = PhysicsKit::kShapeMesh;
    mesh.triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    PhysicsKit::ActorDesc desc;
    desc.shapes = {convex, mesh};
    PhysicsKit::Actor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getShape(0)->getMeshFlags(), 0u);
    EXPECT_EQ(actor->getShape(1)->getMeshFlags(), uint32_t{PhysicsKit::kMeshSmoothSphereCollisions});

    const RollResult first = RollOver(0.5f, true, false, 0.5f, 10.0f, 0.5f, true);
    const RollResult second = RollOver(0.5f, true, false, 0.5f, 10.0f, 0.5f, true);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof(RollResult)), 0);
}
