// Quaternion: Euler conversions with their wrap and pole rules, the
// conjugate as inverse, the dot-product inequality, vector rotation, hash
// codes and text.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Reference arithmetic in double precision, kept apart from the float Quaternion so that the two
// can be checked against each other.
struct Q
{
    double x, y, z, w;
};

// The quaternion product. Order matters: Mul(a, b) is the rotation that applies b first and then
// a.
Q Mul(Q a, Q b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotation by degrees about one of the axes.
Q AboutX(double degrees) { return {std::sin(degrees * kPi / 360), 0, 0, std::cos(degrees * kPi / 360)}; }
// A quaternion stores half the angle, hence the 360 in place of 180: 90 degrees gives the sine and
// cosine of 45 degrees, about 0.7071 each.
Q AboutY(double degrees) { return {0, std::sin(degrees * kPi / 360), 0, std::cos(degrees * kPi / 360)}; }
Q AboutZ(double degrees) { return {0, 0, std::sin(degrees * kPi / 360), std::cos(degrees * kPi / 360)}; }

// q v q* in double precision.
Vector3 Rotate(Q q, Vector3 v)
{
    // The vector enters as a quaternion with w = 0. The conjugate stands in for the inverse, which
    // holds only while q has unit length.
    const Q r = Mul(Mul(q, Q{v.x, v.y, v.z, 0}), Q{-q.x, -q.y, -q.z, q.w});
    return Vector3(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
}

// Compares component by component, so q and -q count as different here even though they describe
// the same rotation.
void ExpectNear(Quaternion actual, Q expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
}

TEST(QuaternionEuler, RotatesAboutZThenXThenY)
{
    ExpectNear(Quaternion::Euler(90, 0, 0), AboutX(90), 1e-7);
    ExpectNear(Quaternion::Euler(0, 90, 0), AboutY(90), 1e-7);
    ExpectNear(Quaternion::Euler(0, 0, 90), AboutZ(90), 1e-7);
    // The rightmost factor acts first, so this reads as 50 about z, then 30 about x, then 40 about
    // y.
    ExpectNear(Quaternion::Euler(30, 40, 50), Mul(Mul(AboutY(40), AboutX(30)), AboutZ(50)), 1e-6);
    // Half of 200 degrees is 100, whose cosine is negative. The signs must match the reference as
    // they come out, without a flip to a positive w.
    ExpectNear(Quaternion::Euler(Vector3(-70, 200, 15)), Mul(Mul(AboutY(200), AboutX(-70)), AboutZ(15)), 1e-6);
}

TEST(QuaternionEuler, ZeroAnglesGiveTheIdentityExactly)
{
    const Quaternion q = Quaternion::Euler(0, 0, 0);
    EXPECT_TRUE(q.Equals(Quaternion::identity()));
    EXPECT_EQ(Bits(q.w), Bits(1.0f));
}

TEST(QuaternionEulerAngles, IdentityGivesZerosWithANegativeZeroX)
{
    const Vector3 e = Quaternion::identity().eulerAngles();
    // Compared by bits because == treats -0.0 and 0.0 as equal and would miss the sign of x.
    ExpectBits(e, -0.0f, 0.0f, 0.0f);
}

TEST(QuaternionEulerAngles, AnglesComeBackInZeroTo360)
{
    // Negative angles come back with 360 added, so -30 reads as 330, and a full turn is dropped,
    // so 400 reads as 40.
    ExpectNear(Quaternion::Euler(-30, 0, 0).eulerAngles(), 330, 0, 0, 2e-3);
    ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), 10, 20, 30, 2e-3);
    ExpectNear(Quaternion::Euler(-10, -20, -30).eulerAngles(), 350, 340, 330, 2e-3);
    ExpectNear(Quaternion::Euler(45, 400, 0).eulerAngles(), 45, 40, 0, 2e-3);
}

TEST(QuaternionEulerAngles, AtThePolesZFoldsIntoY)
{
    // With x at a pole, y and z turn about the same line, so only their combination survives. At
    // 90 it is the difference, 30 - 20 = 10. At -90 it is the sum, 30 + 20 = 50. In both cases z
    // is reported as 0.
    ExpectNear(Quaternion::Euler(90, 30, 20).eulerAngles(), 90, 10, 0, 2e-3);
    ExpectNear(Quaternion::Euler(-90, 30, 20).eulerAngles(), 270, 50, 0, 2e-3);
}

TEST(QuaternionEulerAngles, XBeyondNinetyComesBackAsAnEquivalentTriple)
{
    // Two radians about x come back as (pi - 2, pi, pi) radians.
    const float twoRadians = 2.0f * 57.29578f;
    // Two radians are about 114.59 degrees, past the 90 that x can reach. The result is 180 -
    // 114.59 = 65.41, with y and z both turned by 180 to make up for it.
    const double expectedX = (kPi - 2) * 180 / kPi;
    ExpectNear(Quaternion::Euler(twoRadians, 0, 0).eulerAngles(), expectedX, 180, 180, 2e-3);
}

// The limit of -0.0001 radians is about -0.0057 degrees, which lies between the two inputs. The
// second, -0.01 degrees, is about -1.7e-4 radians.
TEST(QuaternionEulerAngles, SlightlyNegativeAnglesAreNotWrapped)
{
    // -0.001 degrees is -1.7e-5 radians, above the -0.0001 wrap limit.
    EXPECT_NEAR(Quaternion::Euler(-0.001f, 0, 0).eulerAngles().x, -0.001, 1e-4);
    // -0.01 degrees is below it and wraps to just under 360.
    EXPECT_NEAR(Quaternion::Euler(-0.01f, 0, 0).eulerAngles().x, 359.99, 1e-3);
}

TEST(QuaternionEulerAngles, ShortQuaternionsReadAsIdentityAndLongOnesAreNormalised)
{
    ExpectBits(Quaternion(0, 0, 0, 0).eulerAngles(), -0.0f, 0.0f, 0.0f);
    // Scaled up to unit length this would be a quarter turn about x. It is so short that it reads
    // as the identity instead.
    ExpectBits(Quaternion(5e-6f, 0, 0, 5e-6f).eulerAngles(), -0.0f, 0.0f, 0.0f);
    const Quaternion unit = Quaternion::Euler(10, 20, 30);
    // Twice the length describes the same rotation, so the angles must match those of the unit
    // quaternion.
    const Quaternion twice(unit.x * 2, unit.y * 2, unit.z * 2, unit.w * 2);
    const Vector3 a = unit.eulerAngles(), b = twice.eulerAngles();
    ExpectNear(b, a.x, a.y, a.z, 1e-4);
}

TEST(QuaternionInverse, IsTheConjugateWithoutDivision)
{
    // The squared length is 1 + 4 + 9 + 16 = 30, and a true inverse would divide by it. The
    // expected components are only negated, so the result is an inverse for unit quaternions
    // alone.
    const Quaternion inverse = Quaternion::Inverse(Quaternion(1, 2, 3, 4));
    EXPECT_TRUE(inverse.Equals(Quaternion(-1, -2, -3, 4)));
    EXPECT_EQ(Bits(Quaternion::Inverse(Quaternion(0, 0, 0, 1)).x), Bits(-0.0f));
}

// The operator asks whether the dot product is close to 1. A negated quaternion gives -1 and
// differs although it is the same rotation. The zero quaternion gives 0 and so differs even from
// itself, and NaN also counts as different. Equals goes by components instead and accepts NaN
// against NaN.
TEST(QuaternionInequality, ComparesTheDotProduct)
{
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    EXPECT_FALSE(q != q);
    EXPECT_TRUE(q != negated);
    EXPECT_TRUE(Quaternion(0, 0, 0, 0) != Quaternion(0, 0, 0, 0));
    const Quaternion nan(kNaN, kNaN, kNaN, kNaN);
    EXPECT_TRUE(nan != nan);
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_EQ(Quaternion::Dot(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8)), 70.0f);
}

TEST(QuaternionEquals, ExactPerComponent)
{
    EXPECT_TRUE(Quaternion(0, 0, 0, 1).Equals(Quaternion(-0.0f, 0, 0, 1)));
    // 1.0000001f is stored as the next float above 1, so even the smallest step counts as a
    // difference.
    EXPECT_FALSE(Quaternion(0, 0, 0, 1).Equals(Quaternion(0, 0, 0, 1.0000001f)));
    // NaN equals only NaN. Both orders are tried because the rule has to hold whichever side
    // carries it.
    EXPECT_FALSE(Quaternion(kNaN, 0, 0, 1).Equals(Quaternion(0, 0, 0, 1)));
    EXPECT_FALSE(Quaternion(0, 0, 0, 1).Equals(Quaternion(kNaN, 0, 0, 1)));
}

TEST(QuaternionRotation, MatchesTheSandwichProductForUnitQuaternions)
{
    const Vector3 p(1, 2, 3);
    for (const Vector3 angles : {Vector3(0, 90, 0), Vector3(30, -45, 60), Vector3(170, 10, -100)})
    {
        // Built in the same y, x, z order of factors as Euler, so any gap beyond the tolerance
        // comes from the vector rotation or the conversion.
        const Q reference = Mul(Mul(AboutY(angles.y), AboutX(angles.x)), AboutZ(angles.z));
        const Vector3 expected = Rotate(reference, p);
        ExpectNear(Quaternion::Euler(angles) * p, expected.x, expected.y, expected.z, 1e-5);
    }
    // A quarter turn about y carries +z to +x, which pins the direction of rotation without the
    // reference code.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1), 1, 0, 0, 1e-6);
}

// Normalised, (0, 0, 1, 1) would be a quarter turn about z and take (1, 0, 0) to (0, 1, 0). The
// expected (-1, 2, 0) arises only if the components are used as given.
TEST(QuaternionRotation, DoesNotNormaliseFirst)
{
    // (0, 0, 1, 1): z2 = 2, zz = 2, wz = 2, so x' = -x - 2y and
    // y' = 2x - y, while z is untouched.
    ExpectBits(Quaternion(0, 0, 1, 1) * Vector3(1, 0, 0), -1.0f, 2.0f, 0.0f);
    ExpectBits(Quaternion(0, 0, 1, 1) * Vector3(0, 1, 5), -2.0f, -1.0f, 5.0f);
}

TEST(QuaternionHash, ArithmeticShiftsKeepTheSign)
{
    EXPECT_EQ(Quaternion::identity().GetHashCode(), 0x3F800000 >> 1);
    // -1.0f has the bits 0xBF800000. An arithmetic shift right by one copies the sign bit and
    // gives 0xDFC00000, where a logical shift would give the positive 0x5FC00000.
    EXPECT_EQ(Quaternion(0, 0, 0, -1).GetHashCode(), static_cast<int32_t>(0xDFC00000u));
    EXPECT_LT(Quaternion(0, 0, 0, -1).GetHashCode(), 0);
}

TEST(QuaternionText, OneDecimalPerComponent)
{
    EXPECT_EQ(Quaternion::identity().ToString(), "(0.0, 0.0, 0.0, 1.0)");
    // Components are rounded, not cut off: 0.26 becomes 0.3 and 0.97 becomes 1.0. Whole numbers
    // still show their decimal.
    EXPECT_EQ(Quaternion(0.26f, -1.04f, 3, 0.97f).ToString(), "(0.3, -1.0, 3.0, 1.0)");
}
