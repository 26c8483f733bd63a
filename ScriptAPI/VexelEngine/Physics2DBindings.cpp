// Bodies of the native functions of Physics2D and Collider2D: queries
// through the 2D physics manager, their hits handed over as script records.
#include "ScriptAPI/VexelEngine/Physics2DBindings.h"

#include <algorithm>
#include <vector>

#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Physics2D.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gPhysics2DClass = VexelEngine::Physics2D::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gRaycastHit2DClass = VexelEngine::RaycastHit2D::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gCollider2DClass = VexelEngine::Collider2D::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gRigidbody2DClass = VexelEngine::Rigidbody2D::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gCollision2DClass = VexelEngine::Collision2D::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gContactPoint2DClass = VexelEngine::ContactPoint2D::StaticScriptClass();

ScriptingObjectPtr ConvertCollision2DRecord(const void* record)
{
    return ConvertCollision2DToScripting(*static_cast<const Collision2D*>(record));
}

// Linked with the registry, so every program whose scripts can call 2D
// physics also receives its collision messages.
[[maybe_unused]] const bool gCollision2DConverterInstalled =
    (MonoBehaviour::SetCollision2DConverter(&ConvertCollision2DRecord), true);

template <class T>
vx::Ref<T> ScriptReference2D(Object* object)
{
    return object != nullptr ? vx::RefCast<T>(Scripting::ScriptingWrapperFor(object)) : vx::Ref<T>();
}

void CopyHit2D(const ::RaycastHit2D& from, VexelEngine::RaycastHit2D& to)
{
    to.m_Centroid = VexelEngine::Vector2(from.centroid.x, from.centroid.y);
    to.m_Point = VexelEngine::Vector2(from.point.x, from.point.y);
    to.m_Normal = VexelEngine::Vector2(from.normal.x, from.normal.y);
    to.m_Distance = from.distance;
    to.m_Fraction = from.fraction;
    to.m_Collider = ScriptReference2D<VexelEngine::Collider2D>(from.collider);
}
}

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                                                     int32_t layerMask, float minDepth, float maxDepth,
                                                     VexelEngine::RaycastHit2D& hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    ::RaycastHit2D found;
    if (manager != nullptr &&
        manager->Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, &found, 1) == 1)
        CopyHit2D(found, hit);
}

ICallRaycastHit2DArray Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f& origin, const Vector2f& direction,
                                                                 float distance, int32_t layerMask, float minDepth,
                                                                 float maxDepth)
{
    // Making a collider's script object may run script code that queries
    // again: the hits are the call's own list, filled before any is made.
    std::vector<::RaycastHit2D> hits;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits);
    ICallRaycastHit2DArray result = vx::New<vx::Array<VexelEngine::RaycastHit2D>>(static_cast<int>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        CopyHit2D(hits[i], (*result)[static_cast<int>(i)]);
    return result;
}

int32_t Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction,
                                                                  ICallRaycastHit2DArray results, float distance,
                                                                  int32_t layerMask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    const int capacity = results ? results->Length() : 0;
    if (manager == nullptr || capacity == 0)
        return 0;
    // The caller's array may be far longer than the hits: only the hits are
    // held here, and the first of them written.
    std::vector<::RaycastHit2D> hits;
    manager->GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    const int count = std::min(capacity, static_cast<int>(hits.size()));
    for (int i = 0; i < count; ++i)
        CopyHit2D(hits[static_cast<size_t>(i)], (*results)[i]);
    return count;
}

ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ICallCollider2D self)
{
    Rigidbody2D* body = self.GetReference().GetRigidbody();
    return body != nullptr ? Scripting::ScriptingWrapperFor(body) : ScriptingObjectPtr();
}

ScriptingObjectPtr ConvertCollision2DToScripting(const Collision2D& record)
{
    // Side A's receivers see side B as the other party, and the normal and
    // the velocity from B's side.
    const float sign = record.swapped ? -1.0f : 1.0f;
    Rigidbody2D* otherBody = record.swapped ? record.rigidbodyB : record.rigidbodyA;
    Collider2D* other = record.swapped ? record.colliderB : record.colliderA;
    Collider2D* own = record.swapped ? record.colliderA : record.colliderB;
    vx::Ref<VexelEngine::Collision2D> value = vx::New<VexelEngine::Collision2D>();
    value->m_Rigidbody = ScriptReference2D<VexelEngine::Rigidbody2D>(otherBody);
    value->m_Collider = ScriptReference2D<VexelEngine::Collider2D>(other);
    value->m_RelativeVelocity =
        VexelEngine::Vector2(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);
    // The manifold holds two points at most, whatever a damaged count says.
    const int count = std::clamp(record.pointCount, 0, 2);
    value->m_Contacts = vx::New<vx::Array<VexelEngine::ContactPoint2D>>(count);
    const vx::Ref<VexelEngine::Collider2D> otherCollider = value->m_Collider;
    const vx::Ref<VexelEngine::Collider2D> ownCollider = ScriptReference2D<VexelEngine::Collider2D>(own);
    for (int i = 0; i < count; ++i)
    {
        VexelEngine::ContactPoint2D& point = (*value->m_Contacts)[i];
        point.m_Point = VexelEngine::Vector2(record.worldManifold.points[i].x, record.worldManifold.points[i].y);
        point.m_Normal = VexelEngine::Vector2(sign * record.worldManifold.normal.x, sign * record.worldManifold.normal.y);
        point.m_Collider = otherCollider;
        point.m_OtherCollider = ownCollider;
    }
    return value;
}
