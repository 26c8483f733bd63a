// The 2D world state (the Box2D world, its ground body, contact listener
// and filter) and Physics2DManager, which steps the world once per fixed
// step, writes body poses back to transforms parents first, delivers the
// contact messages, and answers the 2D ray and point queries.
#pragma once

#include <vector>

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CollisionListener2D.h"

class Collider2D;
class Rigidbody2D;

// The native hit record, laid out as the script-facing value (36 bytes).
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};

class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager() = default;
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void DynamicUpdate() override;
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                           RaycastHit2D* results, int capacity) override;

    void SetTransformMessageEnabled(bool enabled) { m_TransformMessageEnabled = enabled; }
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    // Off while the per-frame interpolation writes transforms: rigidbodies
    // then ignore transform changes altogether.
    bool IsRigidbodyTransformMessageEnabled() const { return m_RigidbodyTransformMessageEnabled; }

    void AddRigidbodyUpdates(Rigidbody2D& rigidbody);
    void RemoveRigidbodyUpdates(Rigidbody2D& rigidbody);
    // A body's interpolation changed: the interpolation list is made again
    // at the next step.
    void InterpolationChanged() { m_ListsChanged = true; }

    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* rigidbody);

    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    std::vector<RaycastHit2D>& results);
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                float maxDepth, RaycastHit2D* results, int capacity);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, std::vector<RaycastHit2D>& results);
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              std::vector<RaycastHit2D>& results);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        std::vector<Collider2D*>& results);

    // The rigidbodies filed under each hierarchy depth (deeper than 63 share
    // the last list), in the order they were added.
    const std::vector<Rigidbody2D*>& GetDepthList(int depth) const { return m_DepthLists[depth]; }
    const std::vector<Rigidbody2D*>& GetInterpolationList() const { return m_InterpolationList; }

private:
    std::vector<Rigidbody2D*> m_DepthLists[kDepthListCount];
    // The interpolating rigidbodies in depth order, rebuilt at the first
    // step after the depth lists changed.
    std::vector<Rigidbody2D*> m_InterpolationList;
    bool m_TransformMessageEnabled = true;
    bool m_RigidbodyTransformMessageEnabled = true;
    bool m_ListsChanged = true;
};

// The time of one fixed step (the time manager's; 0.02 without one).
float FixedTimestep2D();
b2World* GetPhysics2DWorld();
b2Body* GetPhysicsGroundBody2D();
Physics2DManager* GetPhysics2DManager();
CollisionListener2D& GetCollisionListener2D();
void InitializePhysics2DManager();
void CleanupPhysics2DManager();
void RecreatePhysicsWorld2D();
