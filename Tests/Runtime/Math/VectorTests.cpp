// Vectors: constants, packing, robust normalisation, perpendiculars and
// orthonormalisation.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Runtime/Math/MathReference.h"

namespace
{
// Checks the vector types and their free functions, mostly against values worked out by hand, with
// a double-precision reference for NormalizeRobust at extreme magnitudes. Exact equality is used
// where no rounding is allowed, as for constants, memory layout and fallback directions, and this
// helper where it is. The fallbacks connect the functions: OrthoNormalize must return the same
// perpendicular as OrthoNormalVectorFast when its second vector has nothing left to contribute.
void ExpectVectorNear(const Vector3f& actual, double x, double y, double z, double tolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}
}

TEST(Vector, ConstantsHaveTheirValues)
{
    EXPECT_EQ(Vector3f::zero, Vector3f(0, 0, 0));
    EXPECT_EQ(Vector3f::one, Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f::xAxis, Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f::yAxis, Vector3f(0, 1, 0));
    EXPECT_EQ(Vector3f::zAxis, Vector3f(0, 0, 1));
    EXPECT_EQ(Vector3f::epsilon, 0.00001f);
    EXPECT_TRUE(std::isinf(Vector3f::infinity) && Vector3f::infinity > 0);
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.x) && std::isinf(Vector3f::infinityVec.y) &&
                std::isinf(Vector3f::infinityVec.z));
    EXPECT_EQ(Vector2f::zero, Vector2f(0, 0));
    EXPECT_EQ(Vector2f::one, Vector2f(1, 1));
    EXPECT_EQ(Vector2f::xAxis, Vector2f(1, 0));
    EXPECT_EQ(Vector2f::epsilon, 0.00001f);
}

TEST(Vector, ArraysArePackedFloatTuples)
{
    const float raw[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Vector3f points[3];
    // Copies 36 bytes over three vectors. Any padding or extra member would shift the later
    // elements, and points[1] would no longer read (4, 5, 6).
    std::memcpy(points, raw, sizeof(raw));
    EXPECT_EQ(points[1], Vector3f(4, 5, 6));
    EXPECT_EQ(points[2].z, 9);

    Vector4f quads[2];
    const float raw4[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(quads, raw4, sizeof(raw4));
    EXPECT_EQ(quads[1], Vector4f(5, 6, 7, 8));
}

TEST(Vector, CrossProductIsRightHanded)
{
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
    EXPECT_EQ(Cross(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), Vector3f(2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4));
}

TEST(NormalizeRobust, WorkedExamples)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        // The largest magnitude divided by the length: for (3, 4, 0) that is 4 / 5 = 0.8. It is 0
        // when every component was dropped.
        float scaleInverse;
        // The largest absolute component, or 1 when every component was dropped and the result
        // falls back to (0, 1, 0).
        float largest;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}, 0.8f, 4},
        {{0.000001f, 0.000002f, 0}, {0, 1, 0}, 0, 1},
        {{0, 0, 0}, {0, 1, 0}, 0, 1},
        {{1e20f, 1e20f, 0}, {0.70710677f, 0.70710677f, 0}, 0.70710677f, 1e20f},
        {{0, -5, 0}, {0, -1, 0}, 1, 5},
        // Components below 0.00001 are dropped even beside a larger one.
        {{0.000009f, 0, -2}, {0, 0, -1}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        // No case expects -1, so an output that is never written fails the checks.
        float scaleInverse = -1, largest = -1;
        const Vector3f r = NormalizeRobust(c.in, scaleInverse, largest);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
        EXPECT_FLOAT_EQ(scaleInverse, c.scaleInverse);
        EXPECT_FLOAT_EQ(largest, c.largest);
    }
}

TEST(NormalizeRobust, MatchesTheExactUnitVectorAtAnyMagnitude)
{
    // Values whose squares overflow or underflow a float.
    const Vector3f inputs[] = {{3e30f, -4e30f, 1e30f}, {3e-4f, 4e-4f, -2e-4f}, {-7, 2, 2}, {1, 1, 1},
                               {2, -2, 2},           {1e-5f, 1e-5f, 1e-5f}, {FLT_MAX, FLT_MAX, 0}};
    // The vector with all components at 1e-5f sits right on the cutoff and must survive; dropping
    // them would give (0, 1, 0) instead of the diagonal.
    for (const Vector3f& v : inputs)
    {
        SCOPED_TRACE(::testing::Message() << v.x << ", " << v.y << ", " << v.z);
        const mathref::Vec d = {v.x, v.y, v.z};
        // Computed in double because the length of (FLT_MAX, FLT_MAX, 0) doesn't fit in a float.
        const double length = mathref::Length(d);
        const double largest = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});

        float scaleInverse, largestMagnitude, inverseLength;
        const Vector3f r = NormalizeRobust(v, scaleInverse, largestMagnitude);
        ExpectVectorNear(r, d.x / length, d.y / length, d.z / length, 1e-6);
        EXPECT_FLOAT_EQ(largestMagnitude, static_cast<float>(largest));
        EXPECT_NEAR(scaleInverse, largest / length, 1e-6);

        const Vector3f r2 = NormalizeRobust(v, inverseLength);
        EXPECT_EQ(r2, r);
        // The inverse length runs from about 2e-39 to 6e4 over these inputs, so no single absolute
        // tolerance would suit it. Multiplying by the length makes the check relative.
        EXPECT_NEAR(inverseLength * length, 1.0, 1e-6);
    }
}

TEST(NormalizeRobust, TiedLargestComponentsBothComeOutAsPlusMinusF)
{
    float scaleInverse, largest;
    const Vector3f r = NormalizeRobust(Vector3f(-2, 1, 2), scaleInverse, largest);
    // Dividing by the largest magnitude turns the tied components into exactly -1 and 1, so after
    // scaling they equal the factor without rounding. The length is 3, hence 2/3.
    EXPECT_EQ(r.x, -scaleInverse);
    EXPECT_EQ(r.z, scaleInverse);
    EXPECT_EQ(largest, 2);
    EXPECT_FLOAT_EQ(scaleInverse, 2.0f / 3.0f);
}

TEST(NormalizeRobust, InverseLengthIsZeroWhenEverythingIsFlushed)
{
    float inverseLength = -1;
    EXPECT_EQ(NormalizeRobust(Vector3f(1e-6f, -1e-6f, 0), inverseLength), Vector3f(0, 1, 0));
    // A zero here tells the fallback direction apart from a vector that was really normalised.
    EXPECT_EQ(inverseLength, 0);
}

TEST(OrthoNormalVectorFast, AxesOfTheWorkedExamples)
{
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
    // Beyond |z| = 1/sqrt(2) the perpendicular is taken in the y-z plane.
    ExpectVectorNear(OrthoNormalVectorFast(Vector3f(0.6f, 0, 0.8f)), 0, -1, 0, 1e-6);
    // With |z| = 0.6 the perpendicular lies in the x-y plane: (-y, x) is (0, 0.8), which scales to
    // (0, 1, 0). The next input sits at the limit, not beyond it, and takes the same route.
    ExpectVectorNear(OrthoNormalVectorFast(Vector3f(0.8f, 0, 0.6f)), 0, 1, 0, 1e-6);
    ExpectVectorNear(OrthoNormalVectorFast(Vector3f(0.70710677f, 0, 0.70710677f)), 0, 1, 0, 1e-6);
}

TEST(OrthoNormalVectorFast, GivesAUnitPerpendicular)
{
    // (1, 2, 3) isn't a unit vector, yet the perpendicular must still have length 1.
    const Vector3f inputs[] = {{0.2f, 0.3f, 0.93f}, {0.9f, -0.1f, 0.4f}, {0, 0, -1}, {0.6f, 0.8f, 0}, {1, 2, 3}};
    for (const Vector3f& n : inputs)
    {
        const Vector3f p = OrthoNormalVectorFast(n);
        EXPECT_NEAR(Dot(p, n), 0, 1e-6);
        EXPECT_NEAR(Magnitude(p), 1, 1e-6);
    }
}

TEST(OrthoNormalize, ZeroFirstVectorBecomesXAxis)
{
    Vector3f a(0, 0, 0), b(0, 3, 4);
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    ExpectVectorNear(b, 0, 0.6, 0.8, 1e-6);
}

TEST(OrthoNormalize, ParallelSecondVectorBecomesTheFastPerpendicular)
{
    // Removing the part of b along a leaves nothing to normalise, so the perpendicular has to come
    // from a alone.
    Vector3f a(0, 0, 2), b(0, 0, -5);
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(0, 0, 1));
    EXPECT_EQ(b, Vector3f(0, -1, 0));
}

TEST(OrthoNormalize, RemovesTheComponentAlongTheFirstVector)
{
    // a is normalised first, to (1, 0, 0). The dot with b is then 3, and b - 3a = (0, 4, 0)
    // normalises to (0, 1, 0); an unscaled a would remove the wrong amount.
    Vector3f a(2, 0, 0), b(3, 4, 0);
    OrthoNormalize(&a, &b);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    ExpectVectorNear(b, 0, 1, 0, 1e-7);

    // c has length 3, so its unit vector has a dot of 2 with d, and what remains of d is (-5/3,
    // -5/6, 5/3) before scaling.
    Vector3f c(1, 2, 2), d(-1, 0.5f, 3);
    OrthoNormalize(&c, &d);
    ExpectVectorNear(c, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1e-6);
    EXPECT_NEAR(Dot(c, d), 0, 1e-6);
    EXPECT_NEAR(Magnitude(d), 1, 1e-6);
}
