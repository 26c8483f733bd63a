// The occlusion kit's box tests that the loader and the queries share: the
// part two boxes have in common, and whether a box lies inside another.
#pragma once

#include <algorithm>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace OcclusionKit::boxes
{
// The common part of a and b; false when they do not meet.
inline bool Clip(const AABB& a, const AABB& b, AABB& out)
{
    out.min.x = std::max(a.min.x, b.min.x);
    out.min.y = std::max(a.min.y, b.min.y);
    out.min.z = std::max(a.min.z, b.min.z);
    out.max.x = std::min(a.max.x, b.max.x);
    out.max.y = std::min(a.max.y, b.max.y);
    out.max.z = std::min(a.max.z, b.max.z);
    return out.min.x <= out.max.x && out.min.y <= out.max.y && out.min.z <= out.max.z;
}

// With a margin of a ten-thousandth of the outer box's size: a box that
// lies on the outer box's face, its corners a rounding apart from it, is
// inside.
inline bool Contains(const AABB& outer, const AABB& inner)
{
    const float size = std::max({outer.max.x - outer.min.x, outer.max.y - outer.min.y, outer.max.z - outer.min.z});
    const float margin = 1e-4f * (1.0f + size);
    return inner.min.x >= outer.min.x - margin && inner.min.y >= outer.min.y - margin &&
           inner.min.z >= outer.min.z - margin && inner.max.x <= outer.max.x + margin &&
           inner.max.y <= outer.max.y + margin && inner.max.z <= outer.max.z + margin;
}
} // namespace OcclusionKit::boxes
