// The 2D physics script classes: members and their native calls.
#include "ScriptAPI/VexelEngine/Physics2D.h"

#include <limits>

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Physics2DBindings.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace VexelEngine
{
namespace
{
Vector2f Physics2DVector(const Vector2& v) { return Vector2f(v.x, v.y); }
Vector3f Physics2DRayVector(const Vector3& v) { return Vector3f(v.x, v.y, v.z); }
constexpr float kAllDepths = std::numeric_limits<float>::infinity();
}

vx::Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    return vx::RefCast<Rigidbody2D>(VX_ICALL("VexelEngine.Collider2D::get_attachedRigidbody()",
                                             decltype(&Collider2D_Get_Custom_PropAttachedRigidbody))(
        ScriptingObjectPtr(this)));
}

vx::Ref<Rigidbody2D> RaycastHit2D::get_rigidbody()
{
    if (Object::op_Inequality(m_Collider, nullptr))
        return m_Collider->get_attachedRigidbody();
    return nullptr;
}

vx::Ref<Transform> RaycastHit2D::get_transform()
{
    if (vx::Ref<Rigidbody2D> body = get_rigidbody(); Object::op_Inequality(body, nullptr))
        return body->get_transform();
    if (Object::op_Inequality(m_Collider, nullptr))
        return m_Collider->get_transform();
    return nullptr;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    return Raycast(origin, direction, distance, layerMask, -kAllDepths, kAllDepths);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    RaycastHit2D hit;
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit)
{
    INTERNAL_CALL_Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

void Physics2D::INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance, int32_t layerMask,
                                               float minDepth, float maxDepth, RaycastHit2D& raycastHit)
{
    VX_ICALL("VexelEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VexelEngine.Vector2&,VexelEngine.Vector2&,"
             "System.Single,System.Int32,System.Single,System.Single,VexelEngine.RaycastHit2D&)",
             decltype(&Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast))(
        Physics2DVector(origin), Physics2DVector(direction), distance, layerMask, minDepth, maxDepth, raycastHit);
}

vx::Ref<vx::Array<RaycastHit2D>> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                       int32_t layerMask)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layerMask, -kAllDepths, kAllDepths);
}

vx::Ref<vx::Array<RaycastHit2D>> Physics2D::INTERNAL_CALL_RaycastAll(Vector2& origin, Vector2& direction,
                                                                     float distance, int32_t layerMask,
                                                                     float minDepth, float maxDepth)
{
    return VX_ICALL("VexelEngine.Physics2D::INTERNAL_CALL_RaycastAll(VexelEngine.Vector2&,VexelEngine.Vector2&,"
                    "System.Single,System.Int32,System.Single,System.Single)",
                    decltype(&Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll))(
        Physics2DVector(origin), Physics2DVector(direction), distance, layerMask, minDepth, maxDepth);
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, vx::Ref<vx::Array<RaycastHit2D>> results, float distance,
                                              int32_t layerMask)
{
    return INTERNAL_CALL_GetRayIntersectionNonAlloc(ray, results, distance, layerMask);
}

int32_t Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray& ray, vx::Ref<vx::Array<RaycastHit2D>> results,
                                                            float distance, int32_t layerMask)
{
    return VX_ICALL("VexelEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(VexelEngine.Ray&,"
                    "VexelEngine.RaycastHit2D[],System.Single,System.Int32)",
                    decltype(&Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc))(
        Physics2DRayVector(ray.m_Origin), Physics2DRayVector(ray.m_Direction), results, distance, layerMask);
}

VX_REGISTER_CLASS(Rigidbody2D, "VexelEngine", vx::kEngineAssemblyName) {}

VX_REGISTER_CLASS(Collider2D, "VexelEngine", vx::kEngineAssemblyName) { VX_METHOD(get_attachedRigidbody); }

VX_REGISTER_CLASS(RaycastHit2D, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Centroid, vx::kFieldPrivate);
    VX_FIELD(m_Point, vx::kFieldPrivate);
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_Distance, vx::kFieldPrivate);
    VX_FIELD(m_Fraction, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_METHOD(get_centroid);
    VX_METHOD(get_point);
    VX_METHOD(get_normal);
    VX_METHOD(get_distance);
    VX_METHOD(get_fraction);
    VX_METHOD(get_collider);
    VX_METHOD(get_rigidbody);
    VX_METHOD(get_transform);
}

VX_REGISTER_CLASS(ContactPoint2D, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Point, vx::kFieldPrivate);
    VX_FIELD(m_Normal, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_FIELD(m_OtherCollider, vx::kFieldPrivate);
    VX_METHOD(get_point);
    VX_METHOD(get_normal);
    VX_METHOD(get_collider);
    VX_METHOD(get_otherCollider);
}

VX_REGISTER_CLASS(Collision2D, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Rigidbody, vx::kFieldPrivate);
    VX_FIELD(m_Collider, vx::kFieldPrivate);
    VX_FIELD(m_Contacts, vx::kFieldPrivate);
    VX_FIELD(m_RelativeVelocity, vx::kFieldPrivate);
    VX_METHOD(get_rigidbody);
    VX_METHOD(get_collider);
    VX_METHOD(get_contacts);
    VX_METHOD(get_relativeVelocity);
}

VX_REGISTER_CLASS(Physics2D, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(Raycast, RaycastHit2D(*)(Vector2, Vector2, float, int32_t));
    VX_OVERLOAD(Raycast, RaycastHit2D(*)(Vector2, Vector2, float, int32_t, float, float));
    VX_METHOD(Internal_Raycast);
    VX_METHOD(INTERNAL_CALL_Internal_Raycast);
    VX_METHOD(RaycastAll);
    VX_METHOD(INTERNAL_CALL_RaycastAll);
    VX_METHOD(GetRayIntersectionNonAlloc);
    VX_METHOD(INTERNAL_CALL_GetRayIntersectionNonAlloc);
}
}
