// Matrices: projections, inverses, scale classification, from-to and look
// rotations, TRS builders, products and point transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathReference.h"

namespace
{
// The tests build matrices through the engine's setters or from rows written as on paper, then
// compare them with hand-worked entries or with the double-precision reference in mathref. Engine
// matrices hold their floats column by column while the reference indexes by row and column, so
// the helpers below convert between the two and report the failing element. Output buffers are
// often filled with a marker value first, to prove that a function wrote them or left them alone.
// Several products, inverses and point transforms are also run with the output on top of an input.
constexpr double kPi = 3.14159265358979323846;

// Expected values listed row by row, as they are written on paper.
void ExpectMatrixNear(const Matrix4x4f& m, const double (&rows)[4][4], double tolerance)
{
    // A tolerance of 0, which several tests pass, demands equal values. A NaN fails at any
    // tolerance.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.Get(r, c), rows[r][c], tolerance) << "row " << r << " column " << c;
}

void ExpectReferenceNear(const Matrix4x4f& m, const mathref::Mat4& expected, double tolerance)
{
    ExpectMatrixNear(m, expected.m, tolerance);
}

// Each entry is rounded to float, so a test that later compares exactly needs entries that float
// can hold, such as those of kGeneral.
Matrix4x4f FromRows(const double (&rows)[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = float(rows[r][c]);
    return m;
}

void ExpectIdentityProduct(const float* a, const float* b, double tolerance)
{
    // The product is formed in double, so what the tolerance measures is the error of the factors
    // and not that of an engine multiplication. The inputs are 16 floats in column order.
    const mathref::Mat4 p = mathref::Mul(mathref::FromColumnMajor(a), mathref::FromColumnMajor(b));
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p.m[r][c], identity[r][c], tolerance) << "row " << r << " column " << c;
}

// The axis may have any length except zero, which would divide by zero; the angle is in radians.
// The components are rounded to float only at the end. For (0, 0, 1) and a quarter turn, z and w
// are both about 0.7071.
Quaternionf UnitQuat(double ax, double ay, double az, double angle)
{
    const double length = std::sqrt(ax * ax + ay * ay + az * az);
    const mathref::Quat q = mathref::AxisAngle({ax / length, ay / length, az / length}, angle);
    return Quaternionf(float(q.x), float(q.y), float(q.z), float(q.w));
}

mathref::Vec Ref(const Vector3f& v) { return {v.x, v.y, v.z}; }

void ExpectVecNear(const Vector3f& actual, const mathref::Vec& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// (p.x, p.y, p.z, 1) through a projection, divided by w.
double ProjectedDepth(const Matrix4x4f& m, double z)
{
    // Only the z and w columns are used, which is enough because the projections tested here have
    // zeros for x and y in these two rows. The view looks down negative z, so the near plane is at
    // z = -near and should give -1, the far plane +1.
    const double clipZ = m.Get(2, 2) * z + m.Get(2, 3);
    const double clipW = m.Get(3, 2) * z + m.Get(3, 3);
    return clipZ / clipW;
}

// No row or column is trivial and the last row is not 0, 0, 0, 1, so code that assumes an affine
// matrix fails on it. All entries are exact in float.
const double kGeneral[4][4] = {{2, -1, 0.5, 3}, {1, 3, -2, 0.25}, {0, 4, 1, -1}, {0.5, 0, 2, 1}};
}

TEST(Matrix4x4, PerspectiveFromFieldOfView)
{
    Matrix4x4f m;
    // The angle is the vertical one in degrees: the y scale is 1 / tan(30°) = 1.7320508, and x is
    // that divided by the aspect of 1.5. Depth uses -(1000 + 0.3) / (1000 - 0.3) and -2 * 1000 *
    // 0.3 / 999.7.
    m.SetPerspective(60, 1.5f, 0.3f, 1000);
    const double expected[4][4] = {
        {1.1547005, 0, 0, 0}, {0, 1.7320508, 0, 0}, {0, 0, -1.0006002, -0.6001800}, {0, 0, -1, 0}};
    ExpectMatrixNear(m, expected, 1e-6);
    EXPECT_NEAR(ProjectedDepth(m, -0.3), -1, 1e-5);
    EXPECT_NEAR(ProjectedDepth(m, -1000), 1, 1e-5);
}

TEST(Matrix4x4, OffCentrePerspectiveTakesTopBeforeBottom)
{
    Matrix4x4f m;
    // Left -1, right 2, top 3, bottom -1. The y row is 2 * 0.5 / (3 + 1) = 0.25 and (3 - 1) / 4 =
    // 0.5; with top and bottom exchanged both would turn negative, which is how the argument order
    // is pinned.
    m.SetPerspective(-1, 2, 3, -1, 0.5f, 10);
    const double expected[4][4] = {{1.0 / 3, 0, 1.0 / 3, 0},
                                   {0, 0.25, 0.5, 0},
                                   {0, 0, -10.5 / 9.5, -10.0 / 9.5},
                                   {0, 0, -1, 0}};
    ExpectMatrixNear(m, expected, 1e-6);
    EXPECT_NEAR(ProjectedDepth(m, -0.5), -1, 1e-5);
    EXPECT_NEAR(ProjectedDepth(m, -10), 1, 1e-5);
}

TEST(Matrix4x4, PerspectiveFromCotangent)
{
    Matrix4x4f m;
    // The cotangent 2 goes into x and y alike, with no aspect. Near 1 and far 3 give -(3 + 1) / 2
    // = -2 and -2 * 3 * 1 / 2 = -3, all exact in float, hence the zero tolerance.
    m.SetPerspectiveCotan(2, 1, 3);
    const double expected[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}};
    ExpectMatrixNear(m, expected, 0);
}

TEST(Matrix4x4, Orthographic)
{
    Matrix4x4f m;
    // Here bottom comes before top, the reverse of the off-centre perspective. The y row is 2 / (4
    // + 3) and -(4 - 3) / 7.
    m.SetOrtho(-1, 2, -3, 4, 0.5f, 100);
    const double expected[4][4] = {
        {2.0 / 3, 0, 0, -1.0 / 3}, {0, 2.0 / 7, 0, -1.0 / 7}, {0, 0, -2 / 99.5, -100.5 / 99.5}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, expected, 1e-6);
    // The rounded values of the worked example.
    EXPECT_NEAR(m.Get(0, 0), 0.6667, 5e-5);
    EXPECT_NEAR(m.Get(0, 3), -0.3333, 5e-5);
    EXPECT_NEAR(m.Get(1, 1), 0.2857, 5e-5);
    EXPECT_NEAR(m.Get(1, 3), -0.1429, 5e-5);
    EXPECT_NEAR(m.Get(2, 2), -0.0201, 5e-5);
    EXPECT_NEAR(m.Get(2, 3), -1.0101, 5e-5);
}

TEST(InvertMatrix4x4_Full, PivotsPastAZeroLeadingElement)
{
    // y0 = 2 x1, y1 = 4 x2, y2 = 5 x3, y3 = 0.5 x0.
    const Matrix4x4f m = FromRows({{0, 2, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}, {0.5, 0, 0, 0}});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), inverse.GetPtr()));
    // Solving the four equations for x gives the rows: x0 = 2 y3, x1 = y0 / 2, x2 = y1 / 4, x3 =
    // y2 / 5. Elimination without row exchanges would divide by the zero at the top left.
    ExpectMatrixNear(inverse, {{0, 0, 0, 2}, {0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.2, 0}}, 1e-7);
}

TEST(InvertMatrix4x4_Full, SingularMatrixGivesZerosAndFalse)
{
    // Row 2 is 3 times row 0.
    const Matrix4x4f m = FromRows({{1, 2, 3, 4}, {0, 1, 5, 2}, {3, 6, 9, 12}, {7, 0, 1, 1}});
    float out[16];
    // The marker shows that the zeros are written on failure and not merely left over.
    std::fill(out, out + 16, 42.0f);
    EXPECT_FALSE(InvertMatrix4x4_Full(m.GetPtr(), out));
    for (float v : out)
        EXPECT_EQ(v, 0);

    const Matrix4x4f zero = FromRows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FALSE(InvertMatrix4x4_Full(zero.GetPtr(), out));
}

TEST(InvertMatrix4x4_Full, GeneralMatrixInPlace)
{
    const Matrix4x4f m = FromRows(kGeneral);
    // Input and output are the same 16 floats, so no element may be overwritten while it is still
    // needed. Both orders of the product are checked against the untouched copy.
    Matrix4x4f inverse = m;
    ASSERT_TRUE(InvertMatrix4x4_Full(inverse.GetPtr(), inverse.GetPtr()));
    ExpectIdentityProduct(m.GetPtr(), inverse.GetPtr(), 1e-5);
    ExpectIdentityProduct(inverse.GetPtr(), m.GetPtr(), 1e-5);
}

TEST(InvertMatrix4x4_General3D, DeterminantThreshold)
{
    Matrix4x4f small;
    // The determinant is 1e-12 here and 1e-13 for the second matrix. The square decides, so the
    // limit lies somewhere between 1e-26, refused, and 1e-24, accepted. The looser tolerance below
    // suits entries of 10000, where float steps are about 0.001.
    small.SetScale(Vector3f(0.0001f, 0.0001f, 0.0001f));  // det^2 = 1e-24
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_General3D(small.GetPtr(), inverse.GetPtr()));
    ExpectMatrixNear(inverse, {{10000, 0, 0, 0}, {0, 10000, 0, 0}, {0, 0, 10000, 0}, {0, 0, 0, 1}}, 0.01);

    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(0.00001f, 0.00001f, 0.001f));  // det^2 = 1e-26
    std::fill(inverse.m_Data, inverse.m_Data + 16, 42.0f);
    EXPECT_FALSE(InvertMatrix4x4_General3D(tiny.GetPtr(), inverse.GetPtr()));
    for (float v : inverse.m_Data)
        EXPECT_EQ(v, 0);
}

TEST(InvertMatrix4x4_General3D, IgnoresTheBottomRow)
{
    // Scale (2, 4, 5), then translate by (1, 2, 3); a bottom row of noise.
    const Matrix4x4f m = FromRows({{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 5, 3}, {7, 8, 9, 3}});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr()));
    // The translation is undone after the scale: -1 / 2, -2 / 4 and -3 / 5. The noise in the
    // input's last row must neither change these nor reach the output, whose last row is 0, 0, 0,
    // 1.
    ExpectMatrixNear(inverse, {{0.5, 0, 0, -0.5}, {0, 0.25, 0, -0.5}, {0, 0, 0.2, -0.6}, {0, 0, 0, 1}}, 1e-7);
}

TEST(InvertMatrix4x4_General3D, InvertsARotatedScaledTranslatedMatrix)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 7), UnitQuat(1, 2, 3, 0.8), Vector3f(2, 0.5f, 3));
    Matrix4x4f inverse = m;
    ASSERT_TRUE(InvertMatrix4x4_General3D(inverse.GetPtr(), inverse.GetPtr()));
    ExpectIdentityProduct(m.GetPtr(), inverse.GetPtr(), 1e-5);
}

TEST(ComputeTransformType, ClassifiesColumnLengths)
{
    struct Case
    {
        Vector3f columnLengths;
        float epsilon;
        TransformType type;
        float uniformScale;
    };
    // The reported scale is 1 unless the type is uniform. A length within epsilon of 1 counts as
    // 1, so 1.00001 gives no scale while 1.0002 does not pass. Three zero columns are equal but
    // still count as non-uniform. The last case passes only because its epsilon is 0.1.
    const Case cases[] = {
        {{2, 2, 2}, 0.0001f, kUniformScaleTransform, 2},
        {{1, 1, 0}, 0.0001f, kNonUniformScaleTransform, 1},
        {{1.00001f, 1, 1}, 0.0001f, kNoScaleTransform, 1},
        {{1.0002f, 1, 1}, 0.0001f, kNonUniformScaleTransform, 1},
        {{1, 2, 1}, 0.0001f, kNonUniformScaleTransform, 1},
        {{2, 2.0001f, 2}, 0.0001f, kUniformScaleTransform, 2},
        {{0.5f, 0.5f, 0.5f}, 0.0001f, kUniformScaleTransform, 0.5f},
        {{0, 0, 0}, 0.0001f, kNonUniformScaleTransform, 1},
        {{1.05f, 0.97f, 1}, 0.1f, kNoScaleTransform, 1},
    };
    const Quaternionf rotation = UnitQuat(-1, 2, 0.5, 2.1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.columnLengths.x << ", " << c.columnLengths.y << ", "
                                          << c.columnLengths.z);
        // Rotation and translation leave the column lengths as they are, so both forms must be
        // classified alike. The rotated one also has rounding errors in its lengths.
        for (bool rotated : {false, true})
        {
            Matrix4x4f m;
            if (rotated)
                m.SetTRS(Vector3f(5, 6, 7), rotation, c.columnLengths);
            else
                m.SetScale(c.columnLengths);
            // A value no case expects, so a path that forgets to write the output shows up.
            float uniformScale = -1;
            EXPECT_EQ(ComputeTransformType(m, uniformScale, c.epsilon), c.type);
            EXPECT_NEAR(uniformScale, c.uniformScale, 1e-6);
        }
    }
}

TEST(ComputeTransformType, NeverReportsNegativeScale)
{
    Matrix4x4f m;
    // The length of the column (-2, 0, 0) is 2: the sign is lost, and a mirroring matrix is
    // reported with a positive scale.
    m.SetScale(Vector3f(-2, -2, -2));
    float uniformScale;
    EXPECT_EQ(ComputeTransformType(m, uniformScale, 0.0001f), kUniformScaleTransform);
    EXPECT_EQ(uniformScale, 2);
}

TEST(Matrix3x3, FromToRotationOfOppositeVectorsIsAHalfTurn)
{
    struct Case
    {
        Vector3f from, to;
        Vector3f diagonal;
    };
    // For opposite vectors the cross product is zero and any perpendicular axis would do. These
    // cases pin which axis is chosen, so a change of that choice fails even if the result is still
    // a valid half turn.
    const Case cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, {-1, 1, -1}},  // about y
        {{0, 0, 1}, {0, 0, -1}, {1, -1, -1}},  // about x
        {{0, 1, 0}, {0, -1, 0}, {1, -1, -1}},  // about x
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(m.Get(r, col), r == col ? c.diagonal[r] : 0.0f, 1e-7);
    }
}

TEST(Matrix3x3, FromToRotationTurnsFromOntoTo)
{
    // The last pair is about 179.4 degrees apart, close to the opposite case but still with a
    // definite axis.
    const Vector3f pairs[][2] = {{{1, 0, 0}, {0, 1, 0}},
                                 {{0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}},
                                 {{0.48f, -0.6f, 0.64f}, {-0.64f, 0.6f, -0.48f}},
                                 {{0, 0, 1}, {0.01f, 0, -0.99995f}}};
    for (const auto& pair : pairs)
    {
        const Vector3f from = Normalize(pair[0]);
        const Vector3f to = Normalize(pair[1]);
        Matrix3x3f m;
        m.SetFromToRotation(from, to);
        ExpectVecNear(m.MultiplyVector3(from), Ref(to), 2e-6);
        // A proper rotation: orthonormal columns, determinant 1.
        const Vector3f c0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
        const Vector3f c1(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
        const Vector3f c2(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
        EXPECT_NEAR(Dot(c0, c1), 0, 2e-6);
        EXPECT_NEAR(Dot(c1, c2), 0, 2e-6);
        EXPECT_NEAR(Magnitude(c0), 1, 2e-6);
        EXPECT_NEAR(Dot(Cross(c0, c1), c2), 1, 2e-6);
    }

    // Equal vectors must give the identity exactly, without rounding residue.
    Matrix3x3f same;
    same.SetFromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(same.m_Data[i], Matrix3x3f::identity.m_Data[i]);
}

TEST(Matrix3x3, LookRotationColumnsAreTheFrameAxes)
{
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &m));
    // Listed column by column. The third column is the view (1, 0, 0), the first is up cross view
    // = (0, 0, -1), and the second is up itself.
    const float expected[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m_Data[i], expected[i], 1e-7);
}

TEST(Matrix3x3, LookRotationFailuresGiveTheIdentity)
{
    // A zero view, one shorter than the limit, and views along and against up, which leave the
    // sideways axis undefined.
    const Vector3f views[][2] = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0.000005f}, {0, 1, 0}}, {{0, 3, 0}, {0, 1, 0}},
                                 {{0, -1, 0}, {0, 1, 0}}};
    for (const auto& v : views)
    {
        Matrix3x3f m;
        // The marker proves that the identity is written on these failures, unlike the refusal in
        // the next test, which leaves the output untouched.
        std::fill(m.m_Data, m.m_Data + 9, 7.0f);
        EXPECT_FALSE(LookRotationToMatrix(v[0], v[1], &m));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m.m_Data[i], Matrix3x3f::identity.m_Data[i]);
    }
}

TEST(Matrix3x3, LookRotationNeverReturnsANonUnitFrame)
{
    // Views within a hair of up: the cross product loses so many digits
    // that the frame's y axis can fall short of unit length; such a frame
    // is refused and the output left as it was.
    const Vector3f cases[][2] = {
        {{2.37534547f, -0.860786796f, -1.3804369f}, {0.791772485f, -0.286936581f, -0.460144222f}},
        {{1.33751464f, 2.07552314f, 1.55515516f}, {0.445830345f, 0.691846251f, 0.518392086f}},
        {{0.812248707f, -2.52520108f, -2.09172153f}, {0.27074194f, -0.841723084f, -0.697248816f}},
        {{2.06558371f, -0.870416522f, -1.89007437f}, {0.688519955f, -0.290130675f, -0.630034089f}},
    };
    for (const auto& c : cases)
    {
        Matrix3x3f m;
        std::fill(m.m_Data, m.m_Data + 9, 7.0f);
        // Either outcome is accepted, since which one occurs depends on rounding. What must hold
        // is that true comes with a y axis whose squared length is within 0.000001 of 1, and false
        // with an unchanged matrix. Each view is about three times its up vector.
        if (LookRotationToMatrix(c[0], c[1], &m))
        {
            const Vector3f y(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
            EXPECT_LT(std::fabs(Dot(y, y) - 1.0f), 0.000001f);
        }
        else
        {
            for (float v : m.m_Data)
                EXPECT_EQ(v, 7.0f);
        }
    }
}

TEST(Matrix3x3, SingularInverseIsAllZeros)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(1, 0, 2));
    // The zero scale on y makes the determinant 0. Invert works in place, so a failed call
    // destroys the matrix.
    EXPECT_FALSE(m.Invert());
    for (float v : m.m_Data)
        EXPECT_EQ(v, 0);
}

TEST(Matrix3x3, InverseAndNormalMatrix)
{
    Matrix3x3f m;
    QuaternionToMatrix(UnitQuat(1, 1, 0, 0.6), m);
    Matrix3x3f scale;
    scale.SetScale(Vector3f(2, 4, 0.5f));
    // The scale is uneven, so the inverse differs from the transpose and the normal matrix from
    // the matrix itself.
    m *= scale;

    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.Get(r, c), r == c ? 1 : 0, 1e-6);

    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    // Exact equality, not nearness: both functions have to arrive at the same float for each
    // element, only placed the other way round.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(normal.Get(r, c), inverse.Get(c, r));
}

TEST(Matrix3x3, ProductAppliesTheRightFactorFirst)
{
    Matrix3x3f rotate;
    QuaternionToMatrix(UnitQuat(0, 0, 1, kPi / 2), rotate);  // x -> y
    Matrix3x3f scale;
    scale.SetScale(Vector3f(3, 1, 1));
    Matrix3x3f m = rotate;
    m *= scale;
    // Scale first makes (3, 0, 0), then the turn moves it to y. The other order would give (0, 1,
    // 0).
    ExpectVecNear(m.MultiplyVector3(Vector3f(1, 0, 0)), {0, 3, 0}, 1e-6);
}

TEST(Matrix3x3, OrthoNormalBasisInverseHasTheBasisAsRows)
{
    Matrix3x3f m;
    m.SetOrthoNormalBasisInverse(Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
    // With the basis as rows each result component is a dot product with one axis, so the first
    // axis maps to (1, 0, 0).
    ExpectVecNear(m.MultiplyVector3(Vector3f(0, 1, 0)), {1, 0, 0}, 0);
    ExpectVecNear(m.MultiplyVector3(Vector3f(0, 0, 1)), {0, 1, 0}, 0);
}

TEST(Matrix4x4, WideningAndNarrowingKeepTheUpperLeft)
{
    const Matrix4x4f m = FromRows(kGeneral);
    const Matrix3x3f upper(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(upper.Get(r, c), float(kGeneral[r][c]));
    const Matrix4x4f widened(upper);
    ExpectMatrixNear(widened,
                     {{kGeneral[0][0], kGeneral[0][1], kGeneral[0][2], 0},
                      {kGeneral[1][0], kGeneral[1][1], kGeneral[1][2], 0},
                      {kGeneral[2][0], kGeneral[2][1], kGeneral[2][2], 0},
                      {0, 0, 0, 1}},
                     0);

    // Counting upwards makes the column order visible: the second float is row 1 of column 0, and
    // floats 13 to 15 are the translation.
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Matrix4x4f fromData(values);
    EXPECT_EQ(fromData.Get(1, 0), 2);
    EXPECT_EQ(fromData.Get(0, 3), 13);
    EXPECT_EQ(fromData.GetPosition(), Vector3f(13, 14, 15));
}

TEST(Matrix4x4, TRSBuildersPlacePoints)
{
    const Vector3f t(3, -2, 7);
    const Quaternionf q = UnitQuat(1, 2, 3, 0.8);
    const Vector3f s(2, 0.5f, 3);
    // Takes the components already rounded to float, so the reference turns by the same quaternion
    // as the engine and not by a slightly different one.
    const mathref::Quat rq = {q.x, q.y, q.z, q.w};
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0.3f, -4, 2}};
    for (const Vector3f& p : points)
    {
        Matrix4x4f trs;
        trs.SetTRS(t, q, s);
        // The expected point is scaled, then rotated, then moved. The uneven scale makes a wrong
        // order visible.
        ExpectVecNear(trs.MultiplyPoint3(p), mathref::Add(Ref(t), mathref::Rotate(rq, Ref(Scale(s, p)))), 1e-5);

        Matrix4x4f tr;
        tr.SetTR(t, q);
        const mathref::Vec placed = mathref::Add(Ref(t), mathref::Rotate(rq, Ref(p)));
        ExpectVecNear(tr.MultiplyPoint3(p), placed, 1e-5);

        Matrix4x4f inverse;
        // Takes the same translation and rotation as SetTR, not negated ones, and must bring the
        // placed point back.
        inverse.SetTRInverse(t, q);
        ExpectVecNear(inverse.MultiplyPoint3(Vector3f(float(placed.x), float(placed.y), float(placed.z))), Ref(p),
                      1e-5);
    }

    Matrix4x4f tr, inverse;
    tr.SetTR(t, q);
    inverse.SetTRInverse(t, q);
    ExpectIdentityProduct(inverse.GetPtr(), tr.GetPtr(), 1e-5);
    EXPECT_EQ(tr.Get(3, 0), 0);
    EXPECT_EQ(tr.Get(3, 3), 1);
}

TEST(Matrix4x4, ScaleAndTranslateApplyBeforeTheMatrix)
{
    Matrix4x4f base;
    base.SetTR(Vector3f(1, 2, 3), UnitQuat(0, 0, 1, kPi / 2));  // x -> y, then move
    Matrix4x4f translated = base;
    translated.Translate(Vector3f(10, 0, 0));
    // The shift is turned by the base first: (10, 0, 0) becomes (0, 10, 0), plus (1, 2, 3).
    // Applied after the base it would give (11, 2, 3).
    ExpectVecNear(translated.MultiplyPoint3(Vector3f(0, 0, 0)), {1, 12, 3}, 1e-5);

    Matrix4x4f scaled = base;
    scaled.Scale(Vector3f(5, 1, 1));
    // x is stretched to 5, turned to y, then moved: 2 + 5 = 7.
    ExpectVecNear(scaled.MultiplyPoint3(Vector3f(1, 0, 0)), {1, 7, 3}, 1e-5);

    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(4, 5, 6));
    ExpectVecNear(translation.MultiplyPoint3(Vector3f(1, 1, 1)), {5, 6, 7}, 0);
    // Vectors are directions, so the translation must not affect them.
    ExpectVecNear(translation.MultiplyVector3(Vector3f(1, 1, 1)), {1, 1, 1}, 0);
}

TEST(Matrix4x4, OrthoNormalBasisBuilders)
{
    const Vector3f x(0, 0, -1), y(0, 1, 0), z(1, 0, 0);
    Matrix4x4f toWorld;
    toWorld.SetPositionAndOrthoNormalBasis(Vector3f(1, 2, 3), x, y, z);
    // x, y and z become columns, so the local point (1, 0, 0) lands at the position plus x: (1, 2,
    // 3) + (0, 0, -1).
    ExpectVecNear(toWorld.MultiplyPoint3(Vector3f(1, 0, 0)), {1, 2, 2}, 0);
    ExpectVecNear(toWorld.MultiplyPoint3(Vector3f(0, 0, 1)), {2, 2, 3}, 0);

    Matrix4x4f toBasis;
    toBasis.SetOrthoNormalBasisInverse(x, y, z);
    // Here the axes are rows: the world vector equal to x becomes (1, 0, 0), and there is no
    // translation.
    ExpectVecNear(toBasis.MultiplyPoint3(Vector3f(0, 0, -1)), {1, 0, 0}, 0);
    EXPECT_EQ(toBasis.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(toBasis.Get(3, 3), 1);
}

TEST(Matrix4x4, ProductAppliesTheRightFactorFirst)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 0, 0));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    m *= scale;
    // 1 is doubled, then moved by 1 to 3. Moving first would give 4.
    ExpectVecNear(m.MultiplyPoint3(Vector3f(1, 0, 0)), {3, 0, 0}, 0);
}

TEST(Matrix4x4, ProductsMatchTheReferenceAndMayAlias)
{
    const Matrix4x4f a = FromRows(kGeneral);
    const Matrix4x4f b = FromRows({{1, 0.5, -2, 4}, {0, 2, 1, -1}, {3, 0, 1, 0.5}, {-1, 1, 0, 2}});
    const mathref::Mat4 expected = mathref::Mul(mathref::FromColumnMajor(a.GetPtr()), mathref::FromColumnMajor(b.GetPtr()));

    Matrix4x4f out;
    MultiplyMatrices4x4_NEON(a.GetPtr(), b.GetPtr(), out.GetPtr());
    ExpectReferenceNear(out, expected, 1e-5);

    // The output may be either factor. A version that stores a result column before it has
    // finished reading that input would pass the first check and fail here or in the next one.
    Matrix4x4f intoA = a;
    MultiplyMatrices4x4_NEON(intoA.GetPtr(), b.GetPtr(), intoA.GetPtr());
    ExpectReferenceNear(intoA, expected, 1e-5);

    Matrix4x4f intoB = b;
    MultiplyMatrices4x4_NEON(a.GetPtr(), intoB.GetPtr(), intoB.GetPtr());
    ExpectReferenceNear(intoB, expected, 1e-5);

    Matrix4x4f viaOperator = a;
    viaOperator *= b;
    ExpectReferenceNear(viaOperator, expected, 1e-5);
}

TEST(Matrix4x4, AffineProductReadsLastRowsAsIdentity)
{
    const double ra[4][4] = {{2, -1, 0.5, 3}, {1, 3, -2, 0.25}, {0, 4, 1, -1}, {9, 9, 9, 9}};
    const double rb[4][4] = {{1, 0.5, -2, 4}, {0, 2, 1, -1}, {3, 0, 1, 0.5}, {-5, 6, 7, 8}};
    mathref::Mat4 a, b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // The reference gets 0, 0, 0, 1 in place of the noise in the last rows. The result
            // must match it in all 16 elements, so the output's last row has to be written as
            // well.
            a.m[r][c] = r == 3 ? (c == 3 ? 1 : 0) : ra[r][c];
            b.m[r][c] = r == 3 ? (c == 3 ? 1 : 0) : rb[r][c];
        }
    Matrix4x4f out;
    MultiplyMatrices3x4(FromRows(ra), FromRows(rb), out);
    ExpectReferenceNear(out, mathref::Mul(a, b), 1e-5);
}

TEST(Matrix4x4, ArrayProductWithBase)
{
    const Matrix4x4f base = FromRows(kGeneral);
    Matrix4x4f a[2], b[2];
    a[0].SetTRS(Vector3f(1, 2, 3), UnitQuat(1, 0, 0, 0.5), Vector3f(1, 2, 1));
    a[1].SetTR(Vector3f(-1, 0, 4), UnitQuat(0, 1, 1, 1.5));
    b[0].SetTranslate(Vector3f(0, -1, 2));
    b[1].SetScale(Vector3f(3, 3, 0.5f));
    auto expected = [&](int i) {
        // The order is base * a[i] * b[i], so b is applied to a point first.
        return mathref::Mul(
            mathref::Mul(mathref::FromColumnMajor(base.GetPtr()), mathref::FromColumnMajor(a[i].GetPtr())),
            mathref::FromColumnMajor(b[i].GetPtr()));
    };

    // Count 1 writes one matrix and nothing after it.
    Matrix4x4f out[2];
    // The marker in the second matrix catches a loop that handles matrices in pairs and writes too
    // far for an odd count.
    std::fill(out[1].m_Data, out[1].m_Data + 16, 42.0f);
    MultiplyMatrixArrayWithBase4x4_NEON(base.GetPtr(), a[0].GetPtr(), b[0].GetPtr(), out[0].GetPtr(), 1);
    ExpectReferenceNear(out[0], expected(0), 1e-4);
    for (float v : out[1].m_Data)
        EXPECT_EQ(v, 42.0f);

    // Only the first matrix's pointer is passed; the second is expected to follow directly in
    // memory, so Matrix4x4f must stay exactly 16 floats for such arrays to work.
    MultiplyMatrixArrayWithBase4x4_NEON(base.GetPtr(), a[0].GetPtr(), b[0].GetPtr(), out[0].GetPtr(), 2);
    ExpectReferenceNear(out[0], expected(0), 1e-4);
    ExpectReferenceNear(out[1], expected(1), 1e-4);
}

TEST(Matrix4x4, TransposeAndCopy)
{
    const Matrix4x4f m = FromRows(kGeneral);
    Matrix4x4f t = m;
    t.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.Get(r, c), float(kGeneral[c][r]));
    Matrix4x4f copy;
    CopyMatrix_NEON(m.GetPtr(), copy.GetPtr());
    // The comparison is strict, so a tolerance of 0 would reject even equal matrices. 1e-30 stands
    // in for an exact match.
    EXPECT_TRUE(CompareApproximately(copy, m, 1e-30f));
}

TEST(Matrix4x4, DeterminantByCofactors)
{
    // The product of the entries is 20, and moving them to the diagonal takes three row exchanges,
    // an odd number, hence the minus sign. The triangular matrix on the next line is just 2 * 3 *
    // 4 * 5.
    EXPECT_DOUBLE_EQ(FromRows({{0, 2, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}, {0.5, 0, 0, 0}}).GetDeterminant(), -20);
    EXPECT_DOUBLE_EQ(FromRows({{2, 7, -1, 3}, {0, 3, 5, 1}, {0, 0, 4, 9}, {0, 0, 0, 5}}).GetDeterminant(), 120);
    // The general sample's determinant in exact rational arithmetic is 19/8.
    EXPECT_NEAR(FromRows(kGeneral).GetDeterminant(), 2.375, 1e-12);
}

TEST(Matrix4x4, IdentityAndApproximateComparisonAreStrict)
{
    Matrix4x4f m = Matrix4x4f::identity;
    EXPECT_TRUE(m.IsIdentity(0.00001f));
    m.Get(2, 1) = 0.001f;
    EXPECT_TRUE(m.IsIdentity(0.0011f));
    // The element is off by exactly the tolerance, which must count as different.
    EXPECT_FALSE(m.IsIdentity(0.001f));
    EXPECT_FALSE(CompareApproximately(m, Matrix4x4f::identity, 0.001f));
    EXPECT_TRUE(CompareApproximately(m, Matrix4x4f::identity, 0.0011f));
}

TEST(TransformPoints, PackedArraysInPlace)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), UnitQuat(0, 0, 1, kPi / 2), Vector3f(2, 2, 2));
    Vector3f points[2] = {{1, 0, 0}, {0, 1, 1}};
    // Source and destination are the same array. The first point goes to (2, 0, 0), turns to (0,
    // 2, 0) and moves to (1, 4, 3).
    TransformPoints3x4(m, points, points, 2);
    ExpectVecNear(points[0], {1, 4, 3}, 1e-5);
    ExpectVecNear(points[1], {-1, 2, 5}, 1e-5);

    Vector3f directions[2] = {{1, 0, 0}, {0, 1, 1}};
    Vector3f out[2];
    // The same matrix without its translation: the second result is (-2, 0, 2), where the full
    // transform gave (-1, 2, 5).
    TransformPoints3x3(m, directions, out, 2);
    ExpectVecNear(out[0], {0, 2, 0}, 1e-5);
    ExpectVecNear(out[1], {-2, 0, 2}, 1e-5);
}

TEST(TransformPoints, StridedLeavesTheOtherBytesAlone)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    // Interleaved records of 14 bytes: a point then two marker bytes, so
    // the second point is not even float-aligned.
    constexpr size_t kStride = 14;
    unsigned char data[3 * kStride];
    std::memset(data, 0xAB, sizeof(data));
    const Vector3f input[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(data + i * kStride, &input[i], sizeof(Vector3f));

    Vector3f* points = reinterpret_cast<Vector3f*>(data);
    TransformPoints3x4(m, points, kStride, points, kStride, 3);
    for (int i = 0; i < 3; ++i)
    {
        Vector3f p;
        std::memcpy(&p, data + i * kStride, sizeof(p));
        // Small whole numbers add exactly in float, so equality is a fair test.
        EXPECT_EQ(p, input[i] + Vector3f(10, 20, 30));
        // Bytes 12 and 13 follow the 12 bytes of the point. Writing a fourth float, as a four-wide
        // store would, would overwrite them.
        EXPECT_EQ(data[i * kStride + 12], 0xAB);
        EXPECT_EQ(data[i * kStride + 13], 0xAB);
    }

    // Packed input to strided output.
    unsigned char directions[3 * kStride];
    std::memset(directions, 0xCD, sizeof(directions));
    // Each side has its own stride, 12 bytes in and 14 out. The 3x3 part of a pure translation is
    // the identity, so the points must arrive unchanged.
    TransformPoints3x3(m, input, sizeof(Vector3f), reinterpret_cast<Vector3f*>(directions), kStride, 3);
    for (int i = 0; i < 3; ++i)
    {
        Vector3f p;
        std::memcpy(&p, directions + i * kStride, sizeof(p));
        EXPECT_EQ(p, input[i]);
        EXPECT_EQ(directions[i * kStride + 13], 0xCD);
    }
}
