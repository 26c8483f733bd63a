// Vector2, Vector3 and Vector4: approximate ==, exact Equals, hash codes,
// indexers, normalisation, interpolation and text forms.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptAPI/VexelEngine/Vector.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_VectorTests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
// Holds when the expression -v compiles for the type, including by way of an implicit conversion.
// That is what lets the assertions below notice a Vector3 that would be negated as a Vector2. They
// are checked while compiling, so a breach stops the build before any test runs.
template <class T>
concept Negatable = requires(T v) { -v; };
}

// Only Vector2 negates; a Vector3 must not reach it through its
// conversion to Vector2 (that would drop z without a word).
static_assert(Negatable<Vector2>);
static_assert(!Negatable<Vector3>);
static_assert(!Negatable<Vector4>);

// The product is rounded in single precision and ends just below 1e-10f. That last bit matters:
// the squared length of (1e-5f, 0, 0) is this very product, so against a threshold of 1e-10f it
// would count as smaller, and a distance of exactly epsilon would become equal.
TEST(VectorEquality, ThresholdIsEpsilonSquaredInSinglePrecision)
{
    EXPECT_EQ(Bits(kVectorEqualityThreshold), Bits(1e-5f * 1e-5f));
    // One unit in the last place below the float nearest 1e-10.
    EXPECT_EQ(Bits(std::nextafter(kVectorEqualityThreshold, 1.0f)), Bits(1e-10f));
    EXPECT_EQ(Vector3::kEpsilon, 1e-5f);
}

// Equality asks for a squared distance strictly below the threshold. 9.99e-6 squares to about
// 9.98e-11 and passes, while 1e-5f squares to the threshold itself and does not.
TEST(VectorEquality, DistanceOfEpsilonIsNotEqualAndJustBelowIs)
{
    EXPECT_FALSE(Vector3(1e-5f, 0, 0) == Vector3::zero());
    EXPECT_TRUE(Vector3(1e-5f, 0, 0) != Vector3::zero());
    EXPECT_TRUE(Vector3(9.99e-6f, 0, 0) == Vector3::zero());
    EXPECT_FALSE(Vector2(1e-5f, 0) == Vector2::zero());
    EXPECT_TRUE(Vector2(0, 9.99e-6f) == Vector2::zero());
    EXPECT_FALSE(Vector4(0, 0, 0, 1e-5f) == Vector4::zero());
    EXPECT_TRUE(Vector4(0, 0, 9.99e-6f, 0) == Vector4::zero());
    // Spread over axes: 0.6e-5 and 0.8e-5 make 1e-5 in total.
    EXPECT_FALSE(Vector3(6e-6f, 8e-6f, 0) == Vector3::zero());
}

// A NaN makes the squared distance NaN, and comparing that with the threshold is false, so ==
// fails and != holds. Equals goes component by component and takes two NaNs as the same.
TEST(VectorEquality, NaNIsNeverApproximatelyEqualButEqualsItself)
{
    const Vector2 a(kNaN, 0), b(kNaN, 0);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(Vector3(0, kNaN, 0) == Vector3(0, kNaN, 0));
    EXPECT_TRUE(Vector3(0, kNaN, 0).Equals(Vector3(0, kNaN, 0)));
    EXPECT_TRUE(Vector4(0, 0, 0, kNaN).Equals(Vector4(0, 0, 0, kNaN)));
}

// The last component is off by about 1e-6. Its square, 1e-12, is far below the threshold, yet the
// two floats are distinct, so only the exact comparison sees a difference.
TEST(VectorEquality, EqualsIsExactWhereEqualityIsApproximate)
{
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1, 2, 3.000001f)));
    EXPECT_FALSE(Vector2(1, 2).Equals(Vector2(1, 2.000001f)));
    EXPECT_FALSE(Vector4(1, 2, 3, 4).Equals(Vector4(1, 2, 3, 4.000001f)));
}

TEST(VectorHash, SignedZerosAreEqualButHashDifferently)
{
    EXPECT_TRUE(Vector2(0, 0).Equals(Vector2(-0.0f, 0)));
    EXPECT_EQ(Vector2(0, 0).GetHashCode(), 0);
    // Negative zero is the sign bit alone, 0x80000000, and the hash is taken from the bits. Equal
    // vectors may therefore have different hash codes, which matters when they are used as keys.
    EXPECT_EQ(Vector2(-0.0f, 0).GetHashCode(), INT32_MIN);
}

// The hash is x ^ (y << 2) for two components, with ^ (z >> 2) added for the third and ^ (w >> 1)
// for the fourth. For (1, 2, 3) that is 0x3F800000 ^ 0 ^ 0x10100000 = 0x2F900000. The right shifts
// must keep the sign: -1.0 >> 2 gives 0xEFE00000, while a shift that fills with zeros would give
// 0x2FE00000.
TEST(VectorHash, CombinesComponentHashesWithTheirShifts)
{
    // 1.0 = 0x3F800000, 2.0 = 0x40000000, 3.0 = 0x40400000, -1.0 = 0xBF800000.
    EXPECT_EQ(Vector2(1, 2).GetHashCode(), 0x3F800000);                  // 2.0 << 2 overflows to 0
    EXPECT_EQ(Vector2(0, 1).GetHashCode(), static_cast<int32_t>(0xFE000000u));
    EXPECT_EQ(Vector3(1, 2, 3).GetHashCode(), 0x2F900000);              // ^ (3.0 >> 2 = 0x10100000)
    EXPECT_EQ(Vector3(0, 0, -1).GetHashCode(), static_cast<int32_t>(0xEFE00000u));  // arithmetic shift
    EXPECT_EQ(Vector4(0, 0, 0, -1).GetHashCode(), static_cast<int32_t>(0xDFC00000u));
    EXPECT_EQ(Vector4(1, 0, 0, 1).GetHashCode(), 0x20400000);
}

TEST(VectorIndexer, ReadsAndWritesComponentsInOrder)
{
    Vector4 v(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], static_cast<float>(i + 1));
    v[3] = 9;
    EXPECT_EQ(v.w, 9);
    Vector3 u(5, 6, 7);
    u[0] = 1;
    u[2] = 3;
    EXPECT_TRUE(u.Equals(Vector3(1, 6, 3)));
    Vector2 t(5, 6);
    t[1] = 2;
    EXPECT_EQ(t.y, 2);
    // The cast picks the const indexer, which the assignments above do not reach.
    EXPECT_EQ(static_cast<const Vector2&>(t)[0], 5);
}

TEST(VectorIndexer, OutOfRangeThrowsTheTypesMessageAndChangesNothing)
{
    struct Case
    {
        int index;
    };
    Vector2 v2(1, 2);
    Vector3 v3(1, 2, 3);
    Vector4 v4(1, 2, 3, 4);
    // Runs the call and returns the exception's text. A call that does not throw gives "no
    // exception", so the failure shows as a difference of strings. An exception of another type is
    // not caught here.
    auto message = [](auto&& call) {
        try
        {
            call();
        }
        catch (const IndexOutOfRangeException& e)
        {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // The indices are the nearest ones outside the range on each side, and both the writing and
    // the const indexer are tried.
    for (int index : {-1, 2})
    {
        EXPECT_EQ(message([&] { v2[index] = 7; }), "Invalid Vector2 index!") << index;
        EXPECT_EQ(message([&] { (void)static_cast<const Vector2&>(v2)[index]; }), "Invalid Vector2 index!");
    }
    for (int index : {-1, 3})
        EXPECT_EQ(message([&] { v3[index] = 7; }), "Invalid Vector3 index!") << index;
    for (int index : {-1, 4, 1000})
        EXPECT_EQ(message([&] { v4[index] = 7; }), "Invalid Vector4 index!") << index;
    // The assignments of 7 above must have thrown before storing anything.
    EXPECT_TRUE(v2.Equals(Vector2(1, 2)));
    EXPECT_TRUE(v3.Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(v4.Equals(Vector4(1, 2, 3, 4)));
}

// A length of 1e-5 still counts as too short and gives an exact positive zero in every component,
// while twice that is scaled to length 1. There is no error for a zero vector. (3, 0, 4) has
// length 5, hence 0.6 and 0.8.
TEST(VectorNormalize, ShortVectorsBecomeZeroLongerOnesUnit)
{
    ExpectBits(Vector3::Normalize(Vector3(1e-5f, 0, 0)), 0, 0, 0);
    const Vector3 n = Vector3::Normalize(Vector3(2e-5f, 0, 0));
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 0.0f);
    ExpectBits(Vector3::zero().normalized(), 0, 0, 0);
    ExpectNear(Vector3(3, 0, 4).normalized(), 0.6, 0, 0.8, 1e-7);
}

// The comparison of the length with epsilon has to let NaN through to the division, which spreads
// it to all three components. A condition that divides only when the length is greater than
// epsilon would return zero and hide the NaN.
TEST(VectorNormalize, NaNLengthTakesTheDividingBranch)
{
    const Vector3 n = Vector3::Normalize(Vector3(kNaN, 1, 1));
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
}

TEST(VectorLerp, ClampsTBeforeInterpolating)
{
    const Vector3 a(1, -2, 3), b(5, 6, -7);
    const Vector3 atOne = Vector3::Lerp(a, b, 1);
    const Vector3 atTwo = Vector3::Lerp(a, b, 2);
    // The result for 2 is compared with the result for 1 and not with b, since the formula need
    // not give b exactly even at 1.
    ExpectBits(atTwo, atOne.x, atOne.y, atOne.z);
    ExpectBits(Vector3::Lerp(a, b, -1), 1, -2, 3);
    // A NaN for t is treated as 0, so the start point comes back unchanged. At 0.5 the result is
    // halfway: 1 + 2, -2 + 4 and 3 - 5.
    ExpectBits(Vector3::Lerp(a, b, kNaN), 1, -2, 3);
    ExpectBits(Vector3::Lerp(a, b, 0.5f), 3, 2, -2);
}

// Floats near 1e8 are 8 apart, so the 1 is lost in the subtraction. Code that needs the exact end
// point cannot rely on Lerp with t = 1.
TEST(VectorLerp, OneReproducesTargetOnlyUpToTheFormulasRounding)
{
    // from + (to - from) * 1 with from = 1e8 and to = 1: the difference
    // rounds to -1e8, so the result is 0, not 1.
    EXPECT_EQ(Vector3::Lerp(Vector3(1e8f, 0, 0), Vector3(1, 0, 0), 1).x, 0.0f);
}

// Both conversions are implicit. Going to Vector2 drops z and coming back fills it with 0, so the
// round trip turns (1, 2, 3) into (1, 2, 0).
TEST(VectorConversions, TwoAndThreeComponentsConvertBothWays)
{
    EXPECT_EQ(Vector3(1, 2).z, 0.0f);
    const Vector2 v2 = Vector3(1, 2, 3);
    EXPECT_TRUE(v2.Equals(Vector2(1, 2)));
    const Vector3 back = v2;
    EXPECT_TRUE(back.Equals(Vector3(1, 2, 0)));
}

// The second argument is taken only when it compares as smaller, or larger for Max. Comparisons
// with NaN are false, so a NaN in first place stays and one in second place is ignored; swapping
// the arguments changes the result.
TEST(VectorMinMax, FirstArgumentWinsWhenTheComparisonFails)
{
    const Vector3 lo = Vector3::Min(Vector3(kNaN, 1, 1), Vector3::one());
    EXPECT_TRUE(std::isnan(lo.x));
    EXPECT_EQ(Vector3::Max(Vector3::one(), Vector3(kNaN, 1, 1)).x, 1.0f);
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -4)).Equals(Vector3(1, 4, -4)));
    EXPECT_TRUE(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -4)).Equals(Vector3(2, 5, -3)));
}

TEST(VectorArithmetic, FollowsIEEEWithoutChecks)
{
    const Vector2 q = Vector2(1, 2) / 0.0f;
    EXPECT_TRUE(std::isinf(q.x) && q.x > 0 && std::isinf(q.y) && q.y > 0);
    EXPECT_TRUE((-Vector2(1, -2)).Equals(Vector2(-1, 2)));
    // Negation flips the sign bit. Computing 0 - x instead would give positive zero here.
    EXPECT_EQ(Bits((-Vector2(0, 0)).x), Bits(-0.0f));
    EXPECT_TRUE(Vector2::Scale(Vector2(2, 3), Vector2(4, -5)).Equals(Vector2(8, -15)));
    EXPECT_TRUE((Vector3(1, 2, 3) + Vector3(4, 5, 6)).Equals(Vector3(5, 7, 9)));
    EXPECT_TRUE((Vector3(1, 2, 3) * 2).Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE((Vector4(2, 4, 6, 8) / 2).Equals(Vector4(1, 2, 3, 4)));
    EXPECT_TRUE((Vector4(2, 4, 6, 8) - Vector4(1, 1, 1, 1)).Equals(Vector4(1, 3, 5, 7)));
}

// Multiplying 5 by the rounded 1/3 gives about 1.66666675, where the division gives 1.66666663, so
// replacing the divisions by one reciprocal would fail here.
TEST(VectorArithmetic, DivisionIsOneDivisionPerComponent)
{
    // 1/3 as a product with the reciprocal differs from the quotient in
    // the last bit for this value.
    const float value = 5.0f, d = 3.0f;
    const float quotient = 1.6666666f;  // nearest float to 5/3
    EXPECT_EQ(Bits((Vector3(value, 0, 0) / d).x), Bits(quotient));
}

// The inputs have lengths that are whole numbers, such as 2, 3, 6 with 4 + 9 + 36 = 49 and root 7,
// so exact comparison is fair. The Vector3 dot product is 4 - 10 + 18 = 12.
TEST(VectorMeasures, LengthsDistancesAndDots)
{
    EXPECT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    EXPECT_EQ(Vector2(3, 4).sqrMagnitude(), 25.0f);
    EXPECT_EQ(Vector2::SqrMagnitude(Vector2(3, 4)), 25.0f);
    EXPECT_EQ(Vector2::Distance(Vector2(1, 1), Vector2(4, 5)), 5.0f);
    EXPECT_EQ(Vector3::Distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);
    EXPECT_EQ(Vector3::Magnitude(Vector3(2, 3, 6)), 7.0f);
    EXPECT_EQ(Vector3(2, 3, 6).sqrMagnitude(), 49.0f);
    EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vector4::Dot(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)), 70.0f);
    EXPECT_EQ(Vector4(1, 2, 3, 4).sqrMagnitude(), 30.0f);
    EXPECT_EQ(Vector4::SqrMagnitude(Vector4(1, 2, 3, 4)), 30.0f);
}

TEST(VectorConstants, HaveTheirValues)
{
    EXPECT_TRUE(Vector2::one().Equals(Vector2(1, 1)));
    EXPECT_TRUE(Vector2::up().Equals(Vector2(0, 1)));
    EXPECT_TRUE(Vector3::forward().Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(Vector3::back().Equals(Vector3(0, 0, -1)));
    EXPECT_TRUE(Vector3::up().Equals(Vector3(0, 1, 0)));
    EXPECT_TRUE(Vector3::down().Equals(Vector3(0, -1, 0)));
    EXPECT_TRUE(Vector3::left().Equals(Vector3(-1, 0, 0)));
    EXPECT_TRUE(Vector3::right().Equals(Vector3(1, 0, 0)));
    EXPECT_TRUE(Vector3::one().Equals(Vector3(1, 1, 1)));
}

TEST(VectorText, OneDecimalPerComponent)
{
    EXPECT_EQ(Vector2(1, 2).ToString(), "(1.0, 2.0)");
    EXPECT_EQ(Vector3::up().ToString(), "(0.0, 1.0, 0.0)");
    EXPECT_EQ(Vector4::zero().ToString(), "(0.0, 0.0, 0.0, 0.0)");
    // 12.25 is exact in binary, so it lies right between 12.2 and 12.3; the expected 12.3 shows
    // that halves round away from zero and not to the even digit.
    EXPECT_EQ(Vector3(0.26f, -1.04f, 12.25f).ToString(), "(0.3, -1.0, 12.3)");
    EXPECT_EQ(Vector3(1, 2.5f, -3).ToString("F2"), "(1.00, 2.50, -3.00)");
    // A format given by the caller applies to every component, and the exponent is written with a
    // sign and three digits.
    EXPECT_EQ(Vector3(1000, 0, 0).ToString("E1"), "(1.0E+003, 0.0E+000, 0.0E+000)");
}
}  // namespace file_ScriptAPI_VexelEngine_VectorTests
