// Frustum corners and slices, polygon clipping, hull bounds, the focused
// light hull, frustum spheres and spot-light pyramids.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Geometry/BoundingUtils.h"

namespace
{
// EXPECT_NEAR does not stop the test, so a failing vector reports each axis that is off. The
// tolerance applies per axis, not to the distance between the points.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Elements 12 to 14 are the fourth column in column-major storage. Element 15 stays 1, so
// transformed points keep w = 1 and the divide by w leaves them unscaled.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

// Corners 0 to 3 walk round the z = -1 face and corners 4 to 7 walk round the z = 1 face in the
// same order, so k and k + 4 are the two ends of one side edge. The tests use the array both as
// expected output and, scaled or moved, as frustum input, so changing the order breaks both uses.
const Vector3f kCube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
} // namespace

TEST(FrustumPoints, IdentityGivesTheClipCubeInFaceWalkOrder)
{
    Vector3f points[8];
    GetFrustumPoints(Matrix4x4f::identity, points);
    for (int k = 0; k < 8; ++k)
        ExpectNear(kCube[k], points[k]);
}

TEST(FrustumPoints, TranslationMovesEveryCornerAndZeroWGivesTheOrigin)
{
    Vector3f points[8];
    GetFrustumPoints(Translation(3, 4, 5), points);
    for (int k = 0; k < 8; ++k)
        ExpectNear(kCube[k] + Vector3f(3, 4, 5), points[k]);

    // The last row of the identity is 0, 0, 0, 1, so clearing element 15 makes w zero for any
    // input point. The corners must then come out as the origin and not as infinities or NaN. The
    // points array still holds the moved corners from above, so the zeros have to be written by
    // the call.
    Matrix4x4f flat = Matrix4x4f::identity;
    flat.m_Data[15] = 0.0f;  // w = 0 everywhere
    GetFrustumPoints(flat, points);
    for (int k = 0; k < 8; ++k)
        ExpectNear(Vector3f::zero, points[k]);
}

TEST(FrustumPoints, PerspectiveDivideByW)
{
    // w = 2 for every corner: the corners come out halved.
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[15] = 2.0f;
    Vector3f points[8];
    GetFrustumPoints(m, points);
    for (int k = 0; k < 8; ++k)
        ExpectNear(kCube[k] * 0.5f, points[k]);
}

// Each output corner is interpolated along the side edge from corner k to corner k + 4, with 0 at
// the near face and 1 at the far face. The range 0 to 1 must therefore give back the input
// unchanged.
TEST(FrustumPortion, FractionsSliceFromNearToFar)
{
    Vector3f out[8];
    GetFrustumPortion(kCube, 0.0f, 1.0f, out);
    for (int k = 0; k < 8; ++k)
        ExpectNear(kCube[k], out[k]);

    // The side edges run from z = -1 to z = 1, a length of 2. Fraction 0.25 lands at -1 + 0.25 * 2
    // = -0.5 and fraction 0.5 at 0. The x and y values stay put because the side edges of the cube
    // are parallel.
    GetFrustumPortion(kCube, 0.25f, 0.5f, out);
    for (int k = 0; k < 4; ++k)
    {
        ExpectNear(Vector3f(kCube[k].x, kCube[k].y, -0.5f), out[k]);
        ExpectNear(Vector3f(kCube[k].x, kCube[k].y, 0.0f), out[k + 4]);
    }
}

// A point is kept when dot(normal, point) + d is zero or more. Cap points are the new points made
// where an edge crosses the plane, so they are expected just for the two straddling cases.
TEST(ClipPolysByPlane, KeptBehindAndStraddling)
{
    const Vector3f triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case
    {
        const char* name;
        Plane plane;
        int expectedCount;
        int expectedCaps;
    };
    // The distances of the three corners decide each case. For "one corner kept" they are -0.5,
    // 0.5 and -0.5, so one corner stays and two edges cross, which makes 3 points and 2 caps. For
    // "touching" they are 0, 1 and 0: the corners on the plane are kept as they are and are not
    // reported as caps.
    const Case cases[] = {
        {"wholly kept", Plane(Vector3f(1, 0, 0), 1.0f), 3, 0},
        {"wholly behind", Plane(Vector3f(1, 0, 0), -2.0f), 0, 0},
        // x >= 0.5 removes two corners: one kept corner and two crossings.
        {"one corner kept", Plane(Vector3f(1, 0, 0), -0.5f), 3, 2},
        // y <= 0.5 removes one corner: a quadrilateral.
        {"one corner behind", Plane(Vector3f(0, -1, 0), 0.5f), 4, 2},
        // Points on the plane count as kept.
        {"touching", Plane(Vector3f(1, 0, 0), 0.0f), 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out[8];
        Vector3f caps[8];
        // The count starts at a value that no case expects, so the 0 of the wholly behind case has
        // to be written by the call.
        uint8_t outCount = 99;
        uint8_t capCount = 0;
        const bool result = ClipPolysByPlane(3, triangle, c.plane, outCount, out, capCount, caps);
        // The return value says whether any polygon is left, so it must agree with the point
        // count.
        EXPECT_EQ(c.expectedCount != 0, result);
        EXPECT_EQ(c.expectedCount, outCount);
        EXPECT_EQ(c.expectedCaps, capCount);
        // Crossing points are interpolated and may land a rounding error behind the plane, hence
        // the small negative limit.
        for (int i = 0; i < outCount; ++i)
            EXPECT_GE(c.plane.GetDistanceToPoint(out[i]), -1e-5f);
        for (int i = 0; i < capCount; ++i)
            EXPECT_NEAR(0.0f, c.plane.GetDistanceToPoint(caps[i]), 1e-5f);
    }
}

TEST(ClipPolysByPlane, KeptTriangleIsUnchangedAndStraddlingOrderIsTheEdgeWalk)
{
    const Vector3f triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vector3f out[8], caps[8];
    uint8_t outCount = 0, capCount = 0;
    // The three corners are all at distance 1 from this plane, so nothing is cut and any change of
    // order comes from the walk itself.
    ASSERT_TRUE(ClipPolysByPlane(3, triangle, Plane(Vector3f(0, 0, 1), 1.0f), outCount, out, capCount, caps));
    // Each edge appends its end point: the walk starts at point 1.
    ExpectNear(triangle[1], out[0]);
    ExpectNear(triangle[2], out[1]);
    ExpectNear(triangle[0], out[2]);

    // y <= 0.5: edge 0-1 keeps (1,0,0); edge 1-2 leaves at (0.5,0.5);
    // edge 2-0 comes back in at (0,0.5) then (0,0,0).
    ASSERT_TRUE(ClipPolysByPlane(3, triangle, Plane(Vector3f(0, -1, 0), 0.5f), outCount, out, capCount, caps));
    // The out array still holds three points of the previous call. Stopping here on a wrong count
    // keeps the checks below from reading those.
    ASSERT_EQ(4, outCount);
    ExpectNear(Vector3f(1, 0, 0), out[0]);
    ExpectNear(Vector3f(0.5f, 0.5f, 0), out[1]);
    ExpectNear(Vector3f(0, 0.5f, 0), out[2]);
    ExpectNear(Vector3f(0, 0, 0), out[3]);
}

// The plane would keep both points, at distances 5 and 6, so the refusal comes from the point
// count alone. outCount starts at 7 to show that it is set to 0 on this path too.
TEST(ClipPolysByPlane, FewerThanThreePointsGiveNothing)
{
    const Vector3f segment[2] = {{0, 0, 0}, {1, 0, 0}};
    Vector3f out[4], caps[4];
    uint8_t outCount = 7, capCount = 0;
    EXPECT_FALSE(ClipPolysByPlane(2, segment, Plane(Vector3f(1, 0, 0), 5.0f), outCount, out, capCount, caps));
    EXPECT_EQ(0, outCount);
}

TEST(CalcHullBounds, ScreenXYClampedAndZKept)
{
    // One quad far outside the screen in x and y, at z 3.
    const Vector3f quad[4] = {{-5, -5, 3}, {5, -5, 3}, {5, 5, 3}, {-5, 5, 3}};
    // Faces are passed as one flat point list with a point count per face, so the counts must add
    // up to the length of the list.
    const uint8_t counts[1] = {4};
    // A default box is inverted, with its minimum at plus infinity and its maximum at minus
    // infinity, so the first point added sets both ends.
    MinMaxAABB bounds;
    CalcHullBounds(quad, counts, 1, Plane(Vector3f(0, 0, 1), 10.0f), Matrix4x4f::identity, bounds);
    ExpectNear(Vector3f(-1, -1, 3), bounds.m_Min);
    ExpectNear(Vector3f(1, 1, 3), bounds.m_Max);
}

TEST(CalcHullBounds, ClippedAwayFacesAddNothingAndBoundsAreNotReset)
{
    const Vector3f faces[7] = {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.2f, 0.2f, 0},
                               {0, 0, -9},      {1, 0, -9},      {1, 1, -9},     {0, 1, -9}};
    const uint8_t counts[2] = {3, 4};
    // The box starts out valid and below the triangle. If the call reset it, the minimum would
    // become (0.1, 0.1, 0) instead of staying at -0.5.
    MinMaxAABB bounds(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(-0.4f, -0.4f, -0.4f));
    // z >= -1 keeps the triangle and drops the quad.
    CalcHullBounds(faces, counts, 2, Plane(Vector3f(0, 0, 1), 1.0f), Matrix4x4f::identity, bounds);
    // The dropped quad lies at z = -9, so a minimum z still at -0.5 shows that none of its points
    // were added.
    ExpectNear(Vector3f(-0.5f, -0.5f, -0.5f), bounds.m_Min);
    ExpectNear(Vector3f(0.2f, 0.2f, 0.0f), bounds.m_Max);
}

TEST(FocusedLightHull, FrustumOutsideTheSceneLeavesTheListAlone)
{
    // The moved frustum covers x from 99 to 101 while the scene ends at x = 1, so clipping leaves
    // nothing of it.
    Vector3f frustum[8];
    for (int k = 0; k < 8; ++k)
        frustum[k] = kCube[k] + Vector3f(100, 0, 0);
    // Two marker points are already in the list. The size check catches both clearing and
    // appending, and the value check catches overwriting.
    std::vector<Vector3f> points(2, Vector3f(7, 7, 7));
    CalculateFocusedLightHull(frustum, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)),
                              points);
    ASSERT_EQ(2u, points.size());
    ExpectNear(Vector3f(7, 7, 7), points[1]);
}

TEST(FocusedLightHull, AxisLightLeavesOnTheFaceTowardsTheLight)
{
    // The frustum is the unit cube inside a scene box reaching to y = 10;
    // the light shines straight down, so the rays towards it leave the
    // box through its top face.
    const MinMaxAABB scene(Vector3f(-5, -5, -5), Vector3f(5, 10, 5));
    std::vector<Vector3f> points;
    CalculateFocusedLightHull(kCube, Vector3f(0, -1, 0), scene, points);
    ASSERT_FALSE(points.empty());
    // The list is made of pairs: a point of the clipped frustum, then the point where the ray from
    // it towards the light leaves the scene box. The loop below steps by two and relies on this.
    ASSERT_EQ(0u, points.size() % 2);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        const Vector3f& p = points[i];
        const Vector3f& leave = points[i + 1];
        EXPECT_LE(std::fabs(p.x), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(p.y), 1.0f + 1e-5f);
        // The light travels along -y, so the ray towards it runs along +y and keeps x and z. It
        // leaves the box at its top, y = 10.
        ExpectNear(Vector3f(p.x, 10.0f, p.z), leave);
    }
}

TEST(FocusedLightHull, SceneBoundsClipTheFrustum)
{
    // A frustum twice the scene size: every point ends inside the scene
    // bounds, and the clipped solid spans the scene box.
    Vector3f frustum[8];
    for (int k = 0; k < 8; ++k)
        frustum[k] = kCube[k] * 2.0f;
    const MinMaxAABB scene(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    std::vector<Vector3f> points;
    CalculateFocusedLightHull(frustum, Normalize(Vector3f(1, -1, 0.5f)), scene, points);
    ASSERT_FALSE(points.empty());
    // The box starts empty and grows by the returned points. The limits in the loop show that no
    // point is outside the scene, and the comparison after it shows that the points reach each
    // face.
    MinMaxAABB spanned;
    for (const Vector3f& p : points)
    {
        EXPECT_LE(std::fabs(p.x), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(p.y), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(p.z), 1.0f + 1e-4f);
        spanned.Encapsulate(p);
    }
    ExpectNear(scene.m_Min, spanned.m_Min);
    ExpectNear(scene.m_Max, spanned.m_Max);
}

TEST(FrustumSphere, SphereFrom4PointsOnAKnownSphere)
{
    const Vector3f centre(1, 2, 3);
    const float radius = 2.5f;
    // The four points must not lie in one plane, or they would not fix a single sphere. The last
    // two are opposite ends of a diameter along z, and the first two stand off that line in
    // different directions.
    const Vector3f points[4] = {centre + Vector3f(radius, 0, 0), centre + Vector3f(0, radius, 0),
                                centre + Vector3f(0, 0, radius), centre + Vector3f(0, 0, -radius)};
    Vector3f outCentre;
    float outRadius = 0.0f;
    CalculateSphereFrom4Points(points, outCentre, outRadius);
    ExpectNear(centre, outCentre);
    EXPECT_NEAR(radius, outRadius, 1e-4f);
}

TEST(FrustumSphere, SphereEnclosesTheFrustumCorners)
{
    struct Case
    {
        const char* name;
        // Both faces are squares centred on the z axis: the near one at z = 0 and the far one at z
        // = depth, with these values as half of their edge lengths.
        float nearHalf;
        float farHalf;
        float depth;
    };
    // Narrow slices take the far-diagonal sphere, wide ones the near one,
    // and in between the sphere through four corners.
    const Case cases[] = {{"box", 1.0f, 1.0f, 2.0f}, {"wide far", 0.1f, 4.0f, 1.0f}, {"deep", 1.0f, 1.5f, 20.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f frustum[8];
        for (int k = 0; k < 4; ++k)
        {
            frustum[k] = Vector3f(kCube[k].x * c.nearHalf, kCube[k].y * c.nearHalf, 0.0f);
            frustum[k + 4] = Vector3f(kCube[k].x * c.farHalf, kCube[k].y * c.farHalf, c.depth);
        }
        Vector3f centre;
        float radius = 0.0f;
        CalculateBoundingSphereFromFrustumPoints(frustum, centre, radius);
        // An infinite radius would pass the comparisons below, so it is ruled out first.
        ASSERT_TRUE(std::isfinite(radius));
        for (int k = 0; k < 8; ++k)
            EXPECT_LE(Magnitude(frustum[k] - centre), radius * (1.0f + 1e-4f) + 1e-4f) << "corner " << k;
    }
}

// The far square has a half size of range divided by the cotangent of the half angle: 10 / 1 = 10
// here. Point 0 is the tip at the light's position, and points 1 to 4 walk round the square at z =
// 3 + 10 = 13.
TEST(SpotLightBounds, NinetyDegreeSpotHasAFarSquareOfHalfSizeRange)
{
    SpotLightBounds bounds;
    CalculateSpotLightBounds(10.0f, 1.0f, Translation(1, 2, 3), bounds);
    ExpectNear(Vector3f(1, 2, 3), bounds.points[0]);
    ExpectNear(Vector3f(1 - 10, 2 - 10, 13), bounds.points[1]);
    ExpectNear(Vector3f(1 + 10, 2 - 10, 13), bounds.points[2]);
    ExpectNear(Vector3f(1 + 10, 2 + 10, 13), bounds.points[3]);
    ExpectNear(Vector3f(1 - 10, 2 + 10, 13), bounds.points[4]);

    // A narrower cone (cotangent 2) halves the square.
    CalculateSpotLightBounds(10.0f, 2.0f, Matrix4x4f::identity, bounds);
    // With cotangent 2 the half size is 10 / 2 = 5, while the square stays at the full range of
    // 10.
    ExpectNear(Vector3f(5, 5, 10), bounds.points[3]);
}
