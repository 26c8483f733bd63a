#include "Runtime/Dynamics/PhysicsRaycast.h"

#include <cmath>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
constexpr float kBatchEpsilon = 1e-5f;

AABB ShapeBox(const PhysicsKit::Shape& shape)
{
    PhysicsKit::Vec3 min, max;
    shape.getWorldBounds(min, max);
    const Vector3f lo = FromKit(min), hi = FromKit(max);
    const Vector3f extent = (hi - lo) * 0.5f + Vector3f(kBatchEpsilon, kBatchEpsilon, kBatchEpsilon);
    return AABB((lo + hi) * 0.5f, extent);
}
}  // namespace

bool PhysicsRaycast::Raycast(const Ray& ray, float distance, int layerMask, RaycastHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->Raycast(ray, distance, hit, layerMask);
}

int PhysicsRaycast::BatchIntersect(const BatchedRaycast* raycasts, BatchedRaycastResult* results, int count,
                                   uint32_t layerMask, bool staticOnly) const
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || count <= 0)
        return 0;
    const MinMaxAABB batch = ComputeBatchAABB(raycasts, count);
    const Vector3f grow(kBatchEpsilon, kBatchEpsilon, kBatchEpsilon);
    const Vector3f lo = batch.m_Min - grow, hi = batch.m_Max + grow;
    if (!IsFiniteVector3(lo) || !IsFiniteVector3(hi))
        return 0;

    PhysicsKit::Shape* shapes[kMaxBatchShapes];
    AABB boxes[kMaxBatchShapes];
    const int shapeCount = scene->overlapAABBShapes(ToKit(lo), ToKit(hi),
                                                    staticOnly ? PhysicsKit::kStaticShapes : PhysicsKit::kAllShapes,
                                                    kMaxBatchShapes, shapes, layerMask);
    for (int i = 0; i < shapeCount; ++i)
        boxes[i] = ShapeBox(*shapes[i]);
    if (shapeCount <= 0)
        return 0;

    int written = 0;
    for (int r = 0; r < count; ++r)
    {
        const BatchedRaycast& segment = raycasts[r];
        if (!IntersectAny(segment, boxes, shapeCount))
            continue;
        const Vector3f delta = segment.to - segment.from;
        const float length = Magnitude(delta);
        if (!(length > 1e-6f))
            continue;
        const Vector3f direction = delta / length;
        const PhysicsKit::Ray kitRay{ToKit(segment.from), ToKit(direction)};
        const Vector3f half = delta * 0.5f;
        const AABB segmentBox(segment.from + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) + grow);
        float best = INFINITY;
        RaycastHit bestHit;
        for (int s = 0; s < shapeCount; ++s)
        {
            if (!IntersectAABBAABBInclusive(segmentBox, boxes[s]))
                continue;
            Collider* collider = static_cast<Collider*>(shapes[s]->userData);
            // Particles bounce off solid colliders only.
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            PhysicsKit::RaycastHit kitHit;
            while (m_Lock.test_and_set(std::memory_order_acquire))
            {
            }
            const bool hit = shapes[s]->raycast(kitRay, length, kitHit);
            m_Lock.clear(std::memory_order_release);
            if (!hit)
                continue;
            const float d = SqrMagnitude(FromKit(kitHit.worldImpact) - segment.from);
            if (d < best)
            {
                best = d;
                bestHit.m_Point = FromKit(kitHit.worldImpact);
                bestHit.m_Normal = FromKit(kitHit.worldNormal);
                bestHit.m_FaceID = kitHit.faceID;
                bestHit.m_Distance = kitHit.distance;
                bestHit.m_UV = Vector2f(kitHit.u, kitHit.v);
                bestHit.m_Collider = collider;
            }
        }
        if (best < INFINITY)
        {
            results[written].index = static_cast<unsigned int>(r);
            results[written].hit = bestHit;
            const Rigidbody* body = bestHit.m_Collider->GetRigidbody();
            results[written].colliderInstanceID = bestHit.m_Collider->GetInstanceID();
            results[written].otherInstanceID =
                body != nullptr ? body->GetInstanceID() : bestHit.m_Collider->GetInstanceID();
            ++written;
        }
    }
    return written;
}
