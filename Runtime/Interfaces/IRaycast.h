// Raycasts for modules that do not link physics (particles, cameras).
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/RaycastHit.h"
#include "Runtime/Math/Vector3.h"

class Ray;

// One segment of a batched raycast.
struct BatchedRaycast
{
    int userData;  // the caller's identifier
    Vector3f from;
    Vector3f to;
};

// One hit of a batched raycast: the ray's position in the batch and its
// nearest hit. The two instance ids let callers that cannot see the
// collider class (particles) name what was hit: the collider, and its rigid
// body or the collider itself when it has none.
struct BatchedRaycastResult
{
    unsigned int index = 0;
    RaycastHit hit;
    int colliderInstanceID = 0;
    int otherInstanceID = 0;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The nearest hit of every ray against the solid colliders on the
    // layers of the mask (static ones alone when staticOnly is set); returns
    // the number of results written.
    virtual int BatchIntersect(const BatchedRaycast* raycasts, BatchedRaycastResult* results, int count,
                               uint32_t layerMask, bool staticOnly) const = 0;
    // True when something within distance on a layer of the mask was hit.
    virtual bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit& hit) = 0;

    // Helpers for implementers of BatchIntersect.
    // The smallest box holding every start and end point; an empty batch gives
    // the inverted (empty) box.
    static MinMaxAABB ComputeBatchAABB(const BatchedRaycast* raycasts, int count);
    // True when the segment's own box overlaps one of the boxes, touching
    // included.
    static bool IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, int count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
