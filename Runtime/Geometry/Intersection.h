// Intersection tests between rays, segments, boxes, spheres, triangles,
// points and plane lists, with the boundary conventions culling and
// picking depend on (which tests count touching as a hit is fixed per
// function). Plain single-precision arithmetic; NaN makes a comparison
// false and is not tested for.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector4.h"

// Moller-Trumbore; both faces hit, t = 0 is a hit. t is written on a hit only.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Slab test; t0 is negative when the origin is inside.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outT0, float* outT1);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* outT0);
// Touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// A sphere that only touches the box misses it.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// False only when the box lies wholly behind one of the first count planes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// Only the planes whose bit is set in mask.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t mask);
// How far the point lies outside the plane it is least outside of; 0 inside.
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count);
// t > 0 counts; t is written whenever the ray is not parallel.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* outT);
// Both end points included.
bool IntersectSegmentPlane(const Vector3f& p1, const Vector3f& p2, const Plane& plane, Vector3f* outPoint);
