// The per-frame mouse procedure: per camera hit search, then the down,
// drag, up, enter, over and exit messages per kind of target.
#include "ScriptAPI/VexelEngine/SendMouseEvents.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace VexelEngine
{
namespace
{
// Turns the mouse position into at most one target per kind (GUI, 3D, 2D) and compares it with
// what earlier calls remembered to decide which messages go out. DoSendMouseEvents empties
// m_CurrentHit, refills it camera by camera through the installed scene, then hands each slot to
// SendEvents. SendEvents keeps two memories per slot between calls: m_MouseDownHit from press to
// release, and m_LastHit for enter and exit. The player loop gets in through
// InvokeDoSendMouseEvents once InstallSendMouseEventsService has stored it.
MouseEventScene* gMouseEventScene = nullptr;

// The layer physics queries never hit.
constexpr int32_t kIgnoreRaycastLayer = 2;
constexpr int32_t kClearSkybox = 1;
constexpr int32_t kClearSolidColor = 2;

// Without an installed scene the camera count comes from its native
// function, which raises until the camera subsystem registers it.
int32_t AllCamerasCount()
{
    if (gMouseEventScene != nullptr)
        return gMouseEventScene->allCamerasCount();
    return VX_ICALL("VexelEngine.Camera::get_allCamerasCount()", int32_t (*)())();
}

// With either of these flags the camera paints over what earlier cameras drew, so a physics hit
// found through those cameras is dropped when this one finds nothing. With other flags the earlier
// hit stays.
bool ClearsBehindHits(int32_t clearFlags) { return clearFlags == kClearSkybox || clearFlags == kClearSolidColor; }

// The rigidbody's object wins, so a body built from several child colliders gets its messages on
// one object.
vx::Ref<GameObject> HitGameObject(const MouseRayHit& hit)
{
    return hit.rigidbodyGameObject ? hit.rigidbodyGameObject : hit.colliderGameObject;
}
}

MouseEventScene* GetMouseEventScene() { return gMouseEventScene; }
// Stores the bare pointer without taking ownership: the scene must stay alive until another one,
// or null, is set.
void SetMouseEventScene(MouseEventScene* scene) { gMouseEventScene = scene; }

bool RaycastThroughPhysics(const Ray& ray, float distance, int32_t layerMask, MouseRayHit& hit)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return false;
    const ::Ray nativeRay(Vector3f(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z),
                          Vector3f(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z));
    ::RaycastHit found;
    // On every false return hit is left untouched, so the caller must not read it then.
    if (!raycast->Raycast(nativeRay, distance, layerMask, found) || found.m_Collider == nullptr)
        return false;
    auto scriptGameObject = [](const Vexel::Component* component) -> vx::Ref<GameObject> {
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            return nullptr;
        return vx::RefCast<GameObject>(Scripting::ScriptingWrapperFor(component->GetGameObjectPtr()));
    };
    hit.colliderGameObject = scriptGameObject(found.m_Collider);
    // A collider without a rigidbody passes null to the lambda and leaves this null, which
    // HitGameObject relies on to fall back to the collider's object.
    hit.rigidbodyGameObject = scriptGameObject(found.m_Collider->GetRigidbody());
    return true;
}

void SendMouseEvents::HitInfo::SendMessage(const char* name) const
{
    // Most targets have no handler for a given message, so a receiver is not required.
    target->SendMessage(vx::String(name), nullptr, SendMessageOptions_DontRequireReceiver);
}

bool SendMouseEvents::HitInfo::Compare(const HitInfo& lhs, const HitInfo& rhs)
{
    // The same object seen through another camera counts as a different hit, so it gets an exit
    // and a new enter.
    return Object::op_Equality(lhs.target, rhs.target) && Object::op_Equality(lhs.camera, rhs.camera);
}

bool SendMouseEvents::HitInfo::op_Implicit(const HitInfo& hit)
{
    return Object::op_Implicit(hit.target) && Object::op_Implicit(hit.camera);
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras)
{
    const Vector3 mousePosition = Input::mousePosition();
    const int32_t count = AllCamerasCount();
    // The array is kept between frames and replaced only when the camera count changes, which
    // avoids an allocation per frame.
    if (!m_Cameras || m_Cameras->Length() != count)
        m_Cameras = vx::New<vx::Array<CameraRef>>(count);
    const int32_t stored = gMouseEventScene != nullptr ? gMouseEventScene->GetAllCameras(*m_Cameras) : 0;

    // Clearing comes before the mouseUsed test: when the GUI has taken the mouse, the slots stay
    // empty and SendEvents sends the exit messages for what was hovered before.
    for (HitInfo& hit : m_CurrentHit)
        hit = HitInfo();

    if (mouseUsed == 0)
    {
        MouseEventScene& scene = *gMouseEventScene;
        // Later cameras overwrite the slots of earlier ones, so the storing order decides which
        // camera wins.
        for (int32_t c = 0; c < stored && c < m_Cameras->Length(); ++c)
        {
            const CameraRef camera = (*m_Cameras)[c];
            if (!camera || (skipRTCameras != 0 && scene.HasTargetTexture(camera)) ||
                !scene.pixelRect(camera).Contains(mousePosition))
                continue;

            if (scene.HasGUILayer(camera))
            {
                const vx::Ref<GameObject> element = scene.GUILayerHitTest(camera, mousePosition);
                // A camera with a GUI layer but no element under the mouse empties the slot,
                // whatever an earlier camera found.
                m_CurrentHit[m_HitIndexGUI] = element ? HitInfo{element, camera} : HitInfo();
            }

            const int32_t eventMask = scene.eventMask(camera);
            // A zero event mask skips only the physics queries; the GUI layer above has been
            // tested already.
            if (eventMask == 0)
                continue;

            const Ray ray = scene.ScreenPointToRay(camera, mousePosition);
            const float z = ray.direction().z;
            // Dividing by the z part of the direction turns clip depth into length along the
            // slanted ray: near 1, far 101 and z 0.5 give 200. A z near zero would divide by
            // almost nothing, so the reach becomes infinite.
            const float reach = Mathf::Approximately(0.0f, z)
                                    ? std::numeric_limits<float>::infinity()
                                    : std::fabs((scene.farClipPlane(camera) - scene.nearClipPlane(camera)) / z);
            const int32_t layerMask = scene.cullingMask(camera) & eventMask & ~(1 << kIgnoreRaycastLayer);
            const bool clears = ClearsBehindHits(scene.clearFlags(camera));

            MouseRayHit hit3D;
            if (scene.Raycast(ray, reach + 1.0f, layerMask, hit3D))
                m_CurrentHit[m_HitIndexPhysics3D] = HitInfo{HitGameObject(hit3D), camera};
            else if (clears)
                m_CurrentHit[m_HitIndexPhysics3D] = HitInfo();

            // Emptied for each camera, so no reference from an earlier query lingers in the
            // buffer.
            m_MouseRayHits2D = {};
            if (scene.GetRayIntersectionNonAlloc(ray, m_MouseRayHits2D, reach, layerMask) == 1)
                m_CurrentHit[m_HitIndexPhysics2D] = HitInfo{HitGameObject(m_MouseRayHits2D[0]), camera};
            else if (clears)
                m_CurrentHit[m_HitIndexPhysics2D] = HitInfo();
        }
    }

    // The three kinds are handled independently, so one frame can send messages to a GUI element,
    // a 3D object and a 2D object.
    for (int32_t i = 0; i < int32_t(m_CurrentHit.size()); ++i)
        SendEvents(i, m_CurrentHit[size_t(i)]);
}

void SendMouseEvents::SendEvents(int32_t i, const HitInfo& hit)
{
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& pressed = m_MouseDownHit[size_t(i)];
    HitInfo& last = m_LastHit[size_t(i)];

    // Down is tested before held, so the frame of the press sends OnMouseDown and no OnMouseDrag.
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage("OnMouseDown");
        }
    }
    else if (held)
    {
        // Drag goes to the object that was pressed, even when the mouse has since moved off it.
        if (HitInfo::op_Implicit(pressed))
            pressed.SendMessage("OnMouseDrag");
    }
    else if (HitInfo::op_Implicit(pressed))
    {
        // OnMouseUpAsButton needs the release over the pressed object and through the same camera,
        // and comes before OnMouseUp, which is sent wherever the mouse is. Clearing the slot last
        // keeps both from repeating next frame.
        if (HitInfo::Compare(hit, pressed))
            pressed.SendMessage("OnMouseUpAsButton");
        pressed.SendMessage("OnMouseUp");
        pressed = HitInfo();
    }

    if (HitInfo::Compare(hit, last))
    {
        // Two empty hits also compare equal, so this test keeps a mouse over nothing from sending
        // to a null target.
        if (HitInfo::op_Implicit(hit))
            hit.SendMessage("OnMouseOver");
    }
    else
    {
        // The old target hears its exit before the new one hears its enter; the new one then gets
        // OnMouseOver in the same frame.
        if (HitInfo::op_Implicit(last))
            last.SendMessage("OnMouseExit");
        if (HitInfo::op_Implicit(hit))
        {
            hit.SendMessage("OnMouseEnter");
            hit.SendMessage("OnMouseOver");
        }
    }
    last = hit;
}

namespace
{
void InvokeDoSendMouseEvents(int guiUsedMouse, int skipRTCameras)
{
    ScriptingMethodPtr method;
    // The manager is checked for existence first, since the cached method is reached through it.
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) != nullptr)
        method = GetScriptingManager().GetCommonClasses().sendMouseEvents_DoSendMouseEvents;
    if (method.IsNull())
        method = ScriptingInvocation(vx::kEngineAssemblyName, "VexelEngine", "SendMouseEvents", "DoSendMouseEvents").method;
    ScriptingInvocation invocation(method);
    // The arguments are positional: mouseUsed first, then skipRTCameras, as DoSendMouseEvents
    // declares them.
    invocation.AddInt(guiUsedMouse);
    invocation.AddInt(skipRTCameras);
    invocation.Invoke();
}
}

void InstallSendMouseEventsService() { GetPlayerLoopServices().DoSendMouseEvents = &InvokeDoSendMouseEvents; }

VX_REGISTER_CLASS(SendMouseEvents, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(DoSendMouseEvents);
}
}
