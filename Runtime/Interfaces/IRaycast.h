// Raycasts for modules that do not link physics (particles, cameras).
#pragma once

class Ray;
struct BatchedRaycast;
struct BatchedRaycastResult;
struct RaycastHit;

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    virtual int BatchIntersect(const BatchedRaycast* raycasts, BatchedRaycastResult* results, int count,
                               bool unused) const = 0;
    // True when something within distance on a layer of the mask was hit.
    virtual bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit& hit) = 0;
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
