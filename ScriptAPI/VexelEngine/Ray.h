// Ray: the script-facing ray value type, an origin and a direction that
// the constructor normalises.
#pragma once

#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct Ray
{
    VX_SCRIPT_STRUCT(Ray)

    Vector3 m_Origin;
    Vector3 m_Direction;

    Ray() = default;
    // A direction too short to normalise becomes the zero vector.
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.normalized()) {}

    Vector3 origin() const { return m_Origin; }
    Vector3 direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    vx::String ToString() const;
};

static_assert(sizeof(Ray) == 24, "Ray crosses into native code as origin then direction");
}
