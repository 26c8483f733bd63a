// The script side of 2D physics: VexelEngine.Physics2D (ray casts into the
// 2D world and the 3D ray of a camera against 2D colliders), the hit record
// RaycastHit2D, the collision value Collision2D with its ContactPoint2D
// points, and the wrappers of 2D colliders and bodies, of which scripts
// only ask a collider for its body.
#pragma once

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class Rigidbody2D : public Component
{
    VX_SCRIPT_CLASS(Rigidbody2D, Component)
};

class Collider2D : public Behaviour
{
    VX_SCRIPT_CLASS(Collider2D, Behaviour)

    // Null for a collider on the ground body; a null or destroyed collider
    // raises the null-reference exception.
    vx::Ref<Rigidbody2D> get_attachedRigidbody();
};

// Field for field the engine's 2D hit record, the collider as its script
// object in place of the native address.
struct RaycastHit2D
{
    VX_SCRIPT_STRUCT(RaycastHit2D)

    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    vx::Ref<Collider2D> m_Collider;

    Vector2 get_centroid() { return m_Centroid; }
    Vector2 get_point() { return m_Point; }
    Vector2 get_normal() { return m_Normal; }
    float get_distance() { return m_Distance; }
    float get_fraction() { return m_Fraction; }
    vx::Ref<Collider2D> get_collider() { return m_Collider; }
    // Null without a collider (a destroyed one counts as none).
    vx::Ref<Rigidbody2D> get_rigidbody();
    // The body's transform when there is a body, else the collider's; null
    // without a collider.
    vx::Ref<Transform> get_transform();
};

// One contact point of a collision, seen from the receiver: the normal
// points from the other party towards the receiver.
struct ContactPoint2D
{
    VX_SCRIPT_STRUCT(ContactPoint2D)

    Vector2 m_Point;
    Vector2 m_Normal;
    vx::Ref<Collider2D> m_Collider;
    vx::Ref<Collider2D> m_OtherCollider;

    Vector2 get_point() { return m_Point; }
    Vector2 get_normal() { return m_Normal; }
    // The other party's collider.
    vx::Ref<Collider2D> get_collider() { return m_Collider; }
    // The receiver's own collider.
    vx::Ref<Collider2D> get_otherCollider() { return m_OtherCollider; }
};

// The value of a 2D collision message: the other party's body and
// collider, the contact points, and the receiver's velocity relative to
// the other party.
class Collision2D : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Collision2D, vx::ScriptObject)

    vx::Ref<Rigidbody2D> m_Rigidbody;
    vx::Ref<Collider2D> m_Collider;
    vx::Ref<vx::Array<ContactPoint2D>> m_Contacts;
    Vector2 m_RelativeVelocity;

    vx::Ref<Rigidbody2D> get_rigidbody() { return m_Rigidbody; }
    vx::Ref<Collider2D> get_collider() { return m_Collider; }
    vx::Ref<vx::Array<ContactPoint2D>> get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }
};

class Physics2D : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Physics2D, vx::ScriptObject)

    // The nearest hit; its collider is null when nothing was hit. Without
    // depths every depth counts.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& raycastHit);
    static void INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance,
                                               int32_t layerMask, float minDepth, float maxDepth,
                                               RaycastHit2D& raycastHit);
    // The hits nearest first, one per collider.
    // Colliders at every depth count.
    static vx::Ref<vx::Array<RaycastHit2D>> RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                       int32_t layerMask);
    static vx::Ref<vx::Array<RaycastHit2D>> INTERNAL_CALL_RaycastAll(Vector2& origin, Vector2& direction,
                                                                     float distance, int32_t layerMask,
                                                                     float minDepth, float maxDepth);
    // The 2D colliders a 3D ray meets, nearest depth first, written into the
    // caller's array (at most its length); answers the number written.
    static int32_t GetRayIntersectionNonAlloc(Ray ray, vx::Ref<vx::Array<RaycastHit2D>> results, float distance,
                                              int32_t layerMask);
    static int32_t INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray& ray, vx::Ref<vx::Array<RaycastHit2D>> results,
                                                            float distance, int32_t layerMask);
};
}
