// The 3D physics script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Physics.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/PhysicsBindings.h"
#include "ScriptAPI/VexelEngine/Terrain.h"

namespace VexelEngine
{
namespace
{
Vector3f PhysicsVector(const Vector3& v) { return Vector3f(v.x, v.y, v.z); }
}

vx::Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    return vx::RefCast<Rigidbody>(VX_ICALL("VexelEngine.Collider::get_attachedRigidbody()",
                                           decltype(&Collider_Get_Custom_PropAttachedRigidbody))(
        ScriptingObjectPtr(this)));
}

void TerrainCollider::set_terrainData(vx::Ref<TerrainData> value)
{
    VX_ICALL("VexelEngine.TerrainCollider::set_terrainData(VexelEngine.TerrainData)",
             decltype(&TerrainCollider_Set_Custom_PropTerrainData))(ScriptingObjectPtr(this), ScriptingObjectPtr(value));
}

vx::Ref<Rigidbody> RaycastHit::get_rigidbody()
{
    if (Object::op_Inequality(m_Collider, nullptr))
        return m_Collider->get_attachedRigidbody();
    return nullptr;
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Raycast(ray.m_Origin, ray.m_Direction, hitInfo, distance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                               int32_t layerMask)
{
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo,
                                             float distance, int32_t layerMask)
{
    return VX_ICALL("VexelEngine.Physics::INTERNAL_CALL_Internal_Raycast(VexelEngine.Vector3&,VexelEngine.Vector3&,"
                    "VexelEngine.RaycastHit&,System.Single,System.Int32)",
                    decltype(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast))(
        PhysicsVector(origin), PhysicsVector(direction), hitInfo, distance, layerMask);
}

vx::Ref<vx::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, distance, layerMask);
}

vx::Ref<vx::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance,
                                                   int32_t layerMask)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layerMask);
}

vx::Ref<vx::Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction,
                                                                 float distance, int32_t layerMask)
{
    return vx::RefCast<vx::Array<RaycastHit>>(
        VX_ICALL("VexelEngine.Physics::INTERNAL_CALL_RaycastAll(VexelEngine.Vector3&,VexelEngine.Vector3&,"
                 "System.Single,System.Int32)",
                 decltype(&Physics_CUSTOM_INTERNAL_CALL_RaycastAll))(PhysicsVector(origin), PhysicsVector(direction),
                                                                     distance, layerMask));
}

VX_REGISTER_CLASS(Rigidbody, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(Collider, "VexelEngine", vx::kEngineAssemblyName) { VX_METHOD(get_attachedRigidbody); }

VX_REGISTER_CLASS(BoxCollider, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(SphereCollider, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(CapsuleCollider, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(MeshCollider, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(TerrainCollider, "VexelEngine", vx::kEngineAssemblyName) { VX_METHOD(set_terrainData); }

VX_REGISTER_CLASS(CharacterController, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(ContactPoint, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Point, vx::kFieldPrivate);
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_ThisCollider, vx::kFieldPrivate);
    VX_FIELD(m_OtherCollider, vx::kFieldPrivate);
    VX_METHOD(get_point);
    VX_METHOD(get_normal);
    VX_METHOD(get_thisCollider);
    VX_METHOD(get_otherCollider);
}

VX_REGISTER_CLASS(Collision, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_RelativeVelocity, vx::kFieldPrivate);
    VX_FIELD(m_Rigidbody, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_FIELD(m_Contacts, vx::kFieldPrivate);
    VX_METHOD(get_relativeVelocity);
    VX_METHOD(get_rigidbody);
    VX_METHOD(get_collider);
    VX_METHOD(get_contacts);
}

VX_REGISTER_CLASS(ControllerColliderHit, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Controller, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_FIELD(m_Point, vx::kFieldPrivate);
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_MoveDirection, vx::kFieldPrivate);
    VX_FIELD(m_MoveLength, vx::kFieldPrivate);
    VX_FIELD(m_Push, vx::kFieldPrivate);
    VX_METHOD(get_controller);
    VX_METHOD(get_collider);
    VX_METHOD(get_point);
    VX_METHOD(get_normal);
    VX_METHOD(get_moveDirection);
    VX_METHOD(get_moveLength);
}

VX_REGISTER_CLASS(RaycastHit, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Point, vx::kFieldPrivate);
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_FaceID, vx::kFieldPrivate);
    VX_FIELD(m_Distance, vx::kFieldPrivate);
    VX_FIELD(m_UV, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_METHOD(get_point);
    VX_METHOD(get_normal);
    VX_METHOD(get_distance);
    VX_METHOD(get_collider);
    VX_METHOD(get_rigidbody);
}

VX_REGISTER_CLASS(Physics, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(Raycast, bool (*)(Ray, RaycastHit&, float, int32_t));
    VX_OVERLOAD(Raycast, bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t));
    VX_METHOD(Internal_Raycast);
    VX_METHOD(INTERNAL_CALL_Internal_Raycast);
    VX_OVERLOAD(RaycastAll, vx::Ref<vx::Array<RaycastHit>> (*)(Ray, float, int32_t));
    VX_OVERLOAD(RaycastAll, vx::Ref<vx::Array<RaycastHit>> (*)(Vector3, Vector3, float, int32_t));
    VX_METHOD(INTERNAL_CALL_RaycastAll);
}
}
