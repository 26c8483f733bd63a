// SendMouseEvents: once per frame, finds what the mouse is over through each
// camera (its GUI layer, the 3D and the 2D ray queries) and sends the mouse
// messages to the game objects concerned. Cameras, GUI layers and the
// physics queries are reached through MouseEventScene, which their
// subsystems install. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Rect.h"

namespace VexelEngine
{
// A camera as the mouse procedure sees it (a camera component).
using CameraRef = vx::Ref<Component>;

// What a ray query hit: the game object of the hit's rigidbody (null when
// it has none) and of its collider.
struct MouseRayHit
{
    vx::Ref<GameObject> rigidbodyGameObject;
    vx::Ref<GameObject> colliderGameObject;
};

// The camera, GUI-layer and physics members the mouse procedure calls.
class MouseEventScene
{
public:
    virtual ~MouseEventScene() = default;

    virtual int32_t allCamerasCount() = 0;
    // Stores the screen cameras in ascending depth, then the texture
    // cameras in ascending depth; returns how many it stored.
    virtual int32_t GetAllCameras(vx::Array<CameraRef>& cameras) = 0;
    virtual bool HasTargetTexture(const CameraRef& camera) = 0;
    virtual Rect pixelRect(const CameraRef& camera) = 0;
    virtual int32_t eventMask(const CameraRef& camera) = 0;
    virtual int32_t cullingMask(const CameraRef& camera) = 0;
    virtual int32_t clearFlags(const CameraRef& camera) = 0;
    virtual float nearClipPlane(const CameraRef& camera) = 0;
    virtual float farClipPlane(const CameraRef& camera) = 0;
    virtual Ray ScreenPointToRay(const CameraRef& camera, Vector3 position) = 0;
    // Whether the camera's game object has a GUI layer.
    virtual bool HasGUILayer(const CameraRef& camera) = 0;
    // The game object of the GUI element of that layer under the position;
    // null when none.
    virtual vx::Ref<GameObject> GUILayerHitTest(const CameraRef& camera, Vector3 position) = 0;
    virtual bool Raycast(const Ray& ray, float distance, int32_t layerMask, MouseRayHit& hit) = 0;
    // Fills at most the buffer's length; returns how many it stored.
    virtual int32_t GetRayIntersectionNonAlloc(const Ray& ray, std::array<MouseRayHit, 1>& results, float distance,
                                               int32_t layerMask) = 0;
};

// Null until the camera subsystem installs one.
MouseEventScene* GetMouseEventScene();
void SetMouseEventScene(MouseEventScene* scene);

// The 3D query of MouseEventScene::Raycast made through the engine's ray
// cast interface: false without one or without a hit; else the hit
// collider's game object and its rigid body's (null when it has none).
bool RaycastThroughPhysics(const Ray& ray, float distance, int32_t layerMask, MouseRayHit& hit);

class SendMouseEvents : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SendMouseEvents, vx::ScriptObject)

    struct HitInfo
    {
        vx::Ref<GameObject> target;
        CameraRef camera;

        void SendMessage(const char* name) const;
        static bool Compare(const HitInfo& lhs, const HitInfo& rhs);
        // Present: neither the target nor the camera is null or destroyed.
        static bool op_Implicit(const HitInfo& hit);
    };

    static constexpr int32_t m_HitIndexGUI = 0;
    static constexpr int32_t m_HitIndexPhysics3D = 1;
    static constexpr int32_t m_HitIndexPhysics2D = 2;

    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras);

private:
    static void SendEvents(int32_t i, const HitInfo& hit);

    static inline std::array<HitInfo, 3> m_LastHit;
    static inline std::array<HitInfo, 3> m_MouseDownHit;
    static inline std::array<HitInfo, 3> m_CurrentHit;
    static inline std::array<MouseRayHit, 1> m_MouseRayHits2D;
    static inline vx::Ref<vx::Array<CameraRef>> m_Cameras;
};

// Fills the player loop's DoSendMouseEvents service: the script method
// found among the common script classes when the script manager has it,
// else this class's method directly.
void InstallSendMouseEventsService();
}
