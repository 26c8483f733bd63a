// Intersection tests with their fixed boundary conventions.
#include "Runtime/Geometry/Intersection.h"

#include <cmath>
#include <limits>

namespace
{
// Answers each query by solving for a ray parameter or by comparing a separation with the summed
// sizes, and the boundary rule differs from test to test. The plane-set tests share one
// box-behind-plane check and reject on the first plane that has the whole box behind it. Ray
// parameters count in lengths of the direction vector, so they are distances when it has unit
// length. This threshold bounds the divisors of the triangle and plane tests.
const float kParallelEpsilon = 1e-6f;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT)
{
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, edge2);
    // The determinant's sign follows the side the ray comes from. Taking its absolute value below
    // makes the triangle hit from both sides.
    const float det = Dot(edge1, p);
    if (std::fabs(det) < kParallelEpsilon)
        return false;
    const float invDet = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * invDet;
    // u and v weigh the corners b and c, so the bounds here and below accept points on the edges.
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.m_Direction, q) * invDet;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(edge2, q) * invDet;
    if (t < 0.0f)
        return false;
    if (outT != nullptr)
        *outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return IntersectRayTriangle(ray, a, b, c, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outT0, float* outT1)
{
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        // A zero direction component gives an infinite inverse. An origin strictly between the two
        // faces then gets -inf to +inf, which leaves the interval as it was.
        const float inv = 1.0f / ray.m_Direction[i];
        const float offset = box.m_Center[i] - ray.m_Origin[i];
        float ta = inv * (offset + box.m_Extent[i]);
        float tb = inv * (offset - box.m_Extent[i]);
        if (ta > tb)
            std::swap(ta, tb);
        // The interval shrinks to the overlap of all three axes. From x = -5 along +x, a box of
        // centre 0 and extent 1 gives 4 to 6; from inside the box, the entry value is negative.
        if (ta > tmin)
            tmin = ta;
        if (tb < tmax)
            tmax = tb;
        if (tmax < tmin || tmax < 0.0f)
            return false;
    }
    if (outT0 != nullptr)
        *outT0 = tmin;
    if (outT1 != nullptr)
        *outT1 = tmax;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outT0)
{
    return IntersectRayAABB(ray, box, outT0, nullptr);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Touching boxes do not intersect here: extents of 1 with centres 2 apart fail. The negated
    // comparison also makes a NaN count as no overlap.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    // Equality passes, so boxes that share just a face, edge or corner intersect.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // A sphere that merely touches the box does not intersect it.
    return CalculateSqrDistance(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

namespace
{
bool BoxBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float s = Dot(n, box.m_Center) + plane.distance;
    // This is the farthest the box reaches from its centre along the normal, so s + r is the
    // signed distance of its foremost corner when the normal has unit length.
    const float r = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return s + r < 0.0f;
}
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    // A box that is outside the volume but not wholly behind any single plane still passes, so
    // true can also mean near.
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Bit i selects planes[i] and bit 31 is ignored. Mask 5 tests planes 0 and 2, and a mask of 0
    // accepts every box.
    mask &= 0x7FFFFFFFu;
    for (int index = 0; mask != 0; ++index, mask >>= 1)
        if ((mask & 1u) != 0 && BoxBehindPlane(box, planes[index]))
            return false;
    return true;
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count)
{
    const Vector3f p(point.x, point.y, point.z);
    float closest = -std::numeric_limits<float>::infinity();
    bool outside = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(p);
        // Of the planes the point is behind, the one with the smallest depth wins: distances of -2
        // and -5 return 2.
        if (d < 0.0f && d > closest)
        {
            closest = d;
            outside = true;
        }
    }
    return outside ? -closest : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT)
{
    const float denom = Dot(ray.m_Direction, plane.normal);
    if (std::fabs(denom) < kParallelEpsilon)
        return false;
    const float t = (-Dot(ray.m_Origin, plane.normal) - plane.distance) / denom;
    *outT = t;
    // outT is written even when the plane lies behind the origin and the result is false. An
    // origin on the plane gives t = 0, which is no hit.
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p1, const Vector3f& p2, const Plane& plane, Vector3f* outPoint)
{
    const Vector3f dir = p2 - p1;
    // This equals the signed distance of p2 minus that of p1. Distances of 3 and -1 give -4 and t
    // = 0.75.
    const float denom = Dot(dir, plane.normal);
    if (std::fabs(denom) < kParallelEpsilon)
        return false;
    const float t = (-Dot(p1, plane.normal) - plane.distance) / denom;
    // Both end points count as hits, so an edge that starts exactly on the plane still yields a
    // crossing for ClipPolysByPlane.
    if (t < 0.0f || t > 1.0f)
        return false;
    *outPoint = p1 + dir * t;
    return true;
}
