// Contacts in the physics kit: anisotropic friction of a box on a slope and
// pushed over a floor, measured against hand values along and across the
// material's direction; and replay determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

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
    auto run = [] {
        auto scene = PhysicsKit::CreateScene({});
        const int grain = scene->createMaterial(Grain(true));
        PhysicsKit::ActorDesc surface;
        surface.globalPose.rotation = AboutAxis(0, 0, 1, 0.3f);
        PhysicsKit::ShapeDesc ground;
        ground.halfExtents = {5.0f, 0.5f, 5.0f};
        surface.shapes.push_back(ground);
        scene->createActor(surface);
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
            boxes.push_back(scene->createActor(box));
        }
        for (int i = 0; i < 60; ++i)
        {
            scene->simulate(kContactStep);
            scene->fetchResults();
        }
        std::vector<PhysicsKit::Pose> poses;
        for (PhysicsKit::Actor* b : boxes)
            poses.push_back(b->getGlobalPose());
        return poses;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(PhysicsKit::Pose)), 0);
}
