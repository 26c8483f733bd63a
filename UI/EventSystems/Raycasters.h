// Raycasters: components that report the game objects under a pointer.
// BaseRaycaster registers itself while enabled; PhysicsRaycaster casts a 3D
// ray from its camera through the pointer into the 3D colliders,
// Physics2DRaycaster the same ray into the 2D colliders.
//
// Cameras and the physics worlds are reached through two small interfaces:
// EventCameras (the engine's cameras unless another is installed) and
// PhysicsEventQueries (installed by the physics layers; while none is, the
// physics raycasters hit nothing). Main thread only.
#pragma once

#include <vector>

#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::EventSystems
{
// A camera as the event system sees it (a camera component).
using EventCameraRef = vx::Ref<Component>;

class EventCameras
{
public:
    virtual ~EventCameras() = default;
    // The camera component of the game object, null when it has none.
    virtual EventCameraRef CameraOf(const vx::Ref<GameObject>& go) = 0;
    // The main camera, or null.
    virtual EventCameraRef MainCamera() = 0;
    virtual float depth(const EventCameraRef& camera) = 0;
    virtual int32_t cullingMask(const EventCameraRef& camera) = 0;
    virtual float nearClipPlane(const EventCameraRef& camera) = 0;
    virtual float farClipPlane(const EventCameraRef& camera) = 0;
    // Through the pixel position (z 0).
    virtual Ray ScreenPointToRay(const EventCameraRef& camera, Vector3 position) = 0;
};

// The engine's cameras unless a replacement is installed (null restores them).
EventCameras& GetEventCameras();
void SetEventCameras(EventCameras* cameras);
float EventCameraDepth(const EventCameraRef& camera);

struct PhysicsEventHit
{
    vx::Ref<GameObject> colliderGameObject;
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
};

struct PhysicsEventHit2D
{
    vx::Ref<GameObject> colliderGameObject;
    // The transform of the collider's attached rigid body, else the
    // collider's own.
    vx::Ref<Transform> transform;
    Vector2 point;
    Vector2 normal;
};

class PhysicsEventQueries
{
public:
    virtual ~PhysicsEventQueries() = default;
    // Every 3D hit along the ray up to distance against the layer mask, in
    // any order.
    virtual void RaycastAll(const Ray& ray, float distance, int32_t layerMask, std::vector<PhysicsEventHit>& hits) = 0;
    // Every 2D hit from origin along direction up to distance, in the
    // order the 2D world reports them.
    virtual void RaycastAll2D(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                              float maxDepth, std::vector<PhysicsEventHit2D>& hits) = 0;
    // The sorting layer id and order of the game object's sprite renderer;
    // false when it has none.
    virtual bool SpriteSorting(const vx::Ref<GameObject>& go, int32_t& sortingLayerID, int32_t& sortingOrder) = 0;
};

// Null until the physics layers install their queries.
PhysicsEventQueries* GetPhysicsEventQueries();
void SetPhysicsEventQueries(PhysicsEventQueries* queries);

class BaseRaycaster : public UIBehaviour
{
    VX_SCRIPT_CLASS(BaseRaycaster, UIBehaviour)

    virtual void Raycast(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    virtual EventCameraRef get_eventCamera() = 0;
    // Superseded by the two priorities below.
    virtual int32_t get_priority() { return 0; }
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }

    void OnEnable() override;
    void OnDisable() override;
};

class PhysicsRaycaster : public BaseRaycaster
{
    VX_SCRIPT_CLASS(PhysicsRaycaster, BaseRaycaster)

    static constexpr int32_t kNoEventMaskSet = -1;

    EventCameraRef get_eventCamera() override;
    // The camera's depth truncated toward zero; 16777215 without a camera.
    virtual int32_t get_depth();
    // Only layers the camera draws can be hit.
    int32_t get_finalEventMask();
    LayerMask get_eventMask() const { return m_EventMask; }
    void set_eventMask(LayerMask value) { m_EventMask = value; }

    void Raycast(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;

protected:
    // The ray through the pointer and its reach; false without a camera.
    bool PointerRay(const vx::Ref<PointerEventData>& eventData, EventCameraRef& camera, Ray& ray, float& distance);

private:
    friend struct VxClassMembers_PhysicsRaycaster;
    EventCameraRef m_EventCamera;
    LayerMask m_EventMask = LayerMask::FromInt(kNoEventMaskSet);
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    VX_SCRIPT_CLASS(Physics2DRaycaster, PhysicsRaycaster)

    void Raycast(const vx::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;
};
}
