// Boxes, rays, spheres and plane lists: the boundary conventions of every
// test as a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The arguments are the centre and the extent, which is half the size, so this box runs from -1 to
// 1 on each axis and its edges are 2 long.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// The squared distance adds up the excess per axis. For (-3, 0, 3) the point is 2 beyond the box
// in x and 2 beyond it in z, so 4 + 4 = 8. Points inside or on the surface have no excess and give
// 0.
TEST(BoxTests, MembershipAndDistanceCountFacesAsInside)
{
    struct Case
    {
        Vector3f point;
        bool inside;
        float sqrDistance;
    } cases[] = {
        {{1, 0, 0}, true, 0.0f},          // on a face
        {{1, 1, 1}, true, 0.0f},          // on a corner
        {{2, 0, 0}, false, 1.0f},         // one along x
        {{-3, 0, 3}, false, 8.0f},        // outside on two axes
        {{0.5f, -0.5f, 0}, true, 0.0f},   // inside
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inside, kUnitBox.IsInside(c.point)) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_FLOAT_EQ(c.sqrDistance, CalculateSqrDistance(c.point, kUnitBox));
    }
}

// The two tests differ just when the boxes touch. The first box runs from x = 1 to x = 3 and
// shares the face at x = 1, which counts for the inclusive test and not for the strict one.
TEST(BoxTests, OverlapStrictAndInclusive)
{
    struct Case
    {
        AABB other;
        bool strict, inclusive;
    } cases[] = {
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},   // sharing a face
        {AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), true, true}, // overlapping
        {AABB(Vector3f(3, 0, 0), Vector3f(0.5f, 1, 1)), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.strict, IntersectAABBAABB(kUnitBox, c.other));
        EXPECT_EQ(c.inclusive, IntersectAABBAABBInclusive(kUnitBox, c.other));
    }
}

TEST(BoxTests, SphereTouchingAtItsRadiusMisses)
{
    // The nearest point of the box is (1, 0, 0), at a distance of 2. The comparison is strict, so
    // a radius of exactly 2 misses and a slightly larger one hits.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));
}

TEST(BoxTests, AddingEmptyBoxesKeepsTheOther)
{
    const MinMaxAABB valid(Vector3f(-1, 0, 2), Vector3f(1, 3, 4));
    // The empty box has its minimum at plus infinity and its maximum at minus infinity, so taking
    // the smaller minimum and the larger maximum yields the other box without a special case.
    const MinMaxAABB both = AddAABB(MinMaxAABB(), valid);
    EXPECT_EQ(valid.m_Min, both.m_Min);
    EXPECT_EQ(valid.m_Max, both.m_Max);
    const MinMaxAABB none = AddAABB(MinMaxAABB(), MinMaxAABB());
    EXPECT_EQ(Vector3f::infinityVec, none.m_Min);
    EXPECT_EQ(-Vector3f::infinityVec, none.m_Max);
    EXPECT_FALSE(none.IsValid());
    // Each axis is joined on its own: the minimum takes -1 from the first box, -5 from the second
    // and 0 from the second.
    const MinMaxAABB joined = AddAABB(valid, MinMaxAABB(Vector3f(5, -5, 0), Vector3f(6, -4, 1)));
    EXPECT_EQ(Vector3f(-1, -5, 0), joined.m_Min);
    EXPECT_EQ(Vector3f(6, 3, 4), joined.m_Max);
}

// AABB and MinMaxAABB number their corners differently. In the first, index 2 steps along y from
// corner 0; in the second, the corners walk round a face, so index 2 is diagonal to corner 0. Code
// that relies on edges or faces by index must know which box the corners came from.
TEST(BoxTests, CornerOrdersDiffer)
{
    Vector3f centred[8], faces[8];
    kUnitBox.GetVertices(centred);
    MinMaxAABB(kUnitBox).GetVertices(faces);
    EXPECT_EQ(Vector3f(1, -1, -1), centred[1]);
    EXPECT_EQ(Vector3f(-1, 1, -1), centred[2]);
    EXPECT_EQ(Vector3f(1, 1, -1), faces[2]);
    EXPECT_EQ(Vector3f(-1, 1, -1), faces[3]);
    EXPECT_EQ(Vector3f(-1, 1, 1), faces[7]);
}

TEST(BoxTests, RotationAboutZSwapsExtentsAndSlowTransformAgrees)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(2, 1, 3));
    // A quaternion holds the sine and cosine of half the angle, so this value, 45 degrees, makes a
    // turn of 90 degrees.
    const float half = 0.25f * 3.14159265f;
    const Quaternionf q(0, 0, std::sin(half), std::cos(half));
    AABB rotated;
    // The turn swaps the x and y extents, from (2, 1, 3) to (1, 2, 3), and carries the centre (1,
    // 0, 0) to (0, 1, 0) before the offset of 5 in z is added.
    TransformAABB(box, Vector3f(0, 0, 5), q, rotated);
    EXPECT_NEAR(1.0f, rotated.m_Extent.x, 1e-5f);
    EXPECT_NEAR(2.0f, rotated.m_Extent.y, 1e-5f);
    EXPECT_NEAR(3.0f, rotated.m_Extent.z, 1e-5f);
    EXPECT_NEAR(1.0f, rotated.m_Center.y, 1e-5f);
    EXPECT_NEAR(5.0f, rotated.m_Center.z, 1e-5f);
    AABB back;
    // The original box comes back because a quarter turn maps axes onto axes. At other angles the
    // box around a turned box is larger, and going back would not undo that growth.
    InverseTransformAABB(rotated, Vector3f(0, 0, 5), q, back);
    EXPECT_NEAR(1.0f, back.m_Center.x, 1e-5f);
    EXPECT_NEAR(2.0f, back.m_Extent.x, 1e-5f);

    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 1), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 1, 0.5f));
    AABB fast, slow;
    TransformAABB(box, m, fast);
    // The slow version serves as the reference. The matrix mixes rotation with uneven scale, so
    // the two must agree beyond the simple quarter turn.
    TransformAABBSlow(box, m, slow);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(slow.m_Center[i], fast.m_Center[i], 1e-4f);
        EXPECT_NEAR(slow.m_Extent[i], fast.m_Extent[i], 1e-4f);
    }
}

TEST(RayTests, RayAgainstBox)
{
    float t0 = 99, t1 = 99;
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kUnitBox, &t0, &t1));
    // The ray starts inside the box, so its entry lies behind the origin and is negative, yet the
    // ray still counts as a hit.
    EXPECT_LT(t0, 0.0f);
    EXPECT_GT(t1, 0.0f);
    // Results are in multiples of the direction vector, which has length 2 here and is not
    // normalised. The entry is at -5 + 2 * 2 = -1 and the exit at -5 + 3 * 2 = 1.
    ASSERT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), kUnitBox, &t0, &t1));
    EXPECT_FLOAT_EQ(2.0f, t0);
    EXPECT_FLOAT_EQ(3.0f, t1);
    // The line does pass through the box, but behind the origin, so the ray misses. The next ray
    // runs parallel to x at y = 3 and never enters the box's y range.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), kUnitBox, &t0));
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), kUnitBox, &t0));
}

TEST(RayTests, RayAgainstTriangleHitsBothFacesAndWritesOnlyOnHit)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1;
    ASSERT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 2), Vector3f(0, 0, -1)), a, b, c, &t));
    EXPECT_FLOAT_EQ(2.0f, t);
    ASSERT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, -3), Vector3f(0, 0, 1)), a, b, c, &t));
    EXPECT_FLOAT_EQ(3.0f, t);
    // The marker value must survive the three misses below: past the slanted edge, since 0.8 + 0.8
    // is more than 1, then pointing away, then parallel to the triangle.
    t = 42;
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.8f, 0.8f, 2), Vector3f(0, 0, -1)), a, b, c, &t));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 2), Vector3f(0, 0, 1)), a, b, c, &t));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 1), Vector3f(1, 0, 0)), a, b, c, &t));
    EXPECT_EQ(42.0f, t);
    // A ray that starts on the triangle hits at distance 0, and the output pointer may be left
    // out.
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, 1)), a, b, c));
}

TEST(RayTests, PlanesAndSegments)
{
    const Plane floor(Vector3f(0, 1, 0), 0.0f);
    float t = 7;
    // A slope of 5e-7 counts as parallel to the plane, so the call fails and leaves t alone
    // instead of returning a huge distance.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 1, 0), Vector3f(1, 5e-7f, 0)), floor, &t));
    EXPECT_EQ(7.0f, t);
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, -1, 0)), floor, &t));
    EXPECT_FLOAT_EQ(2.0f, t);
    // A start on the plane gives a distance of 0, which is written to t but reported as no hit.
    // Callers must not take a written t for a hit.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), floor, &t));
    EXPECT_FLOAT_EQ(0.0f, t);
    Vector3f hit;
    // The segment ends exactly on the plane, and its end point counts as a hit. The second segment
    // stops at y = 1, short of the plane.
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 3, 0), Vector3f(0, 0, 0), floor, &hit));
    EXPECT_EQ(Vector3f(0, 0, 0), hit);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 3, 0), Vector3f(0, 1, 0), floor, &hit));
}

TEST(FrustumTests, MasksAndDistances)
{
    // x >= 0 and x <= 1 and y >= 0.
    const Plane planes[3] = {Plane(Vector3f(1, 0, 0), 0), Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 0)};
    // This box covers x from -6 to -4 and is wholly behind plane 0. The next one covers y from -6
    // to -4 and is wholly behind plane 2.
    const AABB left(Vector3f(-5, 5, 0), Vector3f(1, 1, 1));
    const AABB low(Vector3f(0.5f, -5, 0), Vector3f(1, 1, 1));
    // Bit i of the mask switches plane i on, so 0b101 tests planes 0 and 2. A box is rejected when
    // it is wholly behind one of the tested planes, and 0b110 lets this one pass because plane 0
    // is left out.
    EXPECT_FALSE(IntersectAABBFrustum(left, planes, 0b101));
    EXPECT_TRUE(IntersectAABBFrustum(left, planes, 0b110));
    EXPECT_FALSE(IntersectAABBFrustum(low, planes, 0b101));
    EXPECT_TRUE(IntersectAABBFrustum(low, planes, 0b011));
    // With no plane to test, nothing can reject the box, so it counts as intersecting.
    EXPECT_TRUE(IntersectAABBFrustum(left, planes, 0));
    EXPECT_FALSE(IntersectAABBPlaneBounds(left, planes, 3));
    EXPECT_TRUE(IntersectAABBPlaneBounds(left, planes, 0));
    EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), planes, 3));
    // The point lies at -3, 4 and -1 from the three planes. The result is the smallest amount by
    // which it fails a plane, 1, and not the larger 3 or the straight-line distance.
    EXPECT_FLOAT_EQ(1.0f, PointDistanceToFrustum(Vector4f(-3, -1, 0, 1), planes, 3));
    EXPECT_FLOAT_EQ(0.0f, PointDistanceToFrustum(Vector4f(0.5f, 1, 0, 1), planes, 3));
    EXPECT_FLOAT_EQ(0.0f, PointDistanceToFrustum(Vector4f(-3, -1, 0, 1), planes, 0));
}

// Each run of three indices is a triangle, and every second one has its first two indices swapped
// to keep the winding. Runs that repeat an index are dropped but still count for the alternation.
// In the second case 3, 4, 5 is the sixth run, so it comes out as 4, 3, 5.
TEST(StripTests, DestripifyDropsDegeneratesAndKeepsWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 3, 4, 5}, {0, 1, 2, 4, 3, 5}},
        {{0, 1}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        // The list starts with a marker, since Destripify appends to what is there and does not
        // clear it.
        std::vector<uint32_t> out = {77};
        Destripify(c.strip.data(), static_cast<int>(c.strip.size()), out);
        std::vector<uint32_t> expected = {77};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, out);
        EXPECT_EQ(static_cast<int>(c.triangles.size() / 3),
                  CountTrianglesInStrip(c.strip.data(), static_cast<int>(c.strip.size())));
    }
}

TEST(StripTests, StripifyRoundTripsAQuadAndRefusesEmptyInput)
{
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    // The old content must be gone after the call. A leftover 9 would become part of the strip and
    // change the triangles that come back.
    std::vector<uint32_t> strip = {9};
    ASSERT_TRUE(Stripify(quad, 6, strip));
    std::vector<uint16_t> strip16(strip.begin(), strip.end());
    std::vector<uint32_t> back;
    Destripify(strip16.data(), static_cast<int>(strip16.size()), back);
    ASSERT_EQ(6u, back.size());
    // The same two triangles come back, each with its winding (as a rotation).
    auto canonical = [](std::vector<uint32_t> tri) {
        // Turning the smallest index to the front keeps the cyclic order and thus the winding: 2,
        // 1, 3 becomes 1, 3, 2. A flipped triangle would give 1, 2, 3 and fail the comparison.
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        return tri;
    };
    std::vector<std::vector<uint32_t>> got = {canonical({back[0], back[1], back[2]}),
                                              canonical({back[3], back[4], back[5]})};
    // The strip may return the triangles in either order, so they are sorted before comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 3, 2}}), got);

    std::vector<uint32_t> none = {5};
    // Empty input is refused, and the output list is still cleared, so a caller cannot go on with
    // old indices after a failure.
    EXPECT_FALSE(Stripify(quad, 0, none));
    EXPECT_TRUE(none.empty());
}
}
