// Plane (normal and distance), Ray (origin and direction) and Sphere. A
// point is on a plane's kept side when dot(normal, p) + distance >= 0;
// frustum planes point into the frustum.
#pragma once

#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal = Vector3f::zero;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
};

// The direction need not be unit length: ray parameters count in
// direction vectors.
class Ray
{
public:
    Vector3f m_Origin = Vector3f::zero;
    Vector3f m_Direction = Vector3f::zAxis;

    Ray() = default;
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};

struct Sphere
{
    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};
