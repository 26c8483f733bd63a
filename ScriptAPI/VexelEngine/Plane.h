// Plane: the script-facing plane value type, a unit normal and the signed
// distance d of the points p with Dot(normal, p) + d = 0.
#pragma once

#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Plane
{
    VX_SCRIPT_STRUCT(Plane)

    Vector3 m_Normal;
    float m_Distance = 0.0f;

    Plane() = default;
    // The plane through inPoint with the normalised inNormal.
    Plane(Vector3 inNormal, Vector3 inPoint)
        : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(m_Normal, inPoint))
    {
    }

    Vector3 normal() const { return m_Normal; }
    float distance() const { return m_Distance; }
    // True only when the ray meets the plane ahead of its origin; enter is
    // 0 for a parallel ray and negative for a plane behind it.
    bool Raycast(Ray ray, float& enter) const;
};
}
