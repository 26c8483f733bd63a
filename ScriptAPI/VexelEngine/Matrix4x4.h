// Matrix4x4: the script-facing 4x4 float matrix, stored column by column
// (the engine's Matrix4x4f layout; element (row, column) at flat index
// row + 4 * column). Products, comparison and text forms are script code;
// inversion, transposition, the identity test and the TRS, Ortho and
// Perspective builders cross to the engine's matrix natives.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Matrix4x4
{
    VX_SCRIPT_STRUCT(Matrix4x4)

    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    // Row and column are not checked one by one: (4, 0) is flat index 4.
    float operator()(int row, int column) const { return (*this)[row + column * 4]; }
    float& operator()(int row, int column) { return (*this)[row + column * 4]; }
    // Throws IndexOutOfRangeException "Invalid matrix index!" outside 0..15.
    float operator[](int index) const;
    float& operator[](int index);

    Vector4 GetColumn(int i) const;
    Vector4 GetRow(int i) const;
    void SetColumn(int i, Vector4 v);
    void SetRow(int i, Vector4 v);

    // The full projective transform; nothing guards w = 0.
    Vector3 MultiplyPoint(Vector3 v) const;
    // Rows 0 to 2 applied to (v, 1); the last row is ignored.
    Vector3 MultiplyPoint3x4(Vector3 v) const;
    // The upper 3x3 applied to v.
    Vector3 MultiplyVector(Vector3 v) const;

    static Matrix4x4 Scale(Vector3 v);
    static Matrix4x4 zero() { return Matrix4x4(); }
    static Matrix4x4 identity() { return Scale(Vector3(1.0f, 1.0f, 1.0f)); }

    // Translation * rotation (q used unnormalised) * scale.
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
    // The zero matrix when m is singular.
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 inverse() const { return Inverse(*this); }
    static Matrix4x4 Transpose(Matrix4x4 m);
    Matrix4x4 transpose() const { return Transpose(*this); }
    // False, with the zero matrix in dest, when inMatrix is singular.
    static bool Invert(Matrix4x4 inMatrix, Matrix4x4& dest);
    // Every element within 1e-5 of the identity's.
    bool isIdentity() const;
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fov is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    bool Equals(const Matrix4x4& other) const;
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    int32_t GetHashCode() const;
    // Four tab-separated rows of "F5" numbers, each ended by a line feed.
    vx::String ToString() const;
    // Each element with the float's own ToString(format).
    vx::String ToString(const vx::String& format) const;
};

static_assert(sizeof(Matrix4x4) == 64, "Matrix4x4 crosses into native code as sixteen packed floats");

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
Vector4 operator*(const Matrix4x4& lhs, Vector4 v);
// Column by column with the approximate Vector4 ==.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
}
