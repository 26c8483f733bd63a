// Matrix4x4: element access, products, comparison, text forms and the
// crossings to the engine's matrix natives.
#include "ScriptAPI/VexelEngine/Matrix4x4.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
namespace
{
// Maps flat indices to the sixteen named fields, and routes the row, column and product code
// through that one checked lookup. The table must follow storage order: index 6 is row 2 of column
// 1, so it names m21. Point and vector transforms and the text forms read the fields directly
// instead. Builders, inversion, transposition and the identity test convert to the engine's matrix
// type, make a native call and convert any matrix result back.
float Matrix4x4::*const kFields[16] = {&Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
                                       &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
                                       &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
                                       &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

// Both matrix types store their columns one after another, so neither conversion has to transpose.
Matrix4x4 FromNative(const Matrix4x4f& m) { return LayoutCast<Matrix4x4>(m); }
Matrix4x4f ToNative(const Matrix4x4& m) { return LayoutCast<Matrix4x4f>(m); }
}

float& Matrix4x4::operator[](int index)
{
    // The only bounds check for element access, and it sees just the flat index. GetColumn(4)
    // starts at index 16 and throws, while (4, 0) arrives as 4 and reads m01.
    if (index < 0 || index >= 16)
        throw IndexOutOfRangeException("Invalid matrix index!");
    // The fields are separate members, not an array, so a member pointer selects one without
    // pointer arithmetic running past m00.
    return this->*kFields[index];
}

// Borrows the non-const overload for its range check and lookup. The cast is sound because the
// reference is only read here, never written through.
float Matrix4x4::operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

Vector4 Matrix4x4::GetColumn(int i) const
{
    return Vector4((*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i));
}

Vector4 Matrix4x4::GetRow(int i) const { return Vector4((*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)); }

// A column index outside 0 to 3 throws on the first write, because row 0 already gives a flat
// index out of range; the matrix is then unchanged.
void Matrix4x4::SetColumn(int i, Vector4 v)
{
    (*this)(0, i) = v.x;
    (*this)(1, i) = v.y;
    (*this)(2, i) = v.z;
    (*this)(3, i) = v.w;
}

void Matrix4x4::SetRow(int i, Vector4 v)
{
    (*this)(i, 0) = v.x;
    (*this)(i, 1) = v.y;
    (*this)(i, 2) = v.z;
    (*this)(i, 3) = v.w;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 v) const
{
    // The first three rows give the undivided point; the last row gives w, which then divides it.
    // When the last row is (0, 0, 0, 1), w is 1 and the result equals MultiplyPoint3x4. With an
    // identity matrix whose m33 is 2, the point (2, 4, 6) becomes (1, 2, 3).
    const Vector3 p = MultiplyPoint3x4(v);
    float w = m30 * v.x + m31 * v.y + m32 * v.z + m33;
    w = 1.0f / w;
    return Vector3(p.x * w, p.y * w, p.z * w);
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 v) const
{
    return Vector3(m00 * v.x + m01 * v.y + m02 * v.z + m03, m10 * v.x + m11 * v.y + m12 * v.z + m13,
                   m20 * v.x + m21 * v.y + m22 * v.z + m23);
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    // Leaves out m03, m13 and m23, so a translation in the matrix does not affect the result. Use
    // this for directions and MultiplyPoint3x4 for positions.
    return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                   m20 * v.x + m21 * v.y + m22 * v.z);
}

Matrix4x4 Matrix4x4::Scale(Vector3 v)
{
    // Starts as all zeros from the field defaults, so only the diagonal needs setting.
    Matrix4x4 m;
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    // Keeps w at 1 for transformed points. identity() is built by this function and depends on it
    // too.
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    // The text names the native function and decltype supplies its C++ signature, so the two must
    // be changed together. The same holds for the other native calls here.
    return FromNative(VX_ICALL("VexelEngine.Matrix4x4::INTERNAL_CALL_TRS(VexelEngine.Vector3&,VexelEngine.Quaternion&,"
                               "VexelEngine.Vector3&)",
                               decltype(&Matrix4x4_CUSTOM_INTERNAL_CALL_TRS))(
        LayoutCast<Vector3f>(pos), LayoutCast<Quaternionf>(q), LayoutCast<Vector3f>(s)));
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    return FromNative(VX_ICALL("VexelEngine.Matrix4x4::INTERNAL_CALL_Inverse(VexelEngine.Matrix4x4&)",
                               decltype(&Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse))(ToNative(m)));
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    return FromNative(VX_ICALL("VexelEngine.Matrix4x4::INTERNAL_CALL_Transpose(VexelEngine.Matrix4x4&)",
                               decltype(&Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose))(ToNative(m)));
}

bool Matrix4x4::Invert(Matrix4x4 inMatrix, Matrix4x4& dest)
{
    Matrix4x4f result;
    const bool inverted =
        VX_ICALL("VexelEngine.Matrix4x4::INTERNAL_CALL_Invert(VexelEngine.Matrix4x4&,VexelEngine.Matrix4x4&)",
                 decltype(&Matrix4x4_CUSTOM_INTERNAL_CALL_Invert))(ToNative(inMatrix), result);
    // Written whether or not the inversion succeeded, so callers must test the returned flag.
    // inMatrix is a copy, which lets dest be the same matrix as the source.
    dest = FromNative(result);
    return inverted;
}

bool Matrix4x4::isIdentity() const
{
    return VX_ICALL("VexelEngine.Matrix4x4::get_isIdentity()", decltype(&Matrix4x4_Get_Custom_PropIsIdentity))(
        ToNative(*this));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Only floats go in, so the result is the one thing that needs converting.
    return FromNative(VX_ICALL("VexelEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,"
                               "System.Single,System.Single)",
                               decltype(&Matrix4x4_CUSTOM_Ortho))(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    return FromNative(VX_ICALL("VexelEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,"
                               "System.Single)",
                               decltype(&Matrix4x4_CUSTOM_Perspective))(fov, aspect, zNear, zFar));
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    // Uses Vector4's Equals, whereas operator== uses Vector4's ==, so the two need not agree on
    // nearly equal matrices. Stops at the first column that differs.
    for (int i = 0; i < 4; ++i)
        if (!GetColumn(i).Equals(other.GetColumn(i)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode() const
{
    // Each column hash is shifted differently before the XOR; unshifted, two identical columns
    // would cancel to zero. Any change to the shifts changes the hash codes that scripts see.
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
           (GetColumn(3).GetHashCode() >> 1);
}

vx::String Matrix4x4::ToString() const
{
    // Arguments go row by row, against the column order of storage, so that each printed line is a
    // matrix row.
    return VexelString::Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                               "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                               m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

vx::String Matrix4x4::ToString(const vx::String& format) const
{
    // Applies the caller's format to each element first, leaving the layout string below with
    // plain placeholders. Capturing by reference is enough, as the lambda does not outlive this
    // call.
    const auto text = [&format](float element) { return vx::FormatValue(element, format.View()); };
    return VexelString::Format("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
                               text(m00), text(m01), text(m02), text(m03), text(m10), text(m11), text(m12), text(m13),
                               text(m20), text(m21), text(m22), text(m23), text(m30), text(m31), text(m32), text(m33));
}

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // Collected in a separate matrix, so m = m * n never reads elements already overwritten. In a
    // product applied to a vector, rhs acts first and lhs second.
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result(r, c) =
                lhs(r, 0) * rhs(0, c) + lhs(r, 1) * rhs(1, c) + lhs(r, 2) * rhs(2, c) + lhs(r, 3) * rhs(3, c);
    return result;
}

Vector4 operator*(const Matrix4x4& lhs, Vector4 v)
{
    // Keeps w in the result and does not divide by it, unlike MultiplyPoint. A v.w of 1 brings in
    // the translation column and 0 leaves it out.
    return Vector4(lhs.m00 * v.x + lhs.m01 * v.y + lhs.m02 * v.z + lhs.m03 * v.w,
                   lhs.m10 * v.x + lhs.m11 * v.y + lhs.m12 * v.z + lhs.m13 * v.w,
                   lhs.m20 * v.x + lhs.m21 * v.y + lhs.m22 * v.z + lhs.m23 * v.w,
                   lhs.m30 * v.x + lhs.m31 * v.y + lhs.m32 * v.z + lhs.m33 * v.w);
}

bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // The tolerance applies to each column on its own, so small differences in several columns do
    // not add up to a mismatch.
    for (int i = 0; i < 4; ++i)
        if (!(lhs.GetColumn(i) == rhs.GetColumn(i)))
            return false;
    return true;
}

VX_REGISTER_CLASS(Matrix4x4, "VexelEngine", vx::kEngineAssemblyName)
{
    // Listed in storage order, column by column, matching the struct's declaration.
    VX_FIELD(m00);
    VX_FIELD(m10);
    VX_FIELD(m20);
    VX_FIELD(m30);
    VX_FIELD(m01);
    VX_FIELD(m11);
    VX_FIELD(m21);
    VX_FIELD(m31);
    VX_FIELD(m02);
    VX_FIELD(m12);
    VX_FIELD(m22);
    VX_FIELD(m32);
    VX_FIELD(m03);
    VX_FIELD(m13);
    VX_FIELD(m23);
    VX_FIELD(m33);
    VX_METHOD(GetColumn);
    VX_METHOD(GetRow);
    VX_METHOD(SetColumn);
    VX_METHOD(SetRow);
    VX_METHOD(MultiplyPoint);
    VX_METHOD(MultiplyPoint3x4);
    VX_METHOD(MultiplyVector);
    VX_METHOD(Scale);
    // Registered under property getter names, as are the other entries with an explicit name.
    VX_METHOD_NAMED(zero, "get_zero");
    VX_METHOD_NAMED(identity, "get_identity");
    VX_METHOD(TRS);
    VX_METHOD(SetTRS);
    VX_METHOD(Inverse);
    VX_METHOD_NAMED(inverse, "get_inverse");
    VX_METHOD(Transpose);
    VX_METHOD_NAMED(transpose, "get_transpose");
    VX_METHOD(Invert);
    VX_METHOD_NAMED(isIdentity, "get_isIdentity");
    VX_METHOD(Ortho);
    VX_METHOD(Perspective);
    VX_METHOD(GetHashCode);
    // Only the overload taking an object reference is registered; the typed Equals serves C++
    // callers.
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_OVERLOAD(ToString, vx::String (Matrix4x4::*)() const);
    VX_OVERLOAD(ToString, vx::String (Matrix4x4::*)(const vx::String&) const);
}
}
