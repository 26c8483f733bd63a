// The 2D physics module's interface to the core: its per-frame hooks and
// the 3D-ray query that points at 2D objects (the script mouse events and
// the UI raycasters ask it without linking the module).
#pragma once

struct RaycastHit2D;
struct Vector3f;

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
    // Writes at most capacity hits of the 2D colliders the ray meets,
    // nearest depth first; returns how many it wrote.
    virtual int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                   RaycastHit2D* results, int capacity) = 0;
};

// Null while the module is not installed.
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics);
