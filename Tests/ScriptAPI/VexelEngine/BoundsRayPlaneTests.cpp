// Bounds, Ray and Plane: box construction and growth, containment,
// squared distance, the slab ray test, the plane ray test and text forms.
#include <gtest/gtest.h>

#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Plane.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_BoundsRayPlaneTests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
// Sets the corners just as they are given, without sorting them;
// ReversedCornersGiveNegativeExtents relies on that. Corners (0, 0, 0) and (1, 1, 1) give centre
// 0.5 and extents 0.5 on each axis.
Bounds FromMinMax(Vector3 min, Vector3 max)
{
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}
}

TEST(Bounds, CentreAndSizeGiveExtentsMinAndMax)
{
    // The second argument is the full size, so the extents are half of it: (2, 4, 6) gives (1, 2,
    // 3), and centre minus extents is the origin.
    Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_TRUE(b.extents().Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(b.min().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.max().Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.size().Equals(Vector3(2, 4, 6)));
    // The centre stays at (1, 2, 3) while the extents become 2, so the box now runs from (-1, 0,
    // 1) to (3, 4, 5).
    b.set_size(Vector3(4, 4, 4));
    EXPECT_TRUE(b.extents().Equals(Vector3(2, 2, 2)));
    // Moving one corner has to leave the opposite one in place, so centre and extents both change:
    // the max is still (3, 4, 5).
    b.set_min(Vector3(-1, -1, -1));
    EXPECT_TRUE(b.min().Equals(Vector3(-1, -1, -1)));
    EXPECT_TRUE(b.max().Equals(Vector3(3, 4, 5)));
    // With the min still at -1 on each axis, a max of 1 puts the centre at 0 and the extents at 1.
    b.set_max(Vector3(1, 1, 1));
    EXPECT_TRUE(b.center().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.extents().Equals(Vector3(1, 1, 1)));
    b.set_center(Vector3(5, 5, 5));
    b.set_extents(Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(b.min().Equals(Vector3(4.5f, 4.5f, 4.5f)));
}

TEST(Bounds, ContainsIncludesTheFaces)
{
    const Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains(Vector3(0, 0, 0)));
    EXPECT_TRUE(b.Contains(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.Contains(Vector3(1, 2, 3)));
    // Each miss is inside on two axes and 0.0001 outside on the third, so every axis has to be
    // tested, against both its lower and its upper face.
    EXPECT_FALSE(b.Contains(Vector3(2.0001f, 2, 3)));
    EXPECT_FALSE(b.Contains(Vector3(1, -0.0001f, 3)));
    EXPECT_FALSE(b.Contains(Vector3(1, 2, 6.0001f)));
}

TEST(Bounds, SqrDistanceSumsTheOutsideTerms)
{
    const Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    // x = 5 lies 3 past the face at x = 2, and y and z are inside and add nothing: 3 * 3 = 9.
    EXPECT_EQ(b.SqrDistance(Vector3(5, 2, 3)), 9.0f);
    EXPECT_EQ(b.SqrDistance(Vector3(1, 2, 3)), 0.0f);
    EXPECT_EQ(b.SqrDistance(Vector3(2, 4, 6)), 0.0f);
    // 1 beyond -x, 2 beyond +y: 1 + 4.
    EXPECT_EQ(b.SqrDistance(Vector3(-1, 6, 3)), 5.0f);
}

TEST(Bounds, TouchingBoxesIntersect)
{
    const Bounds unit = FromMinMax(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The first pair shares the face x = 1, the second just the corner (1, 1, 1); both count as
    // intersecting.
    EXPECT_TRUE(unit.Intersects(FromMinMax(Vector3(1, 0, 0), Vector3(2, 1, 1))));
    EXPECT_TRUE(unit.Intersects(FromMinMax(Vector3(1, 1, 1), Vector3(2, 2, 2))));
    EXPECT_TRUE(unit.Intersects(FromMinMax(Vector3(0.5f, 0.5f, 0.5f), Vector3(3, 3, 3))));
    // A gap of 0.001 on one axis separates the boxes, even though they overlap fully on the other
    // two.
    EXPECT_FALSE(unit.Intersects(FromMinMax(Vector3(1.001f, 0, 0), Vector3(2, 1, 1))));
    EXPECT_FALSE(unit.Intersects(FromMinMax(Vector3(0, 0, -3), Vector3(1, 1, -0.001f))));
}

TEST(Bounds, EncapsulateGrowsOnlyWhenNeeded)
{
    Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    const Bounds before = b;
    // The point is inside already, so the box must come out equal to the copy taken before.
    b.Encapsulate(Vector3(1, 1, 1));
    EXPECT_TRUE(b == before);
    // x = -2 pulls the min down from 0, y = 5 pushes the max up from 4, and z = 3 is inside and
    // changes nothing.
    b.Encapsulate(Vector3(-2, 5, 3));
    EXPECT_TRUE(b.min().Equals(Vector3(-2, 0, 0)));
    EXPECT_TRUE(b.max().Equals(Vector3(2, 5, 6)));
    // The result is the union per axis: the max takes x = 10 and z = 8 from the new box but keeps
    // its own y = 5, and the min stays.
    b.Encapsulate(FromMinMax(Vector3(0, 0, 7), Vector3(10, 1, 8)));
    EXPECT_TRUE(b.min() == Vector3(-2, 0, 0));
    EXPECT_TRUE(b.max() == Vector3(10, 5, 8));
}

TEST(Bounds, ExpandAddsHalfTheAmountToTheExtents)
{
    Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    // The amount is added to the full size: 2 + 2 = 4, so the extents go from 1 to 2 and each face
    // moves out by 1.
    b.Expand(2);
    EXPECT_TRUE(b.extents().Equals(Vector3(2, 2, 2)));
    b.Expand(Vector3(2, 0, 0));
    EXPECT_TRUE(b.extents().Equals(Vector3(3, 2, 2)));
}

TEST(Bounds, ReversedCornersGiveNegativeExtents)
{
    // Extents are (max - min) / 2 = (0 - 1) / 2 = -0.5. No point is both at least 1 and at most 0,
    // so not even the centre is contained.
    const Bounds b = FromMinMax(Vector3(1, 1, 1), Vector3(0, 0, 0));
    EXPECT_TRUE(b.center().Equals(Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(b.extents().Equals(Vector3(-0.5f, -0.5f, -0.5f)));
    EXPECT_FALSE(b.Contains(b.center()));
}

TEST(BoundsIntersectRay, EntryDistanceOrMissWithDistanceUntouched)
{
    const Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    // 42 is a marker that no expected hit produces, so a miss that writes to the distance shows
    // up.
    float distance = 42;
    // The box spans -1 to 1, so from x = -5 the entry face is 4 away.
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-5, 0, 0), Vector3(1, 0, 0)), distance));
    EXPECT_EQ(distance, 4.0f);
    // From inside: minus the distance back to the entry face.
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(0.5f, 0, 0), Vector3(1, 0, 0)), distance));
    // From x = 0.5 the entry face at x = -1 lies 1.5 behind the origin.
    EXPECT_EQ(distance, -1.5f);
    distance = 42;
    // Both x faces lie behind the origin, at -6 and -4 along the ray, so the box is missed.
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(5, 0, 0), Vector3(1, 0, 0)), distance));
    EXPECT_EQ(distance, 42.0f);
    // The ray runs along x at y = 3, outside the y range of -1 to 1, and never gets closer.
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-5, 3, 0), Vector3(1, 0, 0)), distance));
    EXPECT_EQ(distance, 42.0f);
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-5, -5, -5), Vector3(1, 1, 1))));
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-5, -5, -5), Vector3(-1, 1, 1))));
}

TEST(BoundsIntersectRay, RayGrazingAFaceHitsIt)
{
    const Bounds b = FromMinMax(Vector3(0, 1, 0), Vector3(2, 2, 2));
    float distance = 42;
    // At y = 0 the ray runs parallel to the box, one unit below its lower face at y = 1.
    EXPECT_FALSE(b.IntersectRay(Ray(Vector3(-1, 0, 1), Vector3(1, 0, 0)), distance));
    EXPECT_EQ(distance, 42.0f);
    // Here the origin lies in the plane of the lower face and the direction has no y part, so a
    // plain slab division would be 0 / 0. This must still count as inside the slab.
    EXPECT_TRUE(b.IntersectRay(Ray(Vector3(-1, 1, 1), Vector3(1, 0, 0)), distance));
    EXPECT_EQ(distance, 1.0f);
}

TEST(Ray, DirectionIsNormalised)
{
    const Ray r(Vector3(1, 2, 3), Vector3(0, 0, 5));
    EXPECT_TRUE(r.direction().Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(r.origin().Equals(Vector3(1, 2, 3)));
    // The stored direction has length 1, so the parameter is a true distance: z = 3 + 2 = 5, not 3
    // + 2 * 5.
    EXPECT_TRUE(r.GetPoint(2).Equals(Vector3(1, 2, 5)));
    // A direction of length 1e-6 is too short to normalise and becomes the zero vector, not (1, 0,
    // 0).
    ExpectBits(Ray(Vector3(), Vector3(1e-6f, 0, 0)).direction(), 0, 0, 0);
}

TEST(Plane, NormalIsNormalisedAndDistancePutsThePointOnThePlane)
{
    // The arguments are a normal and a point. The distance is minus their dot product after
    // normalising, so dot(normal, x) + distance is 0 on the plane: -(1 * 1) = -1.
    const Plane p(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(p.normal().Equals(Vector3(0, 1, 0)));
    EXPECT_EQ(p.distance(), -1.0f);
}

TEST(PlaneRaycast, HitAheadParallelAndBehind)
{
    const Plane p(Vector3(0, 2, 0), Vector3(0, 1, 0));
    float enter = 5;
    EXPECT_TRUE(p.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, -1, 0)), enter));
    EXPECT_EQ(enter, 2.0f);
    enter = 5;
    // Unlike Bounds::IntersectRay, a miss here still writes the distance: 0 for a parallel ray,
    // and the negative distance for a plane behind the origin, 1 - 3 = -2.
    EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 3, 0), Vector3(1, 0, 0)), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(p.Raycast(Ray(Vector3(0, 3, 0), Vector3(0, 1, 0)), enter));
    EXPECT_EQ(enter, -2.0f);
    // Starting on the plane: enter 0, no hit.
    EXPECT_FALSE(p.Raycast(Ray(Vector3(4, 1, 0), Vector3(0, -1, 0)), enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST(PlaneRaycast, OnlyAVanishingDotCountsAsParallel)
{
    // A tiny but normal-sized dot product is not parallel for Approximately(vdot, 0).
    const Plane p(Vector3(0, 1, 0), Vector3(0, 0, 0));
    Ray r(Vector3(0, 1, 0), Vector3(1, 0, 0));
    // Writing the field directly goes round the constructor's normalisation, so y is exactly the
    // tiny value wanted.
    r.m_Direction = Vector3(1, -1e-30f, 0);
    float enter = 0;
    // The origin is 1 above the plane and sinks 1e-30 per unit, so the hit is at 1 / 1e-30 = 1e30,
    // still within float range. A fixed tolerance such as 1e-6 would call this ray parallel.
    EXPECT_TRUE(p.Raycast(r, enter));
    EXPECT_FLOAT_EQ(enter, 1e30f);
}

TEST(BoundsComparison, ApproximateEqualityExactEqualsAndHash)
{
    const Bounds a(Vector3(1, 2, 3), Vector3(2, 4, 6));
    Bounds b = a;
    // The new z is a few float steps away from 3: near enough for ==, but not for Equals, which
    // compares exactly.
    b.set_center(Vector3(1, 2, 3.000001f));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(b));
    b.set_extents(Vector3(1, 2, 4));
    EXPECT_TRUE(a != b);
    // Centre (1, 2, 3) hashes to 0x2F900000; extents (1, 2, 3) shifted left by 2 to 0xBE400000.
    EXPECT_EQ(a.GetHashCode(), static_cast<int32_t>(0x2F900000u ^ 0xBE400000u));
}

TEST(GeometryText, VectorsWithOneDecimal)
{
    EXPECT_EQ(Bounds().ToString(), "Center: (0.0, 0.0, 0.0), Extents: (0.0, 0.0, 0.0)");
    // The format string is passed on to each component, and the text shows the extents, so a size
    // of 1 prints as 0.50.
    EXPECT_EQ(Bounds(Vector3(1, 2, 3), Vector3(1, 1, 1)).ToString("F2"),
              "Center: (1.00, 2.00, 3.00), Extents: (0.50, 0.50, 0.50)");
    // The text shows the normalised direction, not the (0, 0, 5) passed in.
    EXPECT_EQ(Ray(Vector3(1, 2, 3), Vector3(0, 0, 5)).ToString(), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)");
}
}  // namespace file_ScriptAPI_VexelEngine_BoundsRayPlaneTests
