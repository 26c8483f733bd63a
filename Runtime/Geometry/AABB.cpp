#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>

void MinMaxAABB::Encapsulate(const Vector3f& point)
{
    m_Min = Vector3f(std::min(m_Min.x, point.x), std::min(m_Min.y, point.y), std::min(m_Min.z, point.z));
    m_Max = Vector3f(std::max(m_Max.x, point.x), std::max(m_Max.y, point.y), std::max(m_Max.z, point.z));
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    const Vector3f distance = b.m_Center - a.m_Center;
    return std::fabs(distance.x) <= a.m_Extent.x + b.m_Extent.x &&
           std::fabs(distance.y) <= a.m_Extent.y + b.m_Extent.y &&
           std::fabs(distance.z) <= a.m_Extent.z + b.m_Extent.z;
}
