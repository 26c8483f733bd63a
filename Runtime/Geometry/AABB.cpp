// Axis-aligned boxes: membership, growth, corners and transforms.
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

// Works with two box forms, centre with half-sizes and minimum with maximum, and switches to
// whichever suits the operation. Growth and union extend the two corners, while the direct
// transforms move the centre as a point and rebuild the half-sizes from absolute matrix terms. The
// slow transform instead gathers the eight transformed corners in a MinMaxAABB, which starts empty
// so that its first point sets both corners.
const AABB AABB::zero = AABB(Vector3f::zero, Vector3f::zero);

namespace
{
Vector3f Min3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector3f Max3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Extent of the half-axes e under the 3x3 part (r, c) -> get(r, c).
template <class Get>
Vector3f RotateExtent(const Vector3f& e, Get get)
{
    Vector3f out;
    // Each output axis adds the absolute contributions of the three half-axes, the farthest any
    // corner reaches along it. A 45 degree turn about z takes extent (1, 1, 1) to about (1.41,
    // 1.41, 1).
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(get(i, 0) * e.x) + std::fabs(get(i, 1) * e.y) + std::fabs(get(i, 2) * e.z);
    return out;
}
}

bool AABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < m_Center[i] - m_Extent[i] || p[i] > m_Center[i] + m_Extent[i])
            return false;
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // Both corners must be read before m_Center changes, because GetMin and GetMax derive from it.
    // Centre 0 and extent 1 with a point at x = 3 give -1 to 3, so centre 1 and extent 2 on x.
    const Vector3f min = Min3(GetMin(), point);
    const Vector3f max = Max3(GetMax(), point);
    m_Center = (min + max) * 0.5f;
    m_Extent = (max - min) * 0.5f;
}

void AABB::GetVertices(Vector3f out[8]) const
{
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f(m_Center.x + ((k & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((k & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((k & 4) ? m_Extent.z : -m_Extent.z));
}

void MinMaxAABB::Encapsulate(const Vector3f& point)
{
    m_Min = Min3(m_Min, point);
    m_Max = Max3(m_Max, point);
}

bool MinMaxAABB::IsValid() const
{
    return m_Min != Vector3f::infinityVec && m_Max != -Vector3f::infinityVec;
}

void MinMaxAABB::GetVertices(Vector3f out[8]) const
{
    const float z[2] = {m_Min.z, m_Max.z};
    for (int face = 0; face < 2; ++face)
    {
        out[face * 4 + 0] = Vector3f(m_Min.x, m_Min.y, z[face]);
        out[face * 4 + 1] = Vector3f(m_Max.x, m_Min.y, z[face]);
        out[face * 4 + 2] = Vector3f(m_Max.x, m_Max.y, z[face]);
        out[face * 4 + 3] = Vector3f(m_Min.x, m_Max.y, z[face]);
    }
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // An axis counts just the part of the offset beyond the half-size: extent 1 and offset 3
        // add (3 - 1)^2 = 4.
        const float d = p[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
            sum += (d + e) * (d + e);
        else if (d > e)
            sum += (d - e) * (d - e);
    }
    return sum;
}

MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    // An empty box must be skipped, since encapsulating its +inf minimum would push the result's
    // maximum to +inf.
    if (b.IsValid())
    {
        result.Encapsulate(b.m_Min);
        result.Encapsulate(b.m_Max);
    }
    return result;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f& c = box.m_Center;
    const Vector3f center(m.Get(0, 0) * c.x + m.Get(0, 1) * c.y + m.Get(0, 2) * c.z + m.Get(0, 3),
                          m.Get(1, 0) * c.x + m.Get(1, 1) * c.y + m.Get(1, 2) * c.z + m.Get(1, 3),
                          m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3));
    // The centre is already computed here, so out may be the same object as box.
    out.m_Extent = RotateExtent(box.m_Extent, [&](int r, int col) { return m.Get(r, col); });
    out.m_Center = center;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = RotateExtent(box.m_Extent, [&](int row, int col) { return r.Get(row, col); });
    out.m_Center = center;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // Negating x, y and z gives the conjugate, which is the inverse rotation for a unit
    // quaternion. The position is therefore subtracted before rotating, the reverse of
    // TransformAABB.
    QuaternionToMatrix(Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w), r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = RotateExtent(box.m_Extent, [&](int row, int col) { return r.Get(row, col); });
    out.m_Center = center;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& p : corners)
        bounds.Encapsulate(m.MultiplyPoint3(p));
    out = AABB(bounds);
}
