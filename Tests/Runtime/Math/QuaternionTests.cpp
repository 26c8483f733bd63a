// Quaternions: Euler conversions, matrix conversions, look rotation,
// spherical interpolation and angular distance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Math/MathReference.h"

namespace
{
// Checks the float quaternion functions against reference rotations that the mathref helpers work
// out in double and ToFloat narrows. Angles are in radians throughout. Two comparisons are in use:
// ExpectQuatNear is strict about sign and so pins which of q and -q a function returns, while
// ExpectSameRotation accepts both and serves where the input can't fix the sign. Exact comparisons
// are kept for results that must not round, such as pole angles of zero or outputs left alone on
// failure.
constexpr double kQuaternionPi = 3.14159265358979323846;
const mathref::Vec kX = {1, 0, 0}, kY = {0, 1, 0}, kZ = {0, 0, 1};

Quaternionf ToFloat(const mathref::Quat& q)
{
    return Quaternionf(float(q.x), float(q.y), float(q.z), float(q.w));
}

// Compares component by component, so q and -q count as different even though they rotate alike.
void ExpectQuatNear(const Quaternionf& actual, const mathref::Quat& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Equal as rotations: q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& actual, const mathref::Quat& expected, double tolerance)
{
    // A negative dot means the two lie in opposite hemispheres, so the expected value is negated
    // before comparing. For actual (0, 0, 0, -1) and expected (0, 0, 0, 1), d is -1 and the
    // expected w becomes -1.
    const double d = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    const double sign = d < 0 ? -1 : 1;
    ExpectQuatNear(actual, {sign * expected.x, sign * expected.y, sign * expected.z, sign * expected.w}, tolerance);
}

// Each argument is the image of one axis and fills one column; Get takes the row first, then the
// column. Swapping the indices would build the transpose, which for a rotation is its inverse.
Matrix3x3f FromColumns(mathref::Vec c0, mathref::Vec c1, mathref::Vec c2)
{
    Matrix3x3f m;
    const mathref::Vec columns[3] = {c0, c1, c2};
    for (int c = 0; c < 3; ++c)
    {
        m.Get(0, c) = float(columns[c].x);
        m.Get(1, c) = float(columns[c].y);
        m.Get(2, c) = float(columns[c].z);
    }
    return m;
}

// A few unit rotations about assorted axes.
std::vector<mathref::Quat> SampleRotations()
{
    std::vector<mathref::Quat> result;
    const mathref::Vec axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0.8, 0}, {0.48, -0.6, 0.64}, {-2, 1, 2}};
    // Half of 2.9 or 3.1 is close to a quarter turn, so w is nearly zero there; for 4.0 it is
    // negative, cos(2) = -0.42. Both are awkward inputs when going back from a matrix.
    const double angles[] = {0.1, 1.3, 2.9, 3.1, -2.2, 4.0};
    for (mathref::Vec axis : axes)
    {
        // Not all the axes have unit length: (-2, 1, 2) has length 3. The loop works on a copy of
        // the axis, which is scaled before AxisAngle uses it.
        const double length = mathref::Length(axis);
        axis = {axis.x / length, axis.y / length, axis.z / length};
        for (double angle : angles)
            result.push_back(mathref::AxisAngle(axis, angle));
    }
    return result;
}
}

TEST(EulerToQuaternion, IsZThenXThenYAboutFixedAxes)
{
    const Vector3f eulers[] = {{0.3f, -0.5f, 0.8f}, {0, 0, 1.5707964f}, {1.2f, 0, 0}, {0, 2.5f, 0},
                               {-1.0f, 3.0f, 0.25f}, {6.0f, -4.0f, 2.0f}};
    for (const Vector3f& e : eulers)
    {
        SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
        // The right factor acts first, so y * x * z turns about z, then x, then y.
        const mathref::Quat expected =
            mathref::Mul(mathref::Mul(mathref::AxisAngle(kY, e.y), mathref::AxisAngle(kX, e.x)),
                         mathref::AxisAngle(kZ, e.z));
        const Quaternionf q = EulerToQuaternion(e);
        // The sign counts here. Replacing the angle 6.0 by 6.0 - 2*pi would leave the rotation
        // unchanged but negate the quaternion, and this check would fail.
        ExpectQuatNear(q, expected, 1e-6);

        // The same rotation applied to a vector step by step.
        const mathref::Vec v = {0.3, -1.1, 2.0};
        const mathref::Vec stepwise =
            mathref::RotateAboutAxis(mathref::RotateAboutAxis(mathref::RotateAboutAxis(v, kZ, e.z), kX, e.x), kY, e.y);
        const mathref::Vec rotated = mathref::Rotate({q.x, q.y, q.z, q.w}, v);
        EXPECT_NEAR(rotated.x, stepwise.x, 1e-5);
        EXPECT_NEAR(rotated.y, stepwise.y, 1e-5);
        EXPECT_NEAR(rotated.z, stepwise.z, 1e-5);
    }
}

TEST(QuaternionToEuler, BringsAnglesIntoZeroToTwoPi)
{
    const Vector3f e = QuaternionToEuler(EulerToQuaternion(Vector3f(0.3f, -0.5f, 0.8f)));
    EXPECT_NEAR(e.x, 0.3, 1e-5);
    // The -0.5 that went in comes back one full turn higher, as about 5.783.
    EXPECT_NEAR(e.y, 2 * kQuaternionPi - 0.5, 1e-5);
    EXPECT_NEAR(e.z, 0.8, 1e-5);
}

TEST(QuaternionToEuler, RoundTripsAwayFromThePoles)
{
    // x within the range asin gives (wrapped), y and z anywhere in [0, 2*pi).
    const Vector3f eulers[] = {{0.2f, 1.0f, 4.0f}, {1.4f, 5.5f, 0.1f}, {5.0f, 3.0f, 2.0f}, {6.1f, 0.5f, 6.0f}};
    for (const Vector3f& e : eulers)
    {
        const Vector3f r = QuaternionToEuler(EulerToQuaternion(e));
        // Near a pole asin magnifies rounding: at x = 1.4 an error in the sine grows by about 1 /
        // cos(1.4) = 5.9. The tolerance is wider than elsewhere to leave room for that.
        EXPECT_NEAR(r.x, e.x, 2e-4);
        EXPECT_NEAR(r.y, e.y, 2e-4);
        EXPECT_NEAR(r.z, e.z, 2e-4);
    }
}

TEST(MatrixToEuler, QuarterTurnAboutXIsThePoleWithZZero)
{
    // Columns of a 90 degree rotation about x: m12 = -1.
    Vector3f e(9, 9, 9);
    // False reports a pole, yet the angles are still written: the 9s must be gone afterwards. At a
    // pole y and z turn about the same line, so only their combination is determined and z is set
    // to zero.
    EXPECT_FALSE(MatrixToEuler(FromColumns({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), e));
    EXPECT_FLOAT_EQ(e.x, 1.5707964f);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.z, 0);

    // Turning about y after it: the pole puts all of it into y.
    const double c = std::cos(0.4), s = std::sin(0.4);
    // The quarter turn about x sends y to z and z to -y, so the columns are the y rotation applied
    // to x, z and -y.
    EXPECT_FALSE(MatrixToEuler(FromColumns({c, 0, -s}, {s, 0, c}, {0, -1, 0}), e));
    EXPECT_FLOAT_EQ(e.x, 1.5707964f);
    EXPECT_NEAR(e.y, 0.4, 1e-6);
    EXPECT_EQ(e.z, 0);

    // The other pole, -90 degrees about x: m12 = +1.
    EXPECT_FALSE(MatrixToEuler(FromColumns({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), e));
    EXPECT_FLOAT_EQ(e.x, 4.712389f);
    EXPECT_EQ(e.z, 0);
    // Here the turn about x sends y to -z and z to y before the y rotation. The x angle of -pi/2
    // is reported wrapped, as 3*pi/2 = 4.712389.
    EXPECT_FALSE(MatrixToEuler(FromColumns({c, 0, -s}, {-s, 0, -c}, {0, 1, 0}), e));
    EXPECT_FLOAT_EQ(e.x, 4.712389f);
    EXPECT_NEAR(e.y, 0.4, 1e-6);
    EXPECT_EQ(e.z, 0);
}

TEST(MatrixToEuler, PoleThresholdIsPointNineNineNine)
{
    Matrix3x3f m = Matrix3x3f::identity;
    Vector3f e;
    // This entry is minus the sine of x. Exactly 0.999f in magnitude already counts as a pole, so
    // the comparison includes the threshold. Changing this one entry leaves a matrix that is no
    // longer a rotation, which is why only the return value and x are checked.
    m.Get(1, 2) = -0.999f;
    EXPECT_FALSE(MatrixToEuler(m, e));
    m.Get(1, 2) = 0.999f;
    EXPECT_FALSE(MatrixToEuler(m, e));
    m.Get(1, 2) = -0.998f;
    EXPECT_TRUE(MatrixToEuler(m, e));
    // asin(0.998) is about 1.5075; with the opposite sign of the entry the angle is negative and
    // wraps to about 4.7757.
    EXPECT_NEAR(e.x, std::asin(0.998), 1e-6);
    m.Get(1, 2) = 0.998f;
    EXPECT_TRUE(MatrixToEuler(m, e));
    EXPECT_NEAR(e.x, 2 * kQuaternionPi - std::asin(0.998), 1e-5);
}

TEST(MatrixToEuler, AnglesJustBelowZeroStay)
{
    Vector3f e;
    // Wrapping starts slightly below zero: -0.00005 is kept, while -0.001 becomes about 6.2822.
    // Without that margin, rounding noise around zero would read as almost a full turn.
    const Quaternionf smallNegativeY = ToFloat(mathref::AxisAngle(kY, -0.00005));
    e = QuaternionToEuler(smallNegativeY);
    EXPECT_NEAR(e.y, -0.00005, 1e-6);
    const Quaternionf negativeY = ToFloat(mathref::AxisAngle(kY, -0.001));
    e = QuaternionToEuler(negativeY);
    EXPECT_NEAR(e.y, 2 * kQuaternionPi - 0.001, 1e-5);
}

TEST(QuaternionToMatrix, ColumnsAreTheRotatedAxes)
{
    for (const mathref::Quat& ref : SampleRotations())
    {
        const Quaternionf q = ToFloat(ref);
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Matrix4x4f m4;
        QuaternionToMatrix(q, m4);
        const mathref::Vec axes[3] = {kX, kY, kZ};
        for (int c = 0; c < 3; ++c)
        {
            const mathref::Vec expected = mathref::Rotate(ref, axes[c]);
            EXPECT_NEAR(m.Get(0, c), expected.x, 1e-6);
            EXPECT_NEAR(m.Get(1, c), expected.y, 1e-6);
            EXPECT_NEAR(m.Get(2, c), expected.z, 1e-6);
            // The 3x3 and 4x4 overloads must agree exactly, not just within a tolerance.
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(m4.Get(r, c), m.Get(r, c));
            EXPECT_EQ(m4.Get(3, c), 0);
            EXPECT_EQ(m4.Get(c, 3), 0);
        }
        EXPECT_EQ(m4.Get(3, 3), 1);
    }
}

TEST(MatrixToQuaternion, HalfTurnsTakeTheLargestDiagonalElement)
{
    // In a half turn w is zero, so the other components can't be found by dividing by it. The
    // largest diagonal element picks a component that is safely away from zero: about x, 4x² = 1 +
    // m00 - m11 - m22 = 4, giving x = 1.
    struct Case
    {
        mathref::Vec c0, c1, c2;
        mathref::Quat expected;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0, 0}},   // about x: m00 largest
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0, 0}},   // about y: m11 largest
        {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1, 0}},   // about z: m22 largest
        {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}, {h, -h, 0, 0}},  // about (1, -1, 0): the m00, m11 tie goes to x
    };
    for (const Case& c : cases)
    {
        Quaternionf q;
        MatrixToQuaternion(FromColumns(c.c0, c.c1, c.c2), q);
        // The strict comparison also pins the sign: the chosen component comes out positive, so
        // the tie yields (h, -h, 0, 0) and not (-h, h, 0, 0).
        ExpectQuatNear(q, c.expected, 1e-6);
    }
}

TEST(MatrixToQuaternion, InvertsQuaternionToMatrix)
{
    for (const mathref::Quat& ref : SampleRotations())
    {
        Matrix3x3f m;
        QuaternionToMatrix(ToFloat(ref), m);
        Quaternionf q;
        MatrixToQuaternion(m, q);
        // A matrix is the same for q and -q, so the sign of the sample can't be recovered, for
        // instance where its w is negative.
        ExpectSameRotation(q, ref, 2e-6);
        EXPECT_NEAR(Magnitude(q), 1, 1e-6);
    }
}

TEST(LookRotationToQuaternion, TurnsZOntoTheViewDirection)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    ExpectSameRotation(q, mathref::AxisAngle(kY, kQuaternionPi / 2), 1e-6);

    // Neither vector has unit length, and the result must still be a pure half turn about y.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, -3), Vector3f(0, 2, 0), &q));
    ExpectSameRotation(q, mathref::AxisAngle(kY, kQuaternionPi), 1e-6);
}

TEST(LookRotationToQuaternion, FailureLeavesTheOutputUntouched)
{
    const Quaternionf sentinel(5, 6, 7, 8);
    Quaternionf q = sentinel;
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, sentinel);
    // With up parallel to the view direction their cross product is zero, which leaves no sideways
    // axis to build the rotation from.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, sentinel);
}

TEST(Slerp, FollowsTheGreatArc)
{
    const mathref::Vec axis = {0.48, -0.6, 0.64};
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b = ToFloat(mathref::AxisAngle(axis, 1.2));
    // Values outside 0 to 1 are not clamped but continue along the arc: 1.5 gives an angle of 1.8
    // and -0.5 gives -0.6.
    const float ts[] = {0, 0.25f, 0.5f, 1, 1.5f, -0.5f};
    for (float t : ts)
    {
        SCOPED_TRACE(t);
        ExpectQuatNear(Slerp(a, b, t), mathref::AxisAngle(axis, 1.2 * t), 1e-6);
    }
}

TEST(Slerp, TakesTheShorterArc)
{
    const Quaternionf a = ToFloat(mathref::AxisAngle(kX, 0.3));
    const Quaternionf b = ToFloat(mathref::AxisAngle(kX, 1.3));
    // The dot of a and -b is about -0.88, so one end has to be negated first. Otherwise the
    // halfway point would be half a turn away from the expected 0.8.
    const Quaternionf viaNegation = Slerp(a, -b, 0.5f);
    ExpectQuatNear(viaNegation, mathref::AxisAngle(kX, 0.8), 1e-6);
}

TEST(Slerp, AQuaternionAndItsNegationGiveTheQuaternion)
{
    const Quaternionf q = ToFloat(mathref::AxisAngle({0.6, 0.8, 0}, 2.0));
    // Once the negative dot is flipped both ends coincide, so every t gives q, including t = 1,
    // where -q might be expected, and t = 2.
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 2.0f})
        ExpectQuatNear(Slerp(q, -q, t), {q.x, q.y, q.z, q.w}, 1e-6);
}

TEST(Slerp, DotOfPointNineFiveUsesTheNormalisedBlend)
{
    const float t = 0.25f;
    const float w = 0.95f;
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b(std::sqrt(1 - w * w), 0, 0, w);
    // Against the identity the dot is just w. The test means something only if it lands exactly on
    // the threshold, hence the assertion.
    ASSERT_EQ(Dot(a, b), 0.95f);

    // The normalised linear blend, and the true arc, in double.
    mathref::Quat blend = {t * b.x, 0, 0, 1 + t * (b.w - 1)};
    const double length = std::sqrt(blend.x * blend.x + blend.w * blend.w);
    blend = {blend.x / length, 0, 0, blend.w / length};
    const double angle = 2 * std::atan2(double(b.x), double(b.w));
    const mathref::Quat arc = mathref::AxisAngle(kX, angle * t);
    // Makes sure the two candidates can be told apart: x is about 0.0788 for the blend and 0.0793
    // for the arc, a gap far above the tolerance used below.
    ASSERT_GT(std::fabs(blend.x - arc.x), 1e-4);

    ExpectQuatNear(Slerp(a, b, t), blend, 3e-7);

    // Just below the threshold the arc is followed.
    const float below = std::nextafter(0.95f, 0.0f);
    const Quaternionf c(std::sqrt(1 - below * below), 0, 0, below);
    const double angleC = 2 * std::atan2(double(c.x), double(c.w));
    ExpectQuatNear(Slerp(a, c, t), mathref::AxisAngle(kX, angleC * t), 1e-6);
}

TEST(AngularDistance, IsTheAngleBetweenRotations)
{
    const Quaternionf q = ToFloat(mathref::AxisAngle({0.6, 0.8, 0}, 0.9));
    // The dot is about -1 here; unless its sign is dropped, the distance would come out as a full
    // turn instead of zero.
    EXPECT_EQ(AngularDistance(q, -q), 0);
    EXPECT_NEAR(AngularDistance(Quaternionf::identity(), ToFloat(mathref::AxisAngle(kX, kQuaternionPi / 2))), kQuaternionPi / 2, 1e-6);
    EXPECT_NEAR(AngularDistance(ToFloat(mathref::AxisAngle(kZ, 0.2)), ToFloat(mathref::AxisAngle(kZ, -0.5))), 0.7,
                1e-6);
    // A dot product a hair above 1 is clamped rather than giving NaN.
    EXPECT_EQ(AngularDistance(Quaternionf(0, 0, 0, 1.0000001f), Quaternionf::identity()), 0);
}

TEST(Quaternion, ProductRotatesByTheRightFactorFirst)
{
    const Quaternionf a = ToFloat(mathref::AxisAngle(kZ, kQuaternionPi / 2));
    const Quaternionf b = ToFloat(mathref::AxisAngle(kX, kQuaternionPi / 2));
    // b takes y to z, then a leaves z alone.
    const Vector3f v = RotateVectorByQuat(a * b, Vector3f(0, 1, 0));
    // With the factors applied in the other order y would go to -x and stay there, so ending on z
    // proves the order.
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 0, 1e-6);
    EXPECT_NEAR(v.z, 1, 1e-6);
    // For a unit quaternion the conjugate is the inverse, so it brings v back to y.
    const Vector3f back = RotateVectorByQuat(Conjugate(a * b), v);
    EXPECT_NEAR(back.y, 1, 1e-6);
}
