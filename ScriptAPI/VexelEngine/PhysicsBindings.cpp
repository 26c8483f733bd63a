// Bodies of the native functions of Physics and Collider: ray casts through
// the physics manager, their hits handed over as script records.
#include "ScriptAPI/VexelEngine/PhysicsBindings.h"

#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Physics.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gPhysicsClass = VexelEngine::Physics::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gRaycastHitClass = VexelEngine::RaycastHit::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gColliderClass = VexelEngine::Collider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gBoxColliderClass = VexelEngine::BoxCollider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gSphereColliderClass = VexelEngine::SphereCollider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gCapsuleColliderClass = VexelEngine::CapsuleCollider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gMeshColliderClass = VexelEngine::MeshCollider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gTerrainColliderClass = VexelEngine::TerrainCollider::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gRigidbodyClass = VexelEngine::Rigidbody::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gCharacterControllerClass =
    VexelEngine::CharacterController::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gContactPointClass = VexelEngine::ContactPoint::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gCollisionClass = VexelEngine::Collision::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gControllerColliderHitClass =
    VexelEngine::ControllerColliderHit::StaticScriptClass();

template <class T>
vx::Ref<T> ScriptReference3D(Object* object)
{
    return object != nullptr ? vx::RefCast<T>(Scripting::ScriptingWrapperFor(object)) : vx::Ref<T>();
}

VexelEngine::Vector3 ScriptVector3(const Vector3f& v) { return VexelEngine::Vector3(v.x, v.y, v.z); }

void DeliverControllerColliderHit(CharacterController& controller, const RecordedControllerColliderHit& hit)
{
    // The value lives through the whole delivery: every receiver gets the
    // same object.
    vx::Ref<VexelEngine::ControllerColliderHit> value = vx::New<VexelEngine::ControllerColliderHit>();
    value->m_Controller = ScriptReference3D<VexelEngine::CharacterController>(&controller);
    value->m_Collider = ScriptReference3D<VexelEngine::Collider>(hit.collider);
    value->m_Point = ScriptVector3(hit.point);
    value->m_Normal = ScriptVector3(hit.normal);
    value->m_MoveDirection = ScriptVector3(hit.moveDirection);
    value->m_MoveLength = hit.moveLength;
    value->m_Push = 0;
    MessageData data;
    data.SetScriptObject(Scripting::ToEngineWrapper(value));
    controller.SendMessageAny(kControllerColliderHit, data);
}

vx::Ref<vx::ScriptObject> ConvertCollisionRecord(const Collision& record)
{
    return ConvertCollisionToScripting(record);
}

// Linked with the registry, so every program whose scripts can call 3D
// physics also receives its collision and controller hit messages.
[[maybe_unused]] const bool gPhysicsScriptSideInstalled =
    (PhysicsModule::SetCollisionConverter(&ConvertCollisionRecord),
     CharacterController::SetColliderHitDelivery(&DeliverControllerColliderHit), true);

// The float nearest 1e-5: shorter directions cannot be normalised reliably.
constexpr float kShortestRayDirection = 0.00001f;

// The unit ray, or false for a direction too short (or not a number).
bool UnitRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    const float length = Magnitude(direction);
    if (!(length > kShortestRayDirection))
        return false;
    ray = Ray(origin, direction / length);
    return true;
}

void CopyHit(const ::RaycastHit& from, VexelEngine::RaycastHit& to)
{
    to.m_Point = VexelEngine::Vector3(from.m_Point.x, from.m_Point.y, from.m_Point.z);
    to.m_Normal = VexelEngine::Vector3(from.m_Normal.x, from.m_Normal.y, from.m_Normal.z);
    to.m_FaceID = from.m_FaceID;
    to.m_Distance = from.m_Distance;
    to.m_UV = VexelEngine::Vector2(from.m_UV.x, from.m_UV.y);
    to.m_Collider = from.m_Collider != nullptr
                        ? vx::RefCast<VexelEngine::Collider>(Scripting::ScriptingWrapperFor(from.m_Collider))
                        : vx::Ref<VexelEngine::Collider>();
}
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction,
                                                   VexelEngine::RaycastHit& hit, float distance, int32_t layerMask)
{
    hit.m_Collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !UnitRay(origin, direction, ray))
        return false;
    ::RaycastHit found;
    if (!manager->Raycast(ray, distance, found, layerMask))
        return false;
    CopyHit(found, hit);
    return true;
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                                          float distance, int32_t layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !UnitRay(origin, direction, ray))
        return vx::New<vx::Array<VexelEngine::RaycastHit>>(0);
    // Making a collider's script object may run script code that casts
    // again, which refills the manager's list: the hits are copied first.
    const std::vector<::RaycastHit> hits = manager->RaycastAll(ray, distance, layerMask);
    vx::Ref<vx::Array<VexelEngine::RaycastHit>> result =
        vx::New<vx::Array<VexelEngine::RaycastHit>>(static_cast<int>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        CopyHit(hits[i], (*result)[static_cast<int>(i)]);
    return result;
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ICallCollider self)
{
    Rigidbody* body = self.GetReference().GetRigidbody();
    return body != nullptr ? Scripting::ScriptingWrapperFor(body) : ScriptingObjectPtr();
}

void TerrainCollider_Set_Custom_PropTerrainData(ICallTerrainCollider self,
                                                ReadOnlyScriptingObjectOfType<TerrainData> terrainData)
{
    self.GetReference().SetTerrainData(PPtr<TerrainData>(terrainData.GetPtr()));
}

ScriptingObjectPtr ConvertCollisionToScripting(const Collision& record)
{
    // The receiver sees the other side's body and collider; side 0 sees the
    // velocity and the normals from the other side's point of view.
    const int other = record.side == 0 ? 1 : 0;
    const float sign = record.side == 0 ? -1.0f : 1.0f;
    vx::Ref<VexelEngine::Collision> value = vx::New<VexelEngine::Collision>();
    value->m_Rigidbody = ScriptReference3D<VexelEngine::Rigidbody>(record.rigidbodies[other]);
    value->m_Collider = ScriptReference3D<VexelEngine::Collider>(record.colliders[other]);
    value->m_RelativeVelocity = ScriptVector3(record.relativeVelocity * sign);
    value->m_Contacts = vx::New<vx::Array<VexelEngine::ContactPoint>>(static_cast<int>(record.contacts.size()));
    for (size_t i = 0; i < record.contacts.size(); ++i)
    {
        const ContactPoint& from = record.contacts[i];
        VexelEngine::ContactPoint& to = (*value->m_Contacts)[static_cast<int>(i)];
        to.m_Point = ScriptVector3(from.point);
        // Recorded from side 0: side 1 sees the normal turned round and the
        // two colliders swapped.
        to.m_Normal = ScriptVector3(record.side == 0 ? from.normal : -from.normal);
        Collider* own = record.side == 0 ? from.thisCollider : from.otherCollider;
        Collider* theirs = record.side == 0 ? from.otherCollider : from.thisCollider;
        to.m_ThisCollider = ScriptReference3D<VexelEngine::Collider>(own);
        to.m_OtherCollider = ScriptReference3D<VexelEngine::Collider>(theirs);
    }
    return value;
}
