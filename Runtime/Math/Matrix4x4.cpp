// Matrix4x4f builders, inverses, scale classification, products and point
// transforms.
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Builds, combines, inverts and classifies column-major 4x4 matrices and applies them to arrays of
// points. The builders overwrite the whole matrix, often by calling a simpler builder and then
// patching single values, so the patches must come last. Scale and Translate instead multiply the
// current matrix from the right. The product, transpose and inverse routines work out their result
// in local storage, which lets the in-place operators pass the same matrix as input and output.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    return SetScale(Vector3f::one);
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation)
{
    SetIdentity();
    m_Data[12] = translation.x;
    m_Data[13] = translation.y;
    m_Data[14] = translation.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    // Multiplying by a diagonal matrix on the right scales whole columns. Row 3 is included so
    // that this also holds for a projection; column 3, the translation, stays as it is.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only column 3 changes, and columns 0 to 2 are just read, so no copy is needed. The offset
    // passes through the existing matrix: with a scale of 2, t = (1, 0, 0) moves the translation
    // by 2 along x.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z + Get(r, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    Matrix3x3f rows;
    rows.SetOrthoNormalBasisInverse(x, y, z);
    return *this = Matrix4x4f(rows);
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    // Supplies the last row (0, 0, 0, 1); the loop overwrites the other twelve values.
    SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
        Get(r, 3) = p[r];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    // This overwrites all 16 values and zeroes the translation, so t has to be stored afterwards.
    // The conversion does not normalise q, which must be a unit quaternion to give a pure
    // rotation.
    QuaternionToMatrix(q, *this);
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    SetTR(t, q);
    // Scaling the columns applies s before the rotation. The translation in column 3 is not
    // scaled.
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    // The inverse of T * R is R^-1 * T^-1. The conjugate gives R^-1 only for a unit q, and
    // Translate then multiplies by the opposite translation on the right.
    QuaternionToMatrix(Conjugate(q), *this);
    return Translate(-t);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Halves the angle and converts degrees to radians: 90 becomes about 0.785, whose cotangent is
    // 1. An fovy of 0 would divide by a zero sine.
    const float halfAngle = ((fovy * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow the call above, which clears the matrix and sets x and y alike. An aspect of 2
    // halves the x scale, so a wider view fits the same clip range.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * zNear / (right - left);
    // The off-centre shift sits in column 2 so that it grows with depth and survives the divide by
    // w. It is 0 when left = -right.
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    // With zNear 1 and zFar 3 this is -2 and the next value is -3. A point at z = -1 gets depth -1
    // with w 1, and one at z = -3 gets 3 with w 3, which divides to 1.
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    // The same depth terms as in the off-centre form, with the minus sign moved into the
    // denominator.
    Get(2, 2) = (zFar + zNear) / (zNear - zFar);
    Get(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f / (right - left);
    // Here w stays 1, so the shift belongs in column 3. For left 0 and right 10 the scale is 0.2
    // and the shift -1, which maps 0 to -1 and 10 to 1.
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // The output is also the left input, and b may be this matrix too, because the routine fills a
    // local buffer before it writes.
    MultiplyMatrices4x4_NEON(m_Data, b.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    TransposeMatrix4x4_NEON(m_Data, m_Data);
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Widening each value before multiplying keeps the products and their differences from being
    // rounded to float.
    auto e = [this](int r, int c) { return static_cast<double>(Get(r, c)); };
    // Determinant of the 3x3 minor that leaves out row 0 and column skip.
    auto minor = [&](int skip) {
        // The columns that remain, in ascending order: skip = 1 gives 0, 2, 3. The alternating
        // signs of the expansion rely on that order.
        int c[3];
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != skip)
                c[n++] = i;
        return e(1, c[0]) * (e(2, c[1]) * e(3, c[2]) - e(2, c[2]) * e(3, c[1])) -
               e(1, c[1]) * (e(2, c[0]) * e(3, c[2]) - e(2, c[2]) * e(3, c[0])) +
               e(1, c[2]) * (e(2, c[0]) * e(3, c[1]) - e(2, c[1]) * e(3, c[0]));
    };
    return e(0, 0) * minor(0) - e(0, 1) * minor(1) + e(0, 2) * minor(2) - e(0, 3) * minor(3);
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    return CompareApproximately(*this, identity, threshold);
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // Written as a negated less-than so that a NaN counts as different. The comparison is strict,
    // so an epsilon of 0 rejects even equal matrices.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Writing straight into out would destroy values still needed when out is a or b.
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            // b's last row is taken as (0, 0, 0, 1) without being read, so only the last column
            // picks up a's translation.
            if (c == 3)
                v += a.Get(r, 3);
            result.Get(r, c) = v;
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Each row of the matrix augmented with the matching identity row.
    float storage[4][8];
    // Rows are swapped through these pointers, without moving the floats. Both halves of a row
    // travel together, so the right half stays matched to the left.
    float* row[4];
    for (int r = 0; r < 4; ++r)
    {
        row[r] = storage[r];
        for (int c = 0; c < 4; ++c)
        {
            row[r][c] = in[c * 4 + r];
            row[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }

    for (int col = 0; col < 4; ++col)
    {
        // Picks the largest magnitude on or below the diagonal. This limits rounding error and
        // lets a matrix with 0 at (0, 0) be inverted if a lower row can take its place.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(row[r][col]) > std::fabs(row[pivot][col]))
                pivot = r;
        std::swap(row[col], row[pivot]);

        const float p = row[col][col];
        // The pivot is the largest candidate, so 0 here means that the rest of the column is 0 too
        // and the matrix is singular. The test is exact: a nearly singular matrix goes on and
        // yields large values.
        if (p == 0.0f)
        {
            std::fill(out, out + 16, 0.0f);
            return false;
        }
        for (int r = col + 1; r < 4; ++r)
        {
            const float v = row[r][col];
            if (v == 0.0f)
                continue;
            const float factor = v / p;
            for (int k = col + 1; k < 8; ++k)
                row[r][k] -= factor * row[col][k];
            row[r][col] = 0.0f;
        }
    }

    // Back substitution on the right half; the left half is now upper
    // triangular, so each pivot row only has to be scaled and removed
    // from the rows above it.
    for (int col = 3; col >= 0; --col)
    {
        const float inversePivot = 1.0f / row[col][col];
        for (int k = 4; k < 8; ++k)
            row[col][k] *= inversePivot;
        // Only the right half is updated. Going from the last column to the first, the left
        // entries still to be read are not altered by this step, so they can stay as they are.
        for (int r = col - 1; r >= 0; --r)
        {
            const float v = row[r][col];
            if (v == 0.0f)
                continue;
            for (int k = 4; k < 8; ++k)
                row[r][k] -= v * row[col][k];
        }
    }

    // Storage is by rows and out is by columns, hence the swapped indexing.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = row[r][4 + c];
    return true;
}

bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    auto m = [in](int r, int c) { return in[c * 4 + r]; };

    // Positive and negative products summed apart, then added.
    float positive = m(0, 0) * m(1, 1) * m(2, 2);
    positive += m(0, 1) * m(1, 2) * m(2, 0);
    positive += m(0, 2) * m(1, 0) * m(2, 1);
    float negative = -m(0, 2) * m(1, 1) * m(2, 0);
    negative -= m(0, 1) * m(1, 0) * m(2, 2);
    negative -= m(0, 0) * m(1, 2) * m(2, 1);
    const float det = positive + negative;

    // Rejects a determinant below about 3.2e-13 in magnitude. The determinant grows with the cube
    // of a uniform scale, so a scale of 0.0001 (1e-12) passes and 0.00001 (1e-15) does not.
    if (static_cast<double>(det * det) < 1e-25)
    {
        std::fill(out, out + 16, 0.0f);
        return false;
    }

    Matrix3x3f inv;
    // Each entry is the cofactor of the mirrored position divided by the determinant, so the
    // indices look transposed on purpose.
    inv.Get(0, 0) = (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) / det;
    inv.Get(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) / det;
    inv.Get(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) / det;
    inv.Get(1, 0) = (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) / det;
    inv.Get(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) / det;
    inv.Get(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) / det;
    inv.Get(2, 0) = (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) / det;
    inv.Get(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) / det;
    inv.Get(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) / det;

    // Undoing x' = A*x + t gives x = A^-1*x' - A^-1*t. For a scale of 2 and a translation of 4
    // along x, the inverse has scale 0.5 and translation -2.
    const Vector3f translation = -inv.MultiplyVector3(Vector3f(m(0, 3), m(1, 3), m(2, 3)));
    Matrix4x4f result(inv);
    result[12] = translation.x;
    result[13] = translation.y;
    result[14] = translation.z;
    CopyMatrix_NEON(result.GetPtr(), out);
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    // Set first so that the returns for unscaled and non-uniform matrices leave it at 1.
    uniformScale = 1.0f;
    // Column lengths are the axis scales of a rotation times a scale. Angles between the columns
    // are not examined, so skew goes unnoticed.
    const float a = Magnitude(Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)));
    const float b = Magnitude(Vector3f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1)));
    const float c = Magnitude(Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)));
    const float minLength = std::min({a, b, c});
    const float maxLength = std::max({a, b, c});
    const double eps = epsilon;

    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return kNoScaleTransform;
    // Must come before the ratio, which divides by minLength.
    if (minLength == 0.0f)
        return kNonUniformScaleTransform;
    // The test is relative, so it works at any size. With epsilon 0.001, lengths 2, 2 and 2.001
    // have ratio 1.0005 and count as uniform with scale 2, the smallest; 2, 2 and 3 do not.
    if (static_cast<double>(maxLength) / static_cast<double>(minLength) < 1.0 + eps)
    {
        uniformScale = minLength;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

namespace
{
// One loop serves points and directions; the flag decides whether the translation is added.
// Strides are in bytes, so the pointers advance as char: with a stride of 32, element 2 starts at
// byte 64. A count of 0 or less writes nothing.
template <bool kTranslate>
void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                            size_t outStride, int count)
{
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Interleaved vertex data need not keep a Vector3f's alignment.
        Vector3f p;
        std::memcpy(&p, src, sizeof(p));
        // The whole result is formed before the write, so a point can be replaced in place.
        // Overlapping arrays with different strides are another matter: 12 in and 24 out from one
        // start would overwrite input 2 while writing output 1.
        const Vector3f result = kTranslate ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
        std::memcpy(dst, &result, sizeof(result));
    }
}
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPointsStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPointsStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count)
{
    TransformPointsStrided<true>(m, in, inStride, out, outStride, count);
}

void CopyMatrix_NEON(const float* src, float* dst)
{
    // memmove rather than memcpy, since src and dst may overlap or be the same matrix.
    std::memmove(dst, src, 16 * sizeof(float));
}

void TransposeMatrix4x4_NEON(const float* src, float* dst)
{
    // A direct transpose onto src would overwrite values before their mirror positions had been
    // read.
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r * 4 + c] = src[c * 4 + r];
    std::memcpy(dst, result, sizeof(result));
}

void MultiplyMatrices4x4_NEON(const float* a, const float* b, float* out)
{
    float result[16];
    // Value 4 of the result (row 0, column 1) is a[0]*b[4] + a[4]*b[5] + a[8]*b[6] + a[12]*b[7].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] +
                                a[12 + r] * b[c * 4 + 3];
    std::memcpy(out, result, sizeof(result));
}

void MultiplyMatrixArrayWithBase4x4_NEON(const float* base, const float* a, const float* b, float* out,
                                         size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Holds base * a[i] so that out[i] is written only after both its inputs are read; out may
        // therefore be the a or b array itself. base is read again on every pass, so it must not
        // lie inside out.
        float baseTimesA[16];
        MultiplyMatrices4x4_NEON(base, a + i * 16, baseTimesA);
        MultiplyMatrices4x4_NEON(baseTimesA, b + i * 16, out + i * 16);
    }
}
