// The UI library's base component (UIBehaviour) and the records that travel
// through the event system: the base, axis and pointer event data and the
// raycast hit record. Records are plain script objects; every engine object
// they refer to counts as null once destroyed. Main thread only.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine::EventSystems
{
class EventSystem;
class BaseInputModule;
class BaseRaycaster;

// The assembly of the UI library's script classes.
inline constexpr const char* kUIAssembly = "VexelEngine.UI.dll";

// Values are stored by scene data and compared by the input modules.
enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
VX_SCRIPT_ENUM(MoveDirection)

// PointerEventData.InputButton and PointerEventData.FramePressState.
enum class InputButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
VX_SCRIPT_ENUM(InputButton)
enum class FramePressState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};
VX_SCRIPT_ENUM(FramePressState)

class UIBehaviour : public MonoBehaviour
{
    VX_SCRIPT_CLASS(UIBehaviour, MonoBehaviour)

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, active and enabled, and on a game object active in the
    // hierarchy, tested in that order.
    virtual bool IsActive();
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // The component's engine object is gone.
    bool IsDestroyed();
};

// A hit under a pointer, copied by value into result lists and pointer
// records.
struct RaycastResult
{
    VX_SCRIPT_STRUCT(RaycastResult)

    vx::Ref<GameObject> m_GameObject;
    vx::Ref<BaseRaycaster> module;
    float distance = 0.0f;
    // The producing raycaster's result count before this hit was added.
    float index = 0.0f;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;

    vx::Ref<GameObject> get_gameObject() const { return m_GameObject; }
    void set_gameObject(vx::Ref<GameObject> value) { m_GameObject = std::move(value); }
    bool get_isValid() const;
    void Clear();
    // Needs the hit object and the raycaster: either absent raises the
    // null-reference exception.
    vx::String ToString() const;
};

class BaseEventData : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(BaseEventData, vx::ScriptObject)

    BaseEventData() = default;
    explicit BaseEventData(vx::Ref<EventSystem> eventSystem) : m_EventSystem(std::move(eventSystem)) {}

    void Reset() { m_Used = false; }
    void Use() { m_Used = true; }
    bool get_used() const { return m_Used; }
    // Both need the record's event system (null-reference exception without).
    vx::Ref<BaseInputModule> get_currentInputModule();
    vx::Ref<GameObject> get_selectedObject();
    // Selects through the event system with this record, so the deselect
    // and select events carry it.
    void set_selectedObject(vx::Ref<GameObject> value);

private:
    friend struct VxClassMembers_BaseEventData;
    vx::Ref<EventSystem> m_EventSystem;
    bool m_Used = false;
};

class AxisEventData : public BaseEventData
{
    VX_SCRIPT_CLASS(AxisEventData, BaseEventData)

    AxisEventData() = default;
    explicit AxisEventData(vx::Ref<EventSystem> eventSystem) : BaseEventData(std::move(eventSystem)) {}

    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData
{
    VX_SCRIPT_CLASS(PointerEventData, BaseEventData)

    using InputButton = EventSystems::InputButton;
    using FramePressState = EventSystems::FramePressState;

    PointerEventData() = default;
    explicit PointerEventData(vx::Ref<EventSystem> eventSystem);

    vx::Ref<GameObject> get_pointerPress() const { return m_PointerPress; }
    // A different object moves the old one into lastPress.
    void set_pointerPress(vx::Ref<GameObject> value);

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
    // The camera of the raycaster behind the hover or press hit; null when
    // that raycaster is absent or destroyed.
    vx::Ref<Component> get_enterEventCamera() const;
    vx::Ref<Component> get_pressEventCamera() const;
    vx::String ToString() const;

    vx::Ref<GameObject> m_PointerPress;
    vx::Ref<GameObject> pointerEnter;
    vx::Ref<GameObject> lastPress;
    vx::Ref<GameObject> rawPointerPress;
    vx::Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector3 worldPosition;
    Vector3 worldNormal;
    float clickTime = 0.0f;
    int32_t clickCount = 0;
    Vector2 scrollDelta;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;
};
}

// The records hold references to the event system, its input modules and
// raycasters, each of which includes this file for the records: their
// inline code needs all of them complete by the end of the unit, so any
// unit that reads the records reads those classes too (after the records,
// which they build on).
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
