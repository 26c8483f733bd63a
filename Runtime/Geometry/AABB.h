// Axis-aligned boxes: AABB (centre and extents) and MinMaxAABB (corners).
#pragma once

#include "Runtime/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() : m_Center(Vector3f::zero), m_Extent(Vector3f::zero) {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
};

struct MinMaxAABB
{
    // The empty box: minimum at +inf and maximum at -inf.
    Vector3f m_Min = Vector3f::infinityVec;
    Vector3f m_Max = -Vector3f::infinityVec;

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    void Encapsulate(const Vector3f& point);
};

// True when the two boxes overlap; boxes that only touch count.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
