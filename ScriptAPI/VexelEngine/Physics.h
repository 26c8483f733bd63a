// The script side of 3D physics queries: VexelEngine.Physics (ray casts
// into the 3D physics scene), the hit record RaycastHit, the values of
// collision and controller hit messages, and the component wrappers of
// colliders and rigid bodies, of which scripts only ask a collider for its
// body.
#pragma once

#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class TerrainData;

class Rigidbody : public Component
{
    VX_SCRIPT_CLASS(Rigidbody, Component)
};

class Collider : public Component
{
    VX_SCRIPT_CLASS(Collider, Component)

    // Null when the collider has no shape or its actor has no body; a null
    // or destroyed collider raises the null-reference exception.
    vx::Ref<Rigidbody> get_attachedRigidbody();
};

class BoxCollider : public Collider
{
    VX_SCRIPT_CLASS(BoxCollider, Collider)
};

class SphereCollider : public Collider
{
    VX_SCRIPT_CLASS(SphereCollider, Collider)
};

class CapsuleCollider : public Collider
{
    VX_SCRIPT_CLASS(CapsuleCollider, Collider)
};

class MeshCollider : public Collider
{
    VX_SCRIPT_CLASS(MeshCollider, Collider)
};

class TerrainCollider : public Collider
{
    VX_SCRIPT_CLASS(TerrainCollider, Collider)

    // Null or destroyed data leaves the collider without a shape; the data
    // held already changes nothing.
    void set_terrainData(vx::Ref<TerrainData> value);
};

// Field for field the engine's hit record, the collider as its script
// object in place of the native address.
struct RaycastHit
{
    VX_SCRIPT_STRUCT(RaycastHit)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    vx::Ref<Collider> m_Collider;

    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    float get_distance() { return m_Distance; }
    vx::Ref<Collider> get_collider() { return m_Collider; }
    // A destroyed collider counts as none.
    vx::Ref<Rigidbody> get_rigidbody();
};

class CharacterController : public Collider
{
    VX_SCRIPT_CLASS(CharacterController, Collider)
};

// One contact of a collision: where and with which normal, seen from the
// receiver's side.
struct ContactPoint
{
    VX_SCRIPT_STRUCT(ContactPoint)

    Vector3 m_Point;
    Vector3 m_Normal;
    vx::Ref<Collider> m_ThisCollider;
    vx::Ref<Collider> m_OtherCollider;

    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    vx::Ref<Collider> get_thisCollider() { return m_ThisCollider; }
    vx::Ref<Collider> get_otherCollider() { return m_OtherCollider; }
};

// The value of a collision message: the other party's body and collider,
// the receiver's velocity relative to it, and the contacts.
class Collision : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Collision, vx::ScriptObject)

    Vector3 m_RelativeVelocity;
    vx::Ref<Rigidbody> m_Rigidbody;
    vx::Ref<Collider> m_Collider;
    vx::Ref<vx::Array<ContactPoint>> m_Contacts;

    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    vx::Ref<Rigidbody> get_rigidbody() { return m_Rigidbody; }
    vx::Ref<Collider> get_collider() { return m_Collider; }
    vx::Ref<vx::Array<ContactPoint>> get_contacts() { return m_Contacts; }
};

// The value of OnControllerColliderHit: the moving controller, the collider
// it touched, where and with which normal, and the move that touched it.
class ControllerColliderHit : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ControllerColliderHit, vx::ScriptObject)

    vx::Ref<CharacterController> m_Controller;
    vx::Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;

    vx::Ref<CharacterController> get_controller() { return m_Controller; }
    vx::Ref<Collider> get_collider() { return m_Collider; }
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
};

class Physics : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Physics, vx::ScriptObject)

    // Every caller passes its own distance and mask; a direction shorter
    // than 0.00001 hits nothing and leaves the hit's collider null.
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask);
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                                 int32_t layerMask);
    static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                               float distance, int32_t layerMask);
    // The hits in the order the physics kit reports them, not by distance.
    static vx::Ref<vx::Array<RaycastHit>> RaycastAll(Ray ray, float distance, int32_t layerMask);
    static vx::Ref<vx::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float distance,
                                                     int32_t layerMask);
    static vx::Ref<vx::Array<RaycastHit>> INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction,
                                                                   float distance, int32_t layerMask);
};
}
