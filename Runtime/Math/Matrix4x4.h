// Matrix4x4f: a column-major 4x4 float matrix for column vectors (element
// (r, c) is value c*4 + r; an affine matrix keeps its translation in
// values 12, 13 and 14; A * B applies B first). Builders for TRS,
// projections and bases, the general and affine inverses, the scale
// classification, products and point transforms over (strided) arrays.
#pragma once

#include <cstddef>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Copies 16 values in memory (column-major) order.
    explicit constexpr Matrix4x4f(const float* data) : m_Data{}
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    // m in the upper-left 3x3, no translation, last row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // this = this * diag(scale, 1)
    Matrix4x4f& Scale(const Vector3f& scale);
    // this = this * (translation by t)
    Matrix4x4f& Translate(const Vector3f& t);

    // Rows 0 to 2 are x, y and z; no translation.
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Columns x, y and z; translation p.
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);

    // Translation t times the rotation of q.
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    // Translation t times the rotation of q times diag(s).
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR(t, q).
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);

    // Projections for an eye looking down -z; depth maps from -1 at near
    // to +1 at far. fovy is the vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    // Off-centre: note the order top, then bottom.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    // cotangent is the cotangent of half the vertical field of view.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * b
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    Matrix4x4f& Transpose();

    // By full cofactor expansion, in double.
    double GetDeterminant() const;
    // True when every value differs from the identity's by less than threshold.
    bool IsIdentity(float threshold) const;

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    static const Matrix4x4f identity;
};

static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is 16 packed floats; palettes are arrays of them");

inline constexpr float kIdentityMatrix4x4Values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr Matrix4x4f Matrix4x4f::identity(kIdentityMatrix4x4Values);

// True when every value of a differs from b's by less than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// out = a * b, both read as affine (last row (0, 0, 0, 1)); out's last row
// is (0, 0, 0, 1). out may be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// General inverse by Gauss-Jordan elimination with partial pivoting. A
// singular matrix gives 16 zeros and false. in and out may be the same.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix: only the upper 3x4 is read. A 3x3 part whose
// squared determinant is below 1e-25 gives 16 zeros and false.
bool InvertMatrix4x4_General3D(const float* in, float* out);

// The scale kind of the upper-left 3x3 (never the negative bit); sets
// uniformScale to the scale of a uniformly scaled matrix, else to 1.
TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon);

// Point transforms; in and out may be the same array, each point is read
// before it is written. The strided forms step by the given byte counts and
// write only the 12 bytes of each output point.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        int count);

// Whole-matrix routines over 16 column-major floats, used on the hot paths
// (world matrices, skinning palettes, cameras). These are the portable
// forms: each output column is the left matrix's columns weighted by one
// column of the right matrix.
void CopyMatrix_NEON(const float* src, float* dst);
void TransposeMatrix4x4_NEON(const float* src, float* dst);
// out = a * b; all of a and b is read before out is written.
void MultiplyMatrices4x4_NEON(const float* a, const float* b, float* out);
// out[i] = base * a[i] * b[i] for i below count (arrays of 16-float matrices).
void MultiplyMatrixArrayWithBase4x4_NEON(const float* base, const float* a, const float* b, float* out,
                                         size_t count);
