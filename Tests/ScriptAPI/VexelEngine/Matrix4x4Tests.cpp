// Matrix4x4: element access and its index errors, products, transforms,
// the TRS/Ortho/Perspective builders, inversion, the identity test,
// comparison, hash codes and text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_Matrix4x4Tests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
// A matrix whose element (r, c) is 10r + c + 1, so every slot is distinct.
Matrix4x4 Numbered()
{
    // The row sets the tens and the column the units: (2, 3) holds 24 and (3, 2) holds 33. A
    // swapped row and column therefore shows up as a wrong number.
    Matrix4x4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = static_cast<float>(10 * r + c + 1);
    return m;
}

std::string IndexError(const std::function<void()>& call)
{
    // Only IndexOutOfRangeException is turned into its message; any other exception leaves the
    // helper and fails the test. The closing text differs from the expected message, so a call
    // that does not throw fails too.
    try
    {
        call();
    }
    catch (const IndexOutOfRangeException& e)
    {
        return e.what();
    }
    return "no exception";
}

void ExpectElementsNear(const Matrix4x4& actual, const Matrix4x4& expected, double tolerance)
{
    // A failing flat index i stands for row i % 4 and column i / 4.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "flat index " << i;
}
}

TEST(Matrix4x4Index, FlatIndexRunsDownEachColumn)
{
    const Matrix4x4 m = Numbered();
    EXPECT_EQ(m.m00, 1);
    EXPECT_EQ(m.m10, 11);
    EXPECT_EQ(m.m01, 2);
    EXPECT_EQ(m.m23, 24);
    // The flat index is row + 4 * column: (0, 1) is 4, (2, 3) is 14 and (3, 3) is 15. Only this
    // sum is range-checked, so (4, 0) also lands on 4, the slot of m01.
    EXPECT_EQ(m(0, 1), m[4]);
    EXPECT_EQ(m[4], m.m01);
    EXPECT_EQ(m(3, 3), m[15]);
    EXPECT_EQ(m[15], m.m33);
    EXPECT_EQ(m[14], m.m23);
    // Row and column are not checked one by one.
    EXPECT_EQ(m(4, 0), m.m01);
}

TEST(Matrix4x4Index, OutsideZeroToFifteenThrows)
{
    Matrix4x4 m = Numbered();
    // The cast to const selects the reading form of the operator; the assignment below goes
    // through the writing form.
    EXPECT_EQ(IndexError([&] { (void)static_cast<const Matrix4x4&>(m)[16]; }), "Invalid matrix index!");
    EXPECT_EQ(IndexError([&] { (void)static_cast<const Matrix4x4&>(m)[-1]; }), "Invalid matrix index!");
    // 4 + 4 * 3 = 16 is the first index past the end.
    EXPECT_EQ(IndexError([&] { m(4, 3) = 0; }), "Invalid matrix index!");
    EXPECT_EQ(IndexError([&] { (void)m.GetColumn(4); }), "Invalid matrix index!");
    // The refused write must not have changed any element.
    EXPECT_TRUE(m.Equals(Numbered()));
}

TEST(Matrix4x4Index, RowsAndColumns)
{
    Matrix4x4 m = Numbered();
    EXPECT_TRUE(m.GetColumn(2).Equals(Vector4(3, 13, 23, 33)));
    EXPECT_TRUE(m.GetRow(2).Equals(Vector4(21, 22, 23, 24)));
    m.SetColumn(1, Vector4(-1, -2, -3, -4));
    EXPECT_EQ(m.m01, -1);
    EXPECT_EQ(m.m31, -4);
    m.SetRow(3, Vector4(5, 6, 7, 8));
    EXPECT_TRUE(m.GetRow(3).Equals(Vector4(5, 6, 7, 8)));
    // SetRow(3) replaced the -4 that SetColumn had put in m31, but the rest of column 1 has to
    // stay.
    EXPECT_EQ(m.m21, -3);
}

TEST(Matrix4x4Product, IsLeftTimesRight)
{
    Matrix4x4 translate = Matrix4x4::identity();
    translate.m03 = 1;
    translate.m13 = 2;
    translate.m23 = 3;
    const Matrix4x4 scale = Matrix4x4::Scale(Vector3(2, 2, 2));
    // Scale first, then translate: 2v + t.
    ExpectBits((translate * scale).MultiplyPoint3x4(Vector3(1, 1, 1)), 3, 4, 5);
    // Translate first, then scale: 2(v + t).
    ExpectBits((scale * translate).MultiplyPoint3x4(Vector3(1, 1, 1)), 4, 6, 8);

    const Matrix4x4 n = Numbered();
    const Matrix4x4 product = n * n;
    // Row 1 (11 12 13 14) by column 2 (3 13 23 33): 33 + 156 + 299 + 462.
    EXPECT_EQ(product(1, 2), 950.0f);
    EXPECT_TRUE((Matrix4x4::identity() * n).Equals(n));
}

TEST(Matrix4x4Product, MatrixTimesVector4)
{
    // Row 0 (1 2 3 4) and row 3 (31 32 33 34) by (1, -1, 2, 0.5).
    const Vector4 v = Numbered() * Vector4(1, -1, 2, 0.5f);
    EXPECT_EQ(v.x, 1 - 2 + 6 + 2.0f);
    EXPECT_EQ(v.w, 31 - 32 + 66 + 17.0f);
}

TEST(Matrix4x4Transform, PointVectorAndProjectivePoint)
{
    Matrix4x4 m = Numbered();
    // Rows 0..2 applied to (1, 2, 3, 1).
    ExpectBits(m.MultiplyPoint3x4(Vector3(1, 2, 3)), 1 + 4 + 9 + 4.0f, 11 + 24 + 39 + 14.0f, 21 + 44 + 69 + 24.0f);
    // A direction takes no translation, so the last column is left out: the first component is 14
    // here and 18 for the point above.
    ExpectBits(m.MultiplyVector(Vector3(1, 2, 3)), 1 + 4 + 9.0f, 11 + 24 + 39.0f, 21 + 44 + 69.0f);
    // w = 31 + 64 + 99 + 34 = 228.
    ExpectNear(m.MultiplyPoint(Vector3(1, 2, 3)), 18.0 / 228, 88.0 / 228, 158.0 / 228, 1e-6);

    // A zero last row makes w = 0, so MultiplyPoint divides 18 by 0 and gives infinity.
    // MultiplyPoint3x4 does not use that row and stays finite.
    m.SetRow(3, Vector4(0, 0, 0, 0));
    const Vector3 projected = m.MultiplyPoint(Vector3(1, 2, 3));
    EXPECT_TRUE(std::isinf(projected.x));
    const Vector3 affine = m.MultiplyPoint3x4(Vector3(1, 2, 3));
    EXPECT_TRUE(std::isfinite(affine.x) && std::isfinite(affine.y) && std::isfinite(affine.z));
}

TEST(Matrix4x4TRS, ScalesThenRotatesThenTranslates)
{
    // The scale differs on each axis, so applying it after the rotation would give another point.
    // Here v is scaled to (1, 3, -4) first. The expected point uses the quaternion's own product,
    // which ties the matrix's rotation to it.
    const Vector3 p(1, -2, 3), s(2, 3, 4), v(0.5f, 1, -1);
    const Quaternion q = Quaternion::Euler(30, 60, 90);
    const Vector3 expected = p + q * Vector3(s.x * v.x, s.y * v.y, s.z * v.z);
    ExpectNear(Matrix4x4::TRS(p, q, s).MultiplyPoint3x4(v), expected.x, expected.y, expected.z, 1e-5);

    // Starting from a filled matrix shows that SetTRS overwrites all sixteen elements; a last row
    // left alone would still read 31 to 34.
    Matrix4x4 m = Numbered();
    m.SetTRS(p, q, s);
    EXPECT_TRUE(m.Equals(Matrix4x4::TRS(p, q, s)));
    EXPECT_TRUE(m.GetRow(3).Equals(Vector4(0, 0, 0, 1)));
}

TEST(Matrix4x4TRS, RotationIsNotNormalised)
{
    // q = (0, 0, 0, 2): every product with x, y or z is 0, so the block is
    // the identity; q = (1, 0, 0, 0) gives m11 = m22 = 1 - 2 = -1.
    EXPECT_TRUE(Matrix4x4::TRS(Vector3(), Quaternion(0, 0, 0, 2), Vector3(1, 1, 1)).Equals(Matrix4x4::identity()));
    const Matrix4x4 flip = Matrix4x4::TRS(Vector3(), Quaternion(2, 0, 0, 0), Vector3(1, 1, 1));
    // x2 = 4, xx = 8: m11 = m22 = 1 - 8 = -7.
    EXPECT_EQ(flip.m11, -7.0f);
    EXPECT_EQ(flip.m22, -7.0f);
    // m00 depends on y and z alone, both 0 here, so the oversized x does not reach it.
    EXPECT_EQ(flip.m00, 1.0f);
}

TEST(Matrix4x4Transpose, MovesTranslationIntoTheLastRow)
{
    const Matrix4x4 t = Matrix4x4::TRS(Vector3(4, 5, 6), Quaternion::identity(), Vector3(1, 1, 1)).transpose();
    EXPECT_TRUE(t.GetRow(3).Equals(Vector4(4, 5, 6, 1)));
    EXPECT_TRUE(t.GetColumn(3).Equals(Vector4(0, 0, 0, 1)));
    const Matrix4x4 n = Numbered();
    const Matrix4x4 nt = Matrix4x4::Transpose(n);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(nt(r, c), n(c, r));
}

TEST(Matrix4x4Inverse, SingularGivesZeroAndFalse)
{
    EXPECT_TRUE(Matrix4x4::Inverse(Matrix4x4::zero()).Equals(Matrix4x4::zero()));
    // The destination starts with non-zero values, so this shows that a failed Invert clears it
    // instead of leaving the old contents.
    Matrix4x4 dest = Numbered();
    EXPECT_FALSE(Matrix4x4::Invert(Matrix4x4::zero(), dest));
    EXPECT_TRUE(dest.Equals(Matrix4x4::zero()));
    // A zero column leaves an exactly zero pivot.
    Matrix4x4 flat = Numbered();
    // The numbers in the other columns do not matter: one zero column is enough to make the matrix
    // singular.
    flat.SetColumn(2, Vector4(0, 0, 0, 0));
    EXPECT_TRUE(flat.inverse().Equals(Matrix4x4::zero()));
}

TEST(Matrix4x4Inverse, NearSingularInvertsToLargeValues)
{
    Matrix4x4 inverse;
    // Only a pivot of exactly zero is refused. There is no smallest allowed size, so 1e-20 inverts
    // to 1e20, which still fits in a float.
    EXPECT_TRUE(Matrix4x4::Invert(Matrix4x4::Scale(Vector3(1e-20f, 1, 1)), inverse));
    EXPECT_FLOAT_EQ(inverse.m00, 1e20f);
}

TEST(Matrix4x4Inverse, InvertsScalesExactlyAndGeneralMatricesClosely)
{
    // Powers of two have exact reciprocals in floating point, so this inverse can be compared with
    // Equals instead of a tolerance.
    const Matrix4x4 halves = Matrix4x4::Scale(Vector3(0.5f, 0.25f, 0.125f));
    EXPECT_TRUE(Matrix4x4::Inverse(Matrix4x4::Scale(Vector3(2, 4, 8))).Equals(halves));
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(20, 40, 60), Vector3(2, 0.5f, 3));
    Matrix4x4 inverse;
    EXPECT_TRUE(Matrix4x4::Invert(m, inverse));
    ExpectElementsNear(m * inverse, Matrix4x4::identity(), 1e-5);
    // A projection has m33 = 0 and a last row that is not (0, 0, 0, 1), so inversion cannot assume
    // an affine matrix.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    ExpectElementsNear(projection.inverse() * projection, Matrix4x4::identity(), 1e-4);
}

TEST(Matrix4x4Identity, EveryElementWithinTheThreshold)
{
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
    Matrix4x4 m = Matrix4x4::identity();
    // The float nearest 1.00001 is about 1.0014e-5 away from 1, just outside the threshold, while
    // the 9e-6 below is inside it.
    m.m33 = 1.00001f;
    EXPECT_FALSE(m.isIdentity());
    m = Matrix4x4::identity();
    m.m01 = 0.000009f;
    EXPECT_TRUE(m.isIdentity());
    // The test must be written so that NaN, which fails every ordered comparison, counts as
    // outside the threshold.
    m.m01 = kNaN;
    EXPECT_FALSE(m.isIdentity());
    EXPECT_FALSE(Matrix4x4::zero().isIdentity());
}

TEST(Matrix4x4Projection, PerspectiveWorkedExample)
{
    // The first argument is the full vertical angle in degrees, so half of it, 30, enters the
    // cotangent. The aspect ratio divides only the horizontal scale m00.
    const Matrix4x4 m = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    // cot(30 degrees) = sqrt(3); (near + far) / (near - far); 2 near far / (near - far).
    EXPECT_NEAR(m.m00, std::sqrt(3.0) / 1.5, 1e-5);
    EXPECT_NEAR(m.m11, std::sqrt(3.0), 1e-5);
    EXPECT_NEAR(m.m22, 1000.3 / -999.7, 1e-5);
    EXPECT_NEAR(m.m23, 600.0 / -999.7, 1e-5);
    EXPECT_NEAR(m.m00, 1.1547, 1e-4);
    EXPECT_NEAR(m.m22, -1.0006, 1e-4);
    EXPECT_NEAR(m.m23, -0.60018, 1e-5);
    // This makes w = -z, so points further along the negative z axis are divided by more.
    EXPECT_EQ(m.m32, -1.0f);
    EXPECT_EQ(m.m33, 0.0f);
    // These ten are the elements not checked above, so all sixteen are covered.
    for (float off : {m.m10, m.m20, m.m30, m.m01, m.m21, m.m31, m.m02, m.m12, m.m03, m.m13})
        EXPECT_EQ(off, 0.0f);
}

TEST(Matrix4x4Projection, OrthoWorkedExample)
{
    // Width and height are both 5, so m00 = m11 = 2 / 5. The offsets are -(3 - 2) / 5 = -0.2 and
    // -(4 - 1) / 5 = -0.6, and the depth range is 10 - 0.5 = 9.5.
    const Matrix4x4 m = Matrix4x4::Ortho(-2, 3, -1, 4, 0.5f, 10);
    EXPECT_FLOAT_EQ(m.m00, 0.4f);
    EXPECT_FLOAT_EQ(m.m11, 0.4f);
    EXPECT_NEAR(m.m22, -2.0 / 9.5, 1e-7);
    EXPECT_NEAR(m.m22, -0.21053, 1e-5);
    EXPECT_FLOAT_EQ(m.m03, -0.2f);
    EXPECT_FLOAT_EQ(m.m13, -0.6f);
    EXPECT_NEAR(m.m23, -10.5 / 9.5, 1e-6);
    EXPECT_NEAR(m.m23, -1.10526, 1e-5);
    EXPECT_EQ(m.m33, 1.0f);
    // zNear maps to -1 and zFar to 1 for points at -zNear and -zFar.
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -0.5f)).z, -1, 1e-6);
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -10)).z, 1, 1e-6);
}

TEST(Matrix4x4Equality, ColumnsCompareApproximatelyEqualsExactly)
{
    Matrix4x4 a = Numbered(), b = Numbered();
    // m12 is 13, where neighbouring floats are about 9.5e-7 apart. The addition therefore really
    // changes the stored value, which Equals notices and == tolerates.
    b.m12 += 1e-6f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(b));
    b.m31 += 0.01f;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Equals accepts a NaN as equal to itself, but == does not, even when both sides are the same
    // matrix.
    a.m00 = kNaN;
    EXPECT_TRUE(a.Equals(a));
    EXPECT_FALSE(a == a);
}

TEST(Matrix4x4Hash, CombinesColumnHashes)
{
    // Column hashes of the identity: 0x3F800000, 0xFE000000, 0x0FE00000,
    // 0x1FC00000; combined 0x3F800000 ^ 0xF8000000 ^ 0x03F80000 ^ 0x0FE00000.
    EXPECT_EQ(Matrix4x4::identity().GetHashCode(), static_cast<int32_t>(0xCB980000u));
    // The column hashes are joined by exclusive or, after shifting the second left by 2, the third
    // right by 2 and the fourth right by 1. Equal matrices must hash alike.
    EXPECT_EQ(Numbered().GetHashCode(), Numbered().GetHashCode());
    EXPECT_EQ(Matrix4x4::zero().GetHashCode(), 0);
}

TEST(Matrix4x4Text, FourTabbedRowsWithFiveDecimals)
{
    // Every row ends with a line break, the last one included.
    EXPECT_EQ(Matrix4x4::identity().ToString(),
              "1.00000\t0.00000\t0.00000\t0.00000\n"
              "0.00000\t1.00000\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n"
              "0.00000\t0.00000\t0.00000\t1.00000\n");
    // A default-made matrix is all zeros. The text runs row by row although the flat index runs
    // down columns, so m01 comes second in the first line and m30 opens the fourth.
    Matrix4x4 m;
    m.m01 = -2.5f;
    m.m30 = 1.0f / 3.0f;
    EXPECT_EQ(m.ToString("F1"),
              "0.0\t-2.5\t0.0\t0.0\n"
              "0.0\t0.0\t0.0\t0.0\n"
              "0.0\t0.0\t0.0\t0.0\n"
              "0.3\t0.0\t0.0\t0.0\n");
}
}  // namespace file_ScriptAPI_VexelEngine_Matrix4x4Tests
