// The engine's vectors and boxes as the occlusion kit takes them.
#pragma once

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

inline OcclusionKit::Vector3 ToOcclusionKit(const Vector3f& v)
{
    OcclusionKit::Vector3 out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// A centre-and-extents box as its two corners.
inline OcclusionKit::AABB ToOcclusionKit(const AABB& box)
{
    OcclusionKit::AABB out;
    out.min = ToOcclusionKit(box.m_Center - box.m_Extent);
    out.max = ToOcclusionKit(box.m_Center + box.m_Extent);
    return out;
}
