// Matrix3x3f operations: builders, inverse, product, from-to and look
// rotations.
#include "Runtime/Math/Matrix3x3.h"

#include <cstring>
#include <utility>

#include "Runtime/Math/Matrix4x4.h"

// Builds and modifies column-major 3x3 matrices in place; most methods return the matrix itself so
// that calls can be chained. Inversion widens to 4x4, runs the general elimination there and
// narrows the result back. The two rotation builders derive a frame or an axis from cross
// products, so their degenerate directions are handled before any division.
Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    return SetScale(Vector3f::one);
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = scale.x;
    Get(1, 1) = scale.y;
    Get(2, 2) = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The general 4x4 inverse of the widened matrix; its zero output for a
    // singular matrix carries over.
    Matrix4x4f widened(*this);
    // The added row and column are those of the identity, so the upper 3x3 of the inverse is the
    // inverse of this matrix. One buffer can serve as input and output because the routine copies
    // its input first.
    const bool ok = InvertMatrix4x4_Full(widened.GetPtr(), widened.GetPtr());
    *this = Matrix3x3f(widened);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    Matrix3x3f a = *this;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    // For unit vectors this covers angles below about 0.0014 radians, where the cross product is
    // nearly zero and h further down would divide by it.
    if (static_cast<double>(e) > 0.999999)
        return SetIdentity();

    if (static_cast<double>(e) < -0.999999)
    {
        // Nearly opposite: any axis perpendicular to from will do; take one
        // through a coordinate axis that is not parallel to it.
        Vector3f w = Cross(from, Vector3f::xAxis);
        if (static_cast<double>(Dot(w, w)) < 0.000001)
            w = Cross(from, Vector3f::yAxis);
        w = Normalize(w);
        // With from = (1, 0, 0) the x axis fails, w becomes (0, 0, 1) and axis (0, 1, 0); the
        // matrix is then diag(-1, 1, -1), which turns from into (-1, 0, 0).
        const Vector3f axis = Cross(w, from);
        // A half turn about a unit axis u is 2 u u^T - I.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                Get(r, c) = 2.0f * axis[r] * axis[c] - (r == c ? 1.0f : 0.0f);
        return *this;
    }

    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = e + h * v.z * v.z;
    return *this;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    x /= xLength;
    // Up only picks the half plane that y lies in, so it need not be unit length or perpendicular
    // to view.
    const Vector3f y = Cross(z, x);

    if (std::fabs(Dot(y, y) - 1.0f) >= 0.000001f)
        return false;

    for (int r = 0; r < 3; ++r)
    {
        m->Get(r, 0) = x[r];
        m->Get(r, 1) = y[r];
        m->Get(r, 2) = z[r];
    }
    return true;
}
