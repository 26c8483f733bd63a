// Matrix3x3f: a column-major 3x3 float matrix (element (r, c) is value
// c*3 + r) for rotations, scales and normal matrices; and the look
// rotation builder.
#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    // Copies 9 values in memory (column-major) order.
    explicit constexpr Matrix3x3f(const float* data) : m_Data{}
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = data[i];
    }
    // The upper-left 3x3 of m.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetScale(const Vector3f& scale);
    // Rows x, y and z: the inverse of the basis with those columns when it
    // is orthonormal.
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);

    // Inverts in place; a singular matrix becomes all zeros and the result
    // is false.
    bool Invert();
    // Invert, then transpose: the normal matrix.
    bool InvertTranspose();
    Matrix3x3f& Transpose();

    // this = this * b
    Matrix3x3f& operator*=(const Matrix3x3f& b);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    // The rotation that turns the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    static const Matrix3x3f identity;
};

static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is 9 packed floats");

inline constexpr float kIdentityMatrix3x3Values[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::identity(kIdentityMatrix3x3Values);

// The rotation whose columns are the axes of a frame looking along view
// with y towards up. A zero view or a view parallel to up gives the
// identity and false; a frame that fails its final unit-length check
// gives false and leaves *m unchanged.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
