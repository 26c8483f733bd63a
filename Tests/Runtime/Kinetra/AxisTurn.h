// A turn of the given radians about one axis (0 x, 1 y, 2 z) as the
// library's quaternion (x, y, z, w): how the pose tests set their parts'
// rotations.
#pragma once

#include <cmath>

#include "Runtime/Kinetra/generic/xform.h"

namespace KinetraTest
{
inline ::math::float4 AxisTurn(int axis, float radians)
{
    ::math::float4 q(0.0f, 0.0f, 0.0f, std::cos(radians / 2));
    (&q.x)[axis] = std::sin(radians / 2);
    return q;
}
}  // namespace KinetraTest
