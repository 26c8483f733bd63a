// Axis-aligned boxes: AABB (centre and extents) and MinMaxAABB (corners),
// their transforms and the corner orders callers rely on, and the box's
// stored form (m_Center, m_Extent).
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct MinMaxAABB;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    static const AABB zero;

    AABB() : m_Center(Vector3f::zero), m_Extent(Vector3f::zero) {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    // Faces count as inside.
    bool IsInside(const Vector3f& point) const;
    void Encapsulate(const Vector3f& point);
    // Corner k takes +extent on x, y, z where bit 0, 1, 2 of k is set.
    void GetVertices(Vector3f outVertices[8]) const;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Three floats under the stored name "Vector3f" (x, y, z).
struct SerializedVector3f
{
    Vector3f& value;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }
};

template <class TransferFunction>
void AABB::Transfer(TransferFunction& transfer)
{
    SerializedVector3f center{m_Center};
    SerializedVector3f extent{m_Extent};
    transfer.Transfer(center, "m_Center");
    transfer.Transfer(extent, "m_Extent");
}

struct MinMaxAABB
{
    // The empty box: minimum at +inf and maximum at -inf.
    Vector3f m_Min = Vector3f::infinityVec;
    Vector3f m_Max = -Vector3f::infinityVec;

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    void Encapsulate(const Vector3f& point);
    // Not the empty box: min differs from +inf and max from -inf somewhere.
    bool IsValid() const;
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // The min-z face then the max-z face, each counter-clockwise seen from -z.
    void GetVertices(Vector3f outVertices[8]) const;
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// Squared distance from the point to the box, 0 inside or on it.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// Union; an empty box adds nothing.
MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b);

// Affine transform of the box's half-axes (no division by w).
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The eight corners transformed one by one.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out);
