// Scene queries of the physics kit: ray casts against every shape kind with
// hand-computed hits, group masks, shape kinds, ray exclusion, AABB overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
using namespace PhysicsKit;  // NOLINT: test-local

// The group is a number, while the queries take a mask of groups: group g is selected by the bit 1
// << g. The default group 0 therefore answers to the mask 1, which many tests below pass.
PhysicsKit::ShapeDesc MakeBox(float hx, float hy, float hz, uint16_t group = 0)
{
    PhysicsKit::ShapeDesc s;
    s.type = kShapeBox;
    s.halfExtents = {hx, hy, hz};
    s.group = group;
    return s;
}

// Leaves the actor's dynamic setting at its default, which makes it static: searches for dynamic
// shapes do not find these actors. A failed creation comes back as null for the caller to assert
// on.
PhysicsKit::Actor* AddStatic(Scene& scene, PhysicsKit::ShapeDesc shape, Vec3 position)
{
    ActorDesc desc;
    desc.globalPose.position = position;
    desc.shapes.push_back(std::move(shape));
    return scene.createActor(desc);
}

// The direction has length 1, so the expected distance is simply the starting height less the
// height of the surface: from 10 down to a top at 2.5 it is 7.5.
Ray DownFrom(float x, float y, float z)
{
    return Ray{{x, y, z}, {0.0f, -1.0f, 0.0f}};
}

struct KitMessages
{
    std::vector<std::string> lines;
    KitMessages()
    {
        SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    ~KitMessages() { SetErrorOutput(nullptr); }
};

struct QueryHitCase
{
    const char* name;
    ShapeDesc shape;
    Vec3 position;
    Ray ray;
    Vec3 point;
    Vec3 normal;
    float distance;
};

PhysicsKit::ShapeDesc MakeSphere(float r)
{
    ShapeDesc s;
    s.type = kShapeSphere;
    s.radius = r;
    return s;
}

// The height runs between the centres of the end spheres, so the whole length is h + 2r: radius
// 0.5 and height 2 make a capsule 3 long, from -1.5 to 1.5 when centred.
PhysicsKit::ShapeDesc MakeCapsule(float r, float h)
{
    ShapeDesc s;
    s.type = kShapeCapsule;
    s.radius = r;
    s.height = h;
    return s;
}

PhysicsKit::ShapeDesc MakeQuadMesh()
{
    // A 4 x 4 quad at y = 0, two triangles wound to face up.
    ShapeDesc s;
    s.type = kShapeMesh;
    s.points = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    // The order of these triangles gives the face numbers 0 and 1 that mesh hits report, and the
    // order of the corners gives both the upward normal and the meaning of the barycentric
    // coordinates. Changing either breaks the tests that read them.
    s.triangles = {0, 2, 1, 0, 3, 2};
    return s;
}

PhysicsKit::ShapeDesc MakeTetraHull()
{
    ShapeDesc s;
    s.type = kShapeConvex;
    // The last point lies inside the tetrahedron formed by the other four, so it must not affect
    // the hull: a ray from above still meets the apex at y = 2.
    s.points = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 2, 0}, {0, 0.5f, 0}};
    return s;
}
}  // namespace

TEST(PhysicsKitQueryTests, RaycastHitsEveryShapeKindWhereGeometrySays)
{
    // Expected values are worked out from the geometry. The box side at x = 5 with half extent 1
    // begins at 4. The off-centre ray passes the unit sphere at y = 0.6, where the surface is at x
    // = -sqrt(1 - 0.36) = -0.8; it starts at -5, so the distance is 4.2, and on a unit sphere at
    // the origin the normal equals the point.
    const QueryHitCase cases[] = {
        {"box top", MakeBox(1, 0.5f, 1), {0, 2, 0}, DownFrom(0.25f, 10, 0), {0.25f, 2.5f, 0}, {0, 1, 0}, 7.5f},
        {"box side", MakeBox(1, 1, 1), {5, 0, 0}, Ray{{0, 0, 0}, {1, 0, 0}}, {4, 0, 0}, {-1, 0, 0}, 4.0f},
        {"sphere", MakeSphere(2), {0, 0, 0}, DownFrom(0, 10, 0), {0, 2, 0}, {0, 1, 0}, 8.0f},
        {"sphere off centre", MakeSphere(1), {0, 0, 0}, Ray{{-5, 0.6f, 0}, {1, 0, 0}}, {-0.8f, 0.6f, 0},
         {-0.8f, 0.6f, 0}, 4.2f},
        // Height 2 between the sphere centres: the top cap reaches y = 1 + 0.5.
        {"capsule cap", MakeCapsule(0.5f, 2), {0, 0, 0}, DownFrom(0, 10, 0), {0, 1.5f, 0}, {0, 1, 0}, 8.5f},
        {"capsule side", MakeCapsule(0.5f, 2), {0, 0, 0}, Ray{{-5, 0.3f, 0}, {1, 0, 0}}, {-0.5f, 0.3f, 0},
         {-1, 0, 0}, 4.5f},
        {"mesh", MakeQuadMesh(), {0, 1, 0}, DownFrom(0.5f, 5, 0.5f), {0.5f, 1, 0.5f}, {0, 1, 0}, 4.0f},
        {"convex apex", MakeTetraHull(), {0, 0, 0}, DownFrom(0, 10, 0), {0, 2, 0}, {0, 1, 0}, 8.0f},
    };
    for (const QueryHitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new scene for each case leaves the shape under test as the one thing the ray can meet.
        auto scene = CreateScene(SceneDesc{});
        ASSERT_NE(AddStatic(*scene, c.shape, c.position), nullptr);
        RaycastHit hit;
        Shape* shape = scene->raycastClosestShape(c.ray, kAllShapes, hit, 0xFFFFFFFFu, 100.0f);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(hit.shape, shape);
        // The library keeps a small collision margin around convex shapes.
        const float tolerance = c.shape.type == kShapeConvex ? 0.05f : 2e-3f;
        EXPECT_NEAR(hit.worldImpact.x, c.point.x, tolerance);
        EXPECT_NEAR(hit.worldImpact.y, c.point.y, tolerance);
        EXPECT_NEAR(hit.worldImpact.z, c.point.z, tolerance);
        EXPECT_NEAR(hit.worldNormal.x, c.normal.x, 1e-2f);
        EXPECT_NEAR(hit.worldNormal.y, c.normal.y, 1e-2f);
        EXPECT_NEAR(hit.worldNormal.z, c.normal.z, 1e-2f);
        EXPECT_NEAR(hit.distance, c.distance, tolerance);
        // The shape's own ray test agrees with the scene's.
        RaycastHit own;
        // The scene's query and the shape's own test are asked the same question, so a difference
        // in how either places the shape would show here.
        ASSERT_TRUE(shape->raycast(c.ray, 100.0f, own));
        EXPECT_NEAR(own.distance, c.distance, tolerance);
        // Too short a ray finds nothing.
        EXPECT_EQ(scene->raycastClosestShape(c.ray, kAllShapes, hit, 0xFFFFFFFFu, c.distance - 0.1f), nullptr);
        // A ray ending 0.1 before the surface has to miss in both tests. For the box top that is a
        // reach of 7.4, which stops at y = 2.6, above the top at 2.5.
        EXPECT_FALSE(shape->raycast(c.ray, c.distance - 0.1f, own));
    }
}

TEST(PhysicsKitQueryTests, MeshHitsGiveTheirTriangleAndBarycentricCoordinates)
{
    auto scene = CreateScene(SceneDesc{});
    ASSERT_NE(AddStatic(*scene, MakeQuadMesh(), {0, 0, 0}), nullptr);
    RaycastHit hit;
    // (1, 0, -1) lies in triangle 0 (vertices 0, 2, 1): p = a + u (c - a) ... solved by hand:
    // with a = (-2, -2), b = (2, 2), c = (2, -2) in x/z, p = (1, -1) gives u = 0.25, v = 0.5.
    ASSERT_NE(scene->raycastClosestShape(DownFrom(1, 5, -1), kAllShapes, hit, 1u, 10.0f), nullptr);
    EXPECT_EQ(hit.faceID, 0);
    // The corners in the triangle's own order are a, b and c, and u weighs b while v weighs c. In
    // z, -2 + 4u = -1 gives u = 0.25; in x, -2 + 4u + 4v = 1 then gives v = 0.5. Swapping the two
    // weights would fail here, as they differ.
    EXPECT_NEAR(hit.u, 0.25f, 1e-3f);
    EXPECT_NEAR(hit.v, 0.5f, 1e-3f);
    // The quad's diagonal runs along x = z. The point (-1, 1) is on the other side of it from (1,
    // -1), in the second triangle.
    ASSERT_NE(scene->raycastClosestShape(DownFrom(-1, 5, 1), kAllShapes, hit, 1u, 10.0f), nullptr);
    EXPECT_EQ(hit.faceID, 1);
}

TEST(PhysicsKitQueryTests, FlippedMeshFacesDown)
{
    auto scene = CreateScene(SceneDesc{});
    ShapeDesc mesh = MakeQuadMesh();
    mesh.flipNormals = true;
    ASSERT_NE(AddStatic(*scene, mesh, {0, 0, 0}), nullptr);
    RaycastHit hit;
    // The ray comes from below, the side the flipped mesh faces, and the normal points back
    // against it.
    ASSERT_NE(scene->raycastClosestShape(Ray{{0.5f, -5, 0.5f}, {0, 1, 0}}, kAllShapes, hit, 1u, 10.0f), nullptr);
    EXPECT_NEAR(hit.worldNormal.y, -1.0f, 1e-4f);
}

TEST(PhysicsKitQueryTests, GroupMaskShapeKindAndRayExclusionFilterHits)
{
    auto scene = CreateScene(SceneDesc{});
    // Three boxes stacked under the ray: group 31 on top, group 3, then a
    // trigger that excludes ray casts.
    ASSERT_NE(AddStatic(*scene, MakeBox(1, 0.5f, 1, 31), {0, 6, 0}), nullptr);
    ASSERT_NE(AddStatic(*scene, MakeBox(1, 0.5f, 1, 3), {0, 3, 0}), nullptr);
    ShapeDesc hidden = MakeBox(1, 0.5f, 1, 0);
    // This is the one shape in group 0, so the mask 1 << 0 selects nothing but it, and finding
    // nothing shows that the flag hides it from rays.
    hidden.flags = kTriggerEnable | kDisableRaycasting;
    ASSERT_NE(AddStatic(*scene, hidden, {0, 0, 0}), nullptr);
    ActorDesc moving;
    moving.dynamic = true;
    moving.globalPose.position = {0, -3, 0};
    moving.shapes.push_back(MakeBox(1, 0.5f, 1, 3));
    // A kinematic body is still a dynamic shape to the queries. It shares group 3 with the static
    // box at y = 3 and lies below it, so a ray reaches it first just when static shapes are left
    // out.
    moving.body.flags = kBodyKinematic;
    ASSERT_NE(scene->createActor(moving), nullptr);

    struct MaskCase
    {
        uint32_t mask;
        ShapesType type;
        float expectedTopY;  // NaN: no hit
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The tops are at 6.5, 3.5 and -2.5 for the boxes that rays can meet. Mask 1 << 3 over all
    // shapes stops at 3.5 and over dynamic shapes at -2.5. Bit 31 tests the highest group, the
    // empty mask selects nothing, and group 5 has no members.
    const MaskCase cases[] = {
        {0xFFFFFFFFu, kAllShapes, 6.5f},  {1u << 31, kAllShapes, 6.5f}, {1u << 3, kAllShapes, 3.5f},
        {1u << 3, kDynamicShapes, -2.5f}, {1u << 0, kAllShapes, none},  {0u, kAllShapes, none},
        {1u << 5, kAllShapes, none},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        Shape* shape = scene->raycastClosestShape(DownFrom(0, 20, 0), c.type, hit, c.mask, FLT_MAX);
        // NaN does not compare equal to anything, itself included, so the marker for "no hit" has
        // to be tested with isnan.
        if (std::isnan(c.expectedTopY))
        {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_NEAR(hit.worldImpact.y, c.expectedTopY, 1e-3f);
    }
}

TEST(PhysicsKitQueryTests, RaycastAllReportsEveryShapeAndReceiverCanStop)
{
    auto scene = CreateScene(SceneDesc{});
    // Centres at x = 2, 5 and 8 with half extent 0.5 put the near faces at 1.5, 4.5 and 7.5.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(AddStatic(*scene, MakeBox(0.5f, 0.5f, 0.5f), {static_cast<float>(3 * i + 2), 0, 0}), nullptr);
    struct Collect : UserRaycastReport
    {
        std::vector<float> distances;
        size_t stopAfter = 100;
        bool onHit(const RaycastHit& h) override
        {
            // The hit is stored before the limit is compared, so the one that ends the search is
            // kept: with stopAfter at 1 the receiver gets one hit, then returns false to stop, and
            // the query also counts it.
            distances.push_back(h.distance);
            return distances.size() < stopAfter;
        }
    } all;
    const Ray ray{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(scene->raycastAllShapes(ray, all, kAllShapes, 1u, std::numeric_limits<float>::infinity()), 3);
    // Sorted because the test does not rely on the order in which hits are reported.
    std::vector<float> sorted = all.distances;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_NEAR(sorted[0], 1.5f, 1e-3f);
    EXPECT_NEAR(sorted[1], 4.5f, 1e-3f);
    EXPECT_NEAR(sorted[2], 7.5f, 1e-3f);

    Collect first;
    first.stopAfter = 1;
    EXPECT_EQ(scene->raycastAllShapes(ray, first, kAllShapes, 1u, 100.0f), 1);
    Collect shortRay;
    // A reach of 5 takes in the faces at 1.5 and 4.5 but not the one at 7.5.
    EXPECT_EQ(scene->raycastAllShapes(ray, shortRay, kAllShapes, 1u, 5.0f), 2);
}

// A ray through a closed mesh crosses its triangles twice: the shape is
// still one hit, its nearest.
TEST(PhysicsKitQueryTests, RaycastAllReportsAShapeCrossedMoreThanOnceOnceAtItsNearestHit)
{
    auto scene = CreateScene(SceneDesc{});
    ShapeDesc cube;
    cube.type = kShapeMesh;
    cube.points = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Two triangles for each of the six sides, wound to face outwards. The mesh is closed, so a
    // ray from above enters at the top and leaves at the bottom.
    cube.triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                      3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    ASSERT_NE(AddStatic(*scene, cube, {0, 0, 0}), nullptr);
    ASSERT_NE(AddStatic(*scene, MakeBox(1, 0.5f, 1), {0, -4, 0}), nullptr);
    struct Collect : UserRaycastReport
    {
        std::vector<RaycastHit> hits;
        bool onHit(const RaycastHit& h) override
        {
            hits.push_back(h);
            return true;
        }
    } all;
    // The ray is placed off the line x = z, along which both the top and the bottom of the cube
    // are split, so it crosses one triangle on each. The crossings are at distances 4 and 6, and
    // the box's top at y = -3.5 is at 8.5; two shapes give two hits, not three.
    EXPECT_EQ(scene->raycastAllShapes(DownFrom(0.3f, 5, -0.6f), all, kAllShapes, 1u, 100.0f), 2);
    ASSERT_EQ(all.hits.size(), 2u);
    // The receiver takes hits in whatever order they come; sorting by distance makes the first one
    // the cube.
    std::sort(all.hits.begin(), all.hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    EXPECT_NEAR(all.hits[0].distance, 4.0f, 1e-3f);  // the cube's top, not its bottom as well
    EXPECT_NEAR(all.hits[0].worldNormal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(all.hits[1].distance, 8.5f, 1e-3f);  // the box below
    EXPECT_NE(all.hits[0].shape, all.hits[1].shape);
}

TEST(PhysicsKitQueryTests, ZeroNonFiniteAndDegenerateRaysFindNothing)
{
    auto scene = CreateScene(SceneDesc{});
    ASSERT_NE(AddStatic(*scene, MakeSphere(1), {0, 0, 0}), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct RayCase
    {
        Ray ray;
        float distance;
    };
    // The sphere stands right under the starting point, so an ordinary ray of length 10 would meet
    // it at 4. The misses below therefore come from the bad input: lengths of 0, -1 and NaN, a
    // direction of zero, a NaN in the origin and an infinite direction.
    const RayCase cases[] = {
        {DownFrom(0, 5, 0), 0.0f},          {DownFrom(0, 5, 0), -1.0f},     {DownFrom(0, 5, 0), nan},
        {Ray{{0, 5, 0}, {0, 0, 0}}, 10.0f}, {Ray{{nan, 5, 0}, {0, -1, 0}}, 10.0f},
        {Ray{{0, 5, 0}, {0, -inf, 0}}, 10.0f},
    };
    for (const RayCase& c : cases)
    {
        RaycastHit hit;
        EXPECT_EQ(scene->raycastClosestShape(c.ray, kAllShapes, hit, ~0u, c.distance), nullptr);
    }
    // +infinity reaches as far as the largest float.
    RaycastHit hit;
    // Infinity is the one non-finite length that is accepted, and here it finds the sphere's top
    // at 5 - 1 = 4.
    ASSERT_NE(scene->raycastClosestShape(DownFrom(0, 5, 0), kAllShapes, hit, ~0u, inf), nullptr);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST(PhysicsKitQueryTests, FarAwayRayKeepsItsDistancePrecise)
{
    auto scene = CreateScene(SceneDesc{});
    ASSERT_NE(AddStatic(*scene, MakeBox(1, 1, 1), {0, 0, 0}), nullptr);
    RaycastHit hit;
    // The box's top is 1001 - 1 = 1000 away while the ray may reach as far as a float goes. The
    // distance must not lose precision to that length, and the side offsets of 0.2 and 0.3 keep
    // the ray off the box's centre line.
    ASSERT_NE(scene->raycastClosestShape(DownFrom(0.2f, 1001, 0.3f), kAllShapes, hit, ~0u, FLT_MAX), nullptr);
    EXPECT_NEAR(hit.distance, 1000.0f, 0.01f);
}

TEST(PhysicsKitQueryTests, OverlapAABBFindsMeetingShapesUpToTheLimit)
{
    auto scene = CreateScene(SceneDesc{});
    // A row of 10 unit boxes at x = 0, 2, ..., 18 on alternating groups.
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(AddStatic(*scene, MakeBox(0.5f, 0.5f, 0.5f, static_cast<uint16_t>(i % 2)),
                            {static_cast<float>(2 * i), 0, 0}),
                  nullptr);
    // Larger than the number of boxes, so in the queries that pass 16 the array does not limit the
    // count.
    Shape* found[16];
    // x from 1.5 to 6.5 meets the boxes at 2, 4 and 6 (touching 1.5 counts).
    EXPECT_EQ(scene->overlapAABBShapes({1.5f, -1, -1}, {6.5f, 1, 1}, kAllShapes, 16, found, ~0u), 3);
    // Group 0 holds the box at 4, group 1 those at 2 and 6.
    EXPECT_EQ(scene->overlapAABBShapes({1.5f, -1, -1}, {6.5f, 1, 1}, kAllShapes, 16, found, 1u), 1);
    // Masks 1, 2 and 4 stand for groups 0, 1 and 2. The boxes at 2 and 6 come from odd i and so
    // are in group 1; group 2 is empty.
    EXPECT_EQ(scene->overlapAABBShapes({1.5f, -1, -1}, {6.5f, 1, 1}, kAllShapes, 16, found, 2u), 2);
    EXPECT_EQ(scene->overlapAABBShapes({1.5f, -1, -1}, {6.5f, 1, 1}, kAllShapes, 16, found, 4u), 0);
    // The boxes are all static, so a search for dynamic shapes comes back empty with every group
    // allowed.
    EXPECT_EQ(scene->overlapAABBShapes({1.5f, -1, -1}, {6.5f, 1, 1}, kDynamicShapes, 16, found, ~0u), 0);
    // With ten boxes in range and room for four, the result is 4: it counts what was written to
    // the array, not what was there to be found.
    EXPECT_EQ(scene->overlapAABBShapes({-5, -1, -1}, {50, 1, 1}, kAllShapes, 4, found, ~0u), 4);
    EXPECT_EQ(scene->overlapAABBShapes({-5, -1, -1}, {50, 1, 1}, kAllShapes, 16, found, ~0u), 10);
    EXPECT_EQ(scene->overlapAABBShapes({100, 100, 100}, {101, 101, 101}, kAllShapes, 16, found, ~0u), 0);
    // Reads the pointers written by the query that found all ten. It counts on the later, empty
    // query having left the array as it was.
    for (int i = 0; i < 10; ++i)
    {
        Vec3 lo, hi;
        found[i]->getWorldBounds(lo, hi);
        EXPECT_LE(lo.y, -0.5f + 1e-3f);
    }
}

TEST(PhysicsKitQueryTests, OverlapAABBMeetsEveryShapeKindByItsBoundsAndLayer)
{
    struct OverlapCase
    {
        const char* name;
        ShapeDesc shape;
        // Measured along x from the actor's position. The hull's corners go out to 1 and the
        // quad's to 2, so for the mesh the bounds end at 12.
        float reach;  // the shape's bounds end at x = 10 + reach
    };
    const OverlapCase cases[] = {
        {"box", MakeBox(1, 1, 1), 1.0f},
        {"sphere", MakeSphere(0.75f), 0.75f},
        // Radius 0.5, height 2 along y: half a unit across in x.
        {"capsule", MakeCapsule(0.5f, 2), 0.5f},
        {"convex", MakeTetraHull(), 1.0f},
        {"mesh", MakeQuadMesh(), 2.0f},
    };
    for (const OverlapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto scene = CreateScene(SceneDesc{});
        ShapeDesc shape = c.shape;
        // Group 9 is set on a copy of the shape, as the table is constant. A group other than the
        // default 0 lets the mask tests tell a real group from one left unset.
        shape.group = 9;
        ASSERT_NE(AddStatic(*scene, shape, {10, 0, 0}), nullptr);
        Shape* found[2] = {nullptr, nullptr};
        // A box from just inside the bounds' far side meets the shape; one
        // beyond them does not (the library pads bounds by a small margin).
        const float edge = 10.0f + c.reach;
        // For the unit box this query starts at x = 10.99, just inside the bounds, and the next
        // starts at 11.1, farther out than the library's padding. The thin range around y = 0
        // still meets the flat mesh and the hull's base, which both lie at y = 0.
        EXPECT_EQ(scene->overlapAABBShapes({edge - 0.01f, -0.1f, -0.1f}, {edge + 1, 0.1f, 0.1f}, kAllShapes, 2, found,
                                           1u << 9),
                  1);
        EXPECT_EQ(found[0]->getType(), c.shape.type);
        EXPECT_EQ(scene->overlapAABBShapes({edge + 0.1f, -0.1f, -0.1f}, {edge + 1, 0.1f, 0.1f}, kAllShapes, 2, found,
                                           1u << 9),
                  0);
        // The same region with every group but 9 allowed: the shape is in place but its group is
        // not asked for.
        EXPECT_EQ(scene->overlapAABBShapes({edge - 0.01f, -0.1f, -0.1f}, {edge + 1, 0.1f, 0.1f}, kAllShapes, 2, found,
                                           ~(1u << 9)),
                  0);
    }
}

TEST(PhysicsKitQueryTests, ChangedGroupsTakeEffectForQueriesAndPairs)
{
    auto scene = CreateScene(SceneDesc{});
    Actor* wall = AddStatic(*scene, MakeBox(1, 1, 1, 2), {0, 0, 0});
    ASSERT_NE(wall, nullptr);
    RaycastHit hit;
    const Ray ray = DownFrom(0, 5, 0);
    EXPECT_NE(scene->raycastClosestShape(ray, kAllShapes, hit, 1u << 2, 10.0f), nullptr);
    // The change has to reach the scene's queries at once: no step is run between it and the ray
    // casts that follow.
    wall->getShape(0)->setGroup(6);
    EXPECT_EQ(wall->getShape(0)->getGroup(), 6);
    EXPECT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, 1u << 2, 10.0f), nullptr);
    EXPECT_NE(scene->raycastClosestShape(ray, kAllShapes, hit, 1u << 6, 10.0f), nullptr);

    // A body resting on the wall falls through once the two groups may no
    // longer touch, although their pair was found before.
    ActorDesc ball;
    ball.dynamic = true;
    // The wall's top is at y = 1, so a ball of radius 0.5 starts in contact with it, at its
    // resting height of 1.5.
    ball.globalPose.position = {0, 1.5f, 0};
    ball.shapes.push_back(MakeSphere(0.5f));
    Actor* body = scene->createActor(ball);
    ASSERT_NE(body, nullptr);
    // These steps let the pair of ball and wall be found and their contact set up, so the flag
    // changed next has to act on an existing pair.
    for (int i = 0; i < 30; ++i)
        scene->simulate(0.02f);
    EXPECT_NEAR(body->getGlobalPose().position.y, 1.5f, 0.05f);
    // Names the ball's default group 0 and the wall's new group 6. With the wall's old group 2 the
    // pair would still collide.
    scene->setGroupCollisionFlag(0, 6, false);
    for (int i = 0; i < 30; ++i)
        scene->simulate(0.02f);
    // In 30 steps, 0.6 s, free fall covers about 1.8 m, which takes the centre from 1.5 to about
    // -0.3, well inside the wall.
    EXPECT_LT(body->getGlobalPose().position.y, 0.0f);
}

TEST(PhysicsKitQueryTests, MovedStaticActorIsFoundWhereItIsBeforeAnyStep)
{
    std::unique_ptr<Scene> scene = CreateScene(SceneDesc{});
    Actor* actor = AddStatic(*scene, MakeBox(1, 1, 1), Vec3{0, 0, 0});
    ASSERT_NE(actor, nullptr);
    Pose moved;
    moved.position = Vec3{10, 0, 0};
    // Static actors do not move in a step, so the move itself has to update what the queries
    // search. The checks below run without any step in between.
    ASSERT_TRUE(actor->setGlobalPose(moved));
    RaycastHit hit;
    // The place it left must be empty; a search structure still holding the old bounds would send
    // this ray to the wrong position.
    EXPECT_EQ(scene->raycastClosestShape(DownFrom(0, 5, 0), kAllShapes, hit, 0xFFFFFFFFu, 100.0f), nullptr);
    ASSERT_EQ(scene->raycastClosestShape(DownFrom(10, 5, 0), kAllShapes, hit, 0xFFFFFFFFu, 100.0f),
              actor->getShape(0));
    EXPECT_NEAR(hit.worldImpact.y, 1.0f, 1e-4f);
    Shape* found[4] = {};
    // The overlap search is checked as well as the rays, over the box's full extent in x from 9 to
    // 11.
    EXPECT_EQ(scene->overlapAABBShapes(Vec3{9, -1, -1}, Vec3{11, 1, 1}, kAllShapes, 4, found, 0xFFFFFFFFu), 1);
}
