// Frustum and light bounding helpers for shadow mapping and light culling:
// the eight corners of a view frustum and of a depth slice of it, clipping
// of convex polygons by a plane, the screen bounds of a clipped hull, the
// hull of the visible frustum part a directional light's shadow must cover,
// bounding spheres of frustum slices and the pyramid of a spot light.
//
// Frustum corners follow the face walk of MinMaxAABB::GetVertices in clip
// space: 0 (-1,-1,-1), 1 (+1,-1,-1), 2 (+1,+1,-1), 3 (-1,+1,-1), then the
// same four at z = +1; corners 0-3 lie on the near plane and k + 4 behind k.
//
// Polygon lists are one array of points holding the faces one after
// another, with one byte per face giving its point count. The clipping
// routines write without bounds tests: callers size the outputs.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// The light position, then the four corners of the far rectangle.
struct SpotLightBounds
{
    Vector3f points[5];
};

// (p, 1) through m, divided by w; the origin when w is (nearly) zero.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p);

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8]);
// The slice between fractions nearFraction and farFraction of the way from
// the near face to the far face.
void GetFrustumPortion(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outPoints[8]);

// Clips one convex polygon, keeping the side at signed distance >= 0.
// Crossing points also go to the cap list (capCount grows). True when
// anything is left.
bool ClipPolysByPlane(int pointCount, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                      Vector3f* outPoints, uint8_t& capCount, Vector3f* capPoints);

// Grows bounds (not reset here) by the projection through matrix of every
// face point left after clipping by plane; x and y end within [-1, 1]. The
// clipped points must stay within 128 and the faces within 64.
void CalcHullBounds(const Vector3f* hullPoints, const uint8_t* hullCounts, int faceCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds);

// Appends the part of the frustum inside the scene bounds and, for each of
// its points, where the ray from it towards the light leaves the bounds.
// Nothing is appended when the frustum misses the bounds.
void CalculateFocusedLightHull(const Vector3f frustumPoints[8], const Vector3f& lightDirection,
                               const MinMaxAABB& sceneBounds, std::vector<Vector3f>& points);

void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points; coplanar points are not guarded against.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                              SpotLightBounds& outBounds);
