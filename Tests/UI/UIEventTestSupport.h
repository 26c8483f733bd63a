// A scene for the UI library's event layer: real script components over
// the object model, scripted input in place of the engine's, stand-in
// cameras and a stand-in physics world of screen-space rectangles (a
// camera's ray starts at the pointer's pixel and looks down +z), and
// handler components that note every event they get as "<event> <object>".
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/ExecuteEvents.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace UIEventTests
{
namespace VE = VexelEngine;
namespace ES = VexelEngine::EventSystems;

// What handlers received, as comma-separated "<event> <object>" notes.
inline std::vector<std::string>& Notes()
{
    static std::vector<std::string> notes;
    return notes;
}
// The record of the latest event a handler noted.
inline vx::Ref<ES::BaseEventData>& LastData()
{
    static vx::Ref<ES::BaseEventData> last;
    return last;
}
inline std::string TakeNotes()
{
    std::string joined;
    for (const std::string& note : Notes())
        joined += (joined.empty() ? "" : ", ") + note;
    Notes().clear();
    return joined;
}

// What a handler does after noting an event of the given name.
enum class Reaction
{
    None,
    Use,                  // marks the record used
    DestroyOwnObject,     // destroys its own game object at once
    DisableEventSystem,   // disables the current event system
    DestroyEventSystem,   // destroys the current event system's game object
    Raise,                // raises a script exception
};

class NotingBehaviour : public ES::UIBehaviour
{
    VX_SCRIPT_CLASS(NotingBehaviour, ES::UIBehaviour)

    std::map<std::string, Reaction> reactions;
    // Dispatches seen during the handler, for the nested-walk case.
    void (*onEvent)(NotingBehaviour& self, const std::string& event) = nullptr;

protected:
    void Note(const char* event, const vx::Ref<ES::BaseEventData>& data);
};

// Handles all seventeen events.
class Recorder : public NotingBehaviour,
                 public ES::IPointerEnterHandler,
                 public ES::IPointerExitHandler,
                 public ES::IPointerDownHandler,
                 public ES::IPointerUpHandler,
                 public ES::IPointerClickHandler,
                 public ES::IInitializePotentialDragHandler,
                 public ES::IBeginDragHandler,
                 public ES::IDragHandler,
                 public ES::IEndDragHandler,
                 public ES::IDropHandler,
                 public ES::IScrollHandler,
                 public ES::IUpdateSelectedHandler,
                 public ES::ISelectHandler,
                 public ES::IDeselectHandler,
                 public ES::IMoveHandler,
                 public ES::ISubmitHandler,
                 public ES::ICancelHandler
{
    VX_SCRIPT_CLASS(Recorder, NotingBehaviour)

    void OnPointerEnter(vx::Ref<ES::PointerEventData> d) override { Note("enter", d); }
    void OnPointerExit(vx::Ref<ES::PointerEventData> d) override { Note("exit", d); }
    void OnPointerDown(vx::Ref<ES::PointerEventData> d) override { Note("down", d); }
    void OnPointerUp(vx::Ref<ES::PointerEventData> d) override { Note("up", d); }
    void OnPointerClick(vx::Ref<ES::PointerEventData> d) override { Note("click", d); }
    void OnInitializePotentialDrag(vx::Ref<ES::PointerEventData> d) override { Note("init", d); }
    void OnBeginDrag(vx::Ref<ES::PointerEventData> d) override { Note("begin", d); }
    void OnDrag(vx::Ref<ES::PointerEventData> d) override { Note("drag", d); }
    void OnEndDrag(vx::Ref<ES::PointerEventData> d) override { Note("end", d); }
    void OnDrop(vx::Ref<ES::PointerEventData> d) override { Note("drop", d); }
    void OnScroll(vx::Ref<ES::PointerEventData> d) override { Note("scroll", d); }
    void OnUpdateSelected(vx::Ref<ES::BaseEventData> d) override { Note("update", d); }
    void OnSelect(vx::Ref<ES::BaseEventData> d) override { Note("select", d); }
    void OnDeselect(vx::Ref<ES::BaseEventData> d) override { Note("deselect", d); }
    void OnMove(vx::Ref<ES::AxisEventData> d) override { Note("move", d); }
    void OnSubmit(vx::Ref<ES::BaseEventData> d) override { Note("submit", d); }
    void OnCancel(vx::Ref<ES::BaseEventData> d) override { Note("cancel", d); }
};

// Handles hovering and clicks only.
class ClickRecorder : public NotingBehaviour,
                      public ES::IPointerEnterHandler,
                      public ES::IPointerExitHandler,
                      public ES::IPointerClickHandler
{
    VX_SCRIPT_CLASS(ClickRecorder, NotingBehaviour)

    void OnPointerEnter(vx::Ref<ES::PointerEventData> d) override { Note("enter", d); }
    void OnPointerExit(vx::Ref<ES::PointerEventData> d) override { Note("exit", d); }
    void OnPointerClick(vx::Ref<ES::PointerEventData> d) override { Note("click", d); }
};

// Handles dragging only.
class DragRecorder : public NotingBehaviour,
                     public ES::IInitializePotentialDragHandler,
                     public ES::IBeginDragHandler,
                     public ES::IDragHandler,
                     public ES::IEndDragHandler
{
    VX_SCRIPT_CLASS(DragRecorder, NotingBehaviour)

    void OnInitializePotentialDrag(vx::Ref<ES::PointerEventData> d) override { Note("init", d); }
    void OnBeginDrag(vx::Ref<ES::PointerEventData> d) override { Note("begin", d); }
    void OnDrag(vx::Ref<ES::PointerEventData> d) override { Note("drag", d); }
    void OnEndDrag(vx::Ref<ES::PointerEventData> d) override { Note("end", d); }
};

// Stands for a camera component on a raycaster's game object.
class CameraStandIn : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(CameraStandIn, VE::MonoBehaviour)

    float depth = 0.0f;
    int32_t cullingMask = -1;
    float nearClip = 0.5f;
    float farClip = 100.5f;
};

// Input as a test scripts it, frame by frame.
class ScriptedInput final : public ES::EventInput
{
public:
    VE::Vector2 mouse;
    VE::Vector2 scroll;
    bool held[3] = {false, false, false};
    bool down[3] = {false, false, false};
    bool up[3] = {false, false, false};
    std::map<std::string, float> axes;
    std::set<std::string> buttonsDown;
    std::vector<VE::Touch> touches;
    bool touch = false;
    bool present = true;
    float time = 10.0f;

    void Press(int button) { down[button] = held[button] = true; }
    void Release(int button)
    {
        up[button] = true;
        held[button] = false;
    }
    // What lasts one frame only.
    void EndFrame()
    {
        for (int b = 0; b < 3; ++b)
            down[b] = up[b] = false;
        buttonsDown.clear();
        scroll = VE::Vector2();
    }

    VE::Vector2 mousePosition() override { return mouse; }
    VE::Vector2 mouseScrollDelta() override { return scroll; }
    bool GetMouseButton(int32_t b) override { return held[b]; }
    bool GetMouseButtonDown(int32_t b) override { return down[b]; }
    bool GetMouseButtonUp(int32_t b) override { return up[b]; }
    float GetAxisRaw(const vx::String& name) override
    {
        auto found = axes.find(name.ToUTF8());
        return found != axes.end() ? found->second : 0.0f;
    }
    bool GetButtonDown(const vx::String& name) override { return buttonsDown.count(name.ToUTF8()) != 0; }
    bool mousePresent() override { return present; }
    bool touchSupported() override { return touch; }
    int32_t touchCount() override { return int32_t(touches.size()); }
    VE::Touch GetTouch(int32_t index) override { return touches.at(size_t(index)); }
    float unscaledTime() override { return time; }
};

// Cameras are CameraStandIn components; a camera's ray starts at the
// pixel, at z = -10, and looks down +z.
class StandInCameras final : public ES::EventCameras
{
public:
    vx::Ref<CameraStandIn> main;

    ES::EventCameraRef CameraOf(const vx::Ref<VE::GameObject>& go) override
    {
        return go ? ES::EventCameraRef(go->GetComponent<CameraStandIn>()) : nullptr;
    }
    ES::EventCameraRef MainCamera() override { return ES::EventCameraRef(main); }
    float depth(const ES::EventCameraRef& c) override { return Of(c).depth; }
    int32_t cullingMask(const ES::EventCameraRef& c) override { return Of(c).cullingMask; }
    float nearClipPlane(const ES::EventCameraRef& c) override { return Of(c).nearClip; }
    float farClipPlane(const ES::EventCameraRef& c) override { return Of(c).farClip; }
    VE::Ray ScreenPointToRay(const ES::EventCameraRef&, VE::Vector3 p) override
    {
        VE::Ray ray;
        ray.m_Origin = VE::Vector3(p.x, p.y, -10.0f);
        ray.m_Direction = VE::Vector3(0.0f, 0.0f, 1.0f);
        return ray;
    }

private:
    static CameraStandIn& Of(const ES::EventCameraRef& c) { return *vx::RefCast<CameraStandIn>(c); }
};

// Rectangles of the screen at a depth, in 3D or in 2D.
struct StandInCollider
{
    vx::Ref<VE::GameObject> go;
    float minX, minY, maxX, maxY;
    float z;
    int layer = 0;
    bool in2D = false;
    bool sprite = false;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
};

class StandInPhysics final : public ES::PhysicsEventQueries
{
public:
    std::vector<StandInCollider> colliders;
    std::vector<std::pair<float, int32_t>> queries;  // distance and mask of each 3D query

    void RaycastAll(const VE::Ray& ray, float distance, int32_t layerMask, std::vector<ES::PhysicsEventHit>& hits) override
    {
        queries.emplace_back(distance, layerMask);
        for (const StandInCollider& c : colliders)
        {
            if (c.in2D || !Covers(c, ray.m_Origin.x, ray.m_Origin.y, layerMask) || !c.go)
                continue;
            const float along = c.z - ray.m_Origin.z;
            if (along >= 0.0f && along <= distance)
                hits.push_back({c.go, along, VE::Vector3(ray.m_Origin.x, ray.m_Origin.y, c.z),
                                VE::Vector3(0.0f, 0.0f, -1.0f)});
        }
    }
    void RaycastAll2D(VE::Vector2 origin, VE::Vector2, float, int32_t layerMask, float, float,
                      std::vector<ES::PhysicsEventHit2D>& hits) override
    {
        for (const StandInCollider& c : colliders)
            if (c.in2D && c.go && Covers(c, origin.x, origin.y, layerMask))
                hits.push_back({c.go, c.go->get_transform(), origin, VE::Vector2(0.0f, 1.0f)});
    }
    bool SpriteSorting(const vx::Ref<VE::GameObject>& go, int32_t& layer, int32_t& order) override
    {
        for (const StandInCollider& c : colliders)
        {
            if (c.go == go && c.sprite)
            {
                layer = c.sortingLayer;
                order = c.sortingOrder;
                return true;
            }
        }
        return false;
    }

private:
    static bool Covers(const StandInCollider& c, float x, float y, int32_t mask)
    {
        return (mask & (1 << c.layer)) != 0 && x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
    }
};

// The behaviour fixture of the script API's tests (script manager, native
// functions, clock, log capture) with the event layer's seams installed.
class UIEventTest : public BehaviourApiTest::BehaviourFixture
{
protected:
    void SetUp() override
    {
        Notes().clear();
        LastData() = nullptr;
        BehaviourFixture::SetUp();
        ES::SetEventInput(&input);
        ES::SetEventCameras(&cameras);
        ES::SetPhysicsEventQueries(&physics);
    }

    void TearDown() override
    {
        ES::SetEventInput(nullptr);
        ES::SetEventCameras(nullptr);
        ES::SetPhysicsEventQueries(nullptr);
        ES::EventSystem::set_current(nullptr);
        ES::RaycasterManager::GetRaycasters().clear();
        cameras.main = nullptr;
        physics.colliders.clear();
        LastData() = nullptr;
        systemObject = nullptr;
        eventSystem = nullptr;
        cameraObject = nullptr;
        camera = nullptr;
        raycaster = nullptr;
        BehaviourFixture::TearDown();
        Notes().clear();
    }

    static vx::Ref<VE::GameObject> Make(const char* name, const vx::Ref<VE::GameObject>& parent = nullptr)
    {
        vx::Ref<VE::GameObject> go = VE::GameObject::Create(vx::String(name));
        if (parent)
            go->get_transform()->SetParent(parent->get_transform());
        return go;
    }

    // An event system with the module of T beside it, and a camera with a
    // physics raycaster.
    template <class Module>
    vx::Ref<Module> MakeEventSystem()
    {
        systemObject = Make("EventSystem");
        eventSystem = systemObject->AddComponent<ES::EventSystem>();
        vx::Ref<Module> module = systemObject->AddComponent<Module>();
        cameraObject = Make("Camera");
        camera = cameraObject->AddComponent<CameraStandIn>();
        raycaster = cameraObject->AddComponent<ES::PhysicsRaycaster>();
        return module;
    }

    // A rectangle of the 3D world around (x, y), 2 * half pixels across.
    void Place(const vx::Ref<VE::GameObject>& go, float x, float y, float z = 0.0f, float half = 2.0f)
    {
        physics.colliders.push_back({go, x - half, y - half, x + half, y + half, z});
    }
    // The mouse's left pointer record, null before the first mouse frame.
    vx::Ref<ES::PointerEventData> LeftPointer(const vx::Ref<ES::PointerInputModule>& module)
    {
        return module->GetLastPointerEventData(ES::PointerInputModule::kMouseLeftId);
    }

    // One frame of the event system's update, then the end of the frame.
    void Frame(float seconds = 0.05f)
    {
        input.time += seconds;
        GetBehaviourManager().Update();
        input.EndFrame();
    }

    ScriptedInput input;
    StandInCameras cameras;
    StandInPhysics physics;
    vx::Ref<VE::GameObject> systemObject;
    vx::Ref<ES::EventSystem> eventSystem;
    vx::Ref<VE::GameObject> cameraObject;
    vx::Ref<CameraStandIn> camera;
    vx::Ref<ES::PhysicsRaycaster> raycaster;
};
}
