/*
 * Gives cheap box bounds for ray batches: one helper encloses all segments of a batch in a single
 * box, the other compares one segment's own box with a list of boxes. A slanted segment can miss a
 * box that its bounds overlap.
 */
#include "Runtime/Interfaces/IRaycast.h"

#include <cmath>

#include "Runtime/Geometry/Intersection.h"

MinMaxAABB IRaycast::ComputeBatchAABB(const BatchedRaycast* raycasts, int count)
{
    MinMaxAABB box;
    for (int i = 0; i < count; ++i)
    {
        box.Encapsulate(raycasts[i].from);
        box.Encapsulate(raycasts[i].to);
    }
    return box;
}

bool IRaycast::IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, int count)
{
    const Vector3f& a = raycast.from;
    const Vector3f& b = raycast.to;
    // Centre and half size, as AABB takes them: x from 6 to 2 gives centre 4 and half size 2.
    const AABB segmentBox(Vector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f),
                          Vector3f(std::fabs(b.x - a.x) * 0.5f, std::fabs(b.y - a.y) * 0.5f,
                                   std::fabs(b.z - a.z) * 0.5f));
    for (int i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    }
    return false;
}
