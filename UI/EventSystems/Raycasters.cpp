// The raycaster base's registration, the physics raycasters, and the
// engine's cameras behind EventCameras.
#include "UI/EventSystems/Raycasters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/Attribute.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::EventSystems
{
namespace
{
// The default camera source, which forwards each query to the engine's Camera. EventCameraRef is
// only a Component reference, so each query casts it back to Camera first. A null game object
// gives a null camera, as does one without a Camera component.
class EngineEventCameras final : public EventCameras
{
public:
    EventCameraRef CameraOf(const vx::Ref<GameObject>& go) override
    {
        return go ? EventCameraRef(go->GetComponent<Camera>()) : nullptr;
    }
    EventCameraRef MainCamera() override { return EventCameraRef(Camera::get_main()); }
    float depth(const EventCameraRef& camera) override { return Of(camera)->get_depth(); }
    int32_t cullingMask(const EventCameraRef& camera) override { return Of(camera)->get_cullingMask(); }
    float nearClipPlane(const EventCameraRef& camera) override { return Of(camera)->get_nearClipPlane(); }
    float farClipPlane(const EventCameraRef& camera) override { return Of(camera)->get_farClipPlane(); }
    Ray ScreenPointToRay(const EventCameraRef& camera, Vector3 position) override
    {
        return Of(camera)->ScreenPointToRay(position);
    }

private:
    static vx::Ref<Camera> Of(const EventCameraRef& camera) { return vx::RefCast<Camera>(camera); }
};

// Both pointers are borrowed: nothing here deletes them, so an installed object must outlive its
// use or be replaced with null first.
EventCameras* gInstalledEventCameras = nullptr;
PhysicsEventQueries* gPhysicsEventQueries = nullptr;
}

EventCameras& GetEventCameras()
{
    static EngineEventCameras engineCameras;
    // The pointer is read on every call, so a replacement takes effect at the next call.
    return gInstalledEventCameras != nullptr ? *gInstalledEventCameras : engineCameras;
}

void SetEventCameras(EventCameras* cameras) { gInstalledEventCameras = cameras; }

// The engine source uses the camera without a null test, so callers must pass one that exists.
float EventCameraDepth(const EventCameraRef& camera) { return GetEventCameras().depth(camera); }

PhysicsEventQueries* GetPhysicsEventQueries() { return gPhysicsEventQueries; }

void SetPhysicsEventQueries(PhysicsEventQueries* queries) { gPhysicsEventQueries = queries; }

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    // Registration comes after the base class has been enabled, and OnDisable undoes the two steps
    // in reverse. An override that skips these calls would leave the raycaster missing from the
    // manager's list or still in it.
    RaycasterManager::AddRaycaster(vx::Ref<BaseRaycaster>(this));
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(vx::Ref<BaseRaycaster>(this));
    UIBehaviour::OnDisable();
}

EventCameraRef PhysicsRaycaster::get_eventCamera()
{
    // Only the object's own camera is cached. While it has none, the lookup is repeated on each
    // call, so a camera added later is picked up. The main camera fallback is never stored, so it
    // follows changes of the main camera.
    if (!m_EventCamera)
        m_EventCamera = GetEventCameras().CameraOf(get_gameObject());
    if (m_EventCamera)
        return m_EventCamera;
    return GetEventCameras().MainCamera();
}

int32_t PhysicsRaycaster::get_depth()
{
    EventCameraRef camera = get_eventCamera();
    if (!camera)
        return 16777215;
    // Truncation toward zero; a depth beyond the int range (or not a
    // number) would make the conversion undefined, so it is clamped.
    const float depth = GetEventCameras().depth(camera);
    // Only NaN differs from itself. It has to be caught here because both range tests below are
    // false for it and it would reach the cast.
    if (!(depth == depth))
        return 0;
    // The bound is 2^31, one above INT32_MAX, which a float cannot hold exactly. The next lower
    // float is 2147483520, so whatever passes both tests fits; -1.7 becomes -1.
    if (depth >= 2147483648.0f)
        return INT32_MAX;
    if (depth <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(depth);
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    EventCameraRef camera = get_eventCamera();
    // A layer must be set in both masks: culling mask 0110 and event mask 0011 leave 0010. The
    // default event mask of -1 has all bits set and leaves the camera's mask unchanged.
    return camera ? (GetEventCameras().cullingMask(camera) & m_EventMask.value()) : kNoEventMaskSet;
}

bool PhysicsRaycaster::PointerRay(const vx::Ref<PointerEventData>& eventData, EventCameraRef& camera, Ray& ray,
                                  float& distance)
{
    // On failure camera is null, while ray and distance keep the caller's values.
    camera = get_eventCamera();
    if (!camera)
        return false;
    EventCameras& cameras = GetEventCameras();
    ray = cameras.ScreenPointToRay(camera, Vector3(eventData->position.x, eventData->position.y, 0.0f));
    // The reach is the depth between the clip planes: near 0.3 and far 1000 give 999.7.
    distance = cameras.farClipPlane(camera) - cameras.nearClipPlane(camera);
    return true;
}

void PhysicsRaycaster::Raycast(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
{
    EventCameraRef camera;
    Ray ray;
    float distance = 0.0f;
    PhysicsEventQueries* physics = GetPhysicsEventQueries();
    if (!PointerRay(eventData, camera, ray, distance) || physics == nullptr)
        return;
    std::vector<PhysicsEventHit> hits;
    physics->RaycastAll(ray, distance, get_finalEventMask(), hits);
    // The query promises no order, so the nearest hit is put first here. Hits at equal distance
    // may end up in either order.
    if (hits.size() > 1)
        std::sort(hits.begin(), hits.end(),
                  [](const PhysicsEventHit& a, const PhysicsEventHit& b) { return a.distance < b.distance; });
    for (const PhysicsEventHit& hit : hits)
    {
        RaycastResult result;
        result.m_GameObject = hit.colliderGameObject;
        result.module = vx::Ref<BaseRaycaster>(this);
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        // The index is the position in the shared list, which may already hold other raycasters'
        // results: with three entries present, the first hit gets 3 and the next 4.
        result.index = float(resultAppendList.size());
        result.sortingLayer = 0;
        result.sortingOrder = 0;
        resultAppendList.push_back(std::move(result));
    }
}

void Physics2DRaycaster::Raycast(const vx::Ref<PointerEventData>& eventData,
                                 std::vector<RaycastResult>& resultAppendList)
{
    EventCameraRef camera;
    Ray ray;
    float distance = 0.0f;
    PhysicsEventQueries* physics = GetPhysicsEventQueries();
    if (!PointerRay(eventData, camera, ray, distance) || physics == nullptr)
        return;
    std::vector<PhysicsEventHit2D> hits;
    // Dropping z flattens the ray onto the 2D plane; a ray along (0, 0, 1) passes the direction
    // (0, 0). The infinite limits exclude no collider by its depth. The hits are not sorted
    // afterwards and keep the 2D world's order.
    physics->RaycastAll2D(Vector2(ray.m_Origin.x, ray.m_Origin.y), Vector2(ray.m_Direction.x, ray.m_Direction.y),
                          distance, get_finalEventMask(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::infinity(), hits);
    if (hits.empty())
        return;
    const Vector3 cameraPosition = camera->get_transform()->get_position();
    for (const PhysicsEventHit2D& hit : hits)
    {
        int32_t sortingLayer = 0, sortingOrder = 0;
        // The query may have written to its outputs before returning false, so both are reset.
        if (!physics->SpriteSorting(hit.colliderGameObject, sortingLayer, sortingOrder))
            sortingLayer = sortingOrder = 0;
        RaycastResult result;
        result.m_GameObject = hit.colliderGameObject;
        result.module = vx::Ref<BaseRaycaster>(this);
        // Measured from the camera to the transform's position, not to the hit point: a camera at
        // (0, 0, -10) and a transform at (0, 0, 2) give 12 wherever the collider was hit.
        result.distance = Vector3::Magnitude(cameraPosition - hit.transform->get_position());
        result.worldPosition = Vector3(hit.point.x, hit.point.y, 0.0f);
        result.worldNormal = Vector3(hit.normal.x, hit.normal.y, 0.0f);
        result.index = float(resultAppendList.size());
        result.sortingLayer = sortingLayer;
        result.sortingOrder = sortingOrder;
        result.depth = 0;
        resultAppendList.push_back(std::move(result));
    }
}

VX_REGISTER_CLASS(BaseRaycaster, "VexelEngine.EventSystems", kUIAssembly)
{
    // Raycast and get_eventCamera are pure virtual, so no instance of this class can be created.
    VX_CLASS_FLAGS(vx::kClassAbstract);
    VX_METHOD(get_eventCamera);
    VX_METHOD(get_priority);
    VX_METHOD_ATTRIBUTE(vx::ObsoleteAttribute, vx::String("Please use sortOrderPriority and renderOrderPriority"));
    VX_METHOD(get_sortOrderPriority);
    VX_METHOD(get_renderOrderPriority);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}

VX_REGISTER_CLASS(PhysicsRaycaster, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Physics Raycaster"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Camera>());
    VX_FIELD(m_EventCamera, vx::kFieldPrivate);
    VX_FIELD(m_EventMask, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_eventCamera);
    VX_METHOD(get_depth);
    VX_METHOD(get_finalEventMask);
    VX_METHOD(get_eventMask);
    VX_METHOD(set_eventMask);
}

// No fields are listed because the class adds none; the camera and event mask are inherited from
// PhysicsRaycaster.
VX_REGISTER_CLASS(Physics2DRaycaster, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Physics 2D Raycaster"));
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<Camera>());
}
}
