// UIBehaviour's activity tests, the event records and their text forms, and
// their script registration.
#include "UI/EventSystems/EventData.h"

#include "Platform/ScriptRuntime/StringFormat.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::EventSystems
{
namespace
{
// Answers whether a UI component is active or destroyed, and keeps the state of pointer events and
// raycast hits as they pass between the input modules, the event system and handlers. The records
// do little themselves: selection and module queries are forwarded to the event system a record
// was made with, and cameras are asked of the raycaster behind a hit. The text forms share a few
// small formatting helpers. The registrations at the end expose the same members to scripts by
// name.
vx::String EventDataText(const vx::Variant& value) { return vx::FormatValue(value); }

vx::String EventDataVectorText(Vector2 v)
{
    // One decimal for each component: (1, 2.5) becomes "(1.0, 2.5)".
    return vx::FormatComposite(vx::String("({0:F1}, {1:F1})"), {vx::Variant(v.x), vx::Variant(v.y)});
}

vx::String EventDataVectorText(Vector3 v)
{
    return vx::FormatComposite(vx::String("({0:F1}, {1:F1}, {2:F1})"),
                               {vx::Variant(v.x), vx::Variant(v.y), vx::Variant(v.z)});
}

vx::String EventDataObjectText(const vx::Ref<GameObject>& go)
{
    // Widened to the script base type first, since that is the reference the variant is built
    // from.
    return EventDataText(vx::Variant(vx::Ref<vx::ScriptObject>(go)));
}
}

bool UIBehaviour::IsActive()
{
    // The component's own state is tested first, so a disabled one never asks for its game object.
    if (!get_enabled() || !get_isActiveAndEnabled())
        return false;
    vx::Ref<GameObject> go = get_gameObject();
    return go && go->get_activeInHierarchy();
}

bool UIBehaviour::IsDestroyed()
{
    // A fresh reference to this component tests false once its engine object is gone, although the
    // script object is still there to be asked.
    return !vx::Ref<UIBehaviour>(this);
}

bool RaycastResult::get_isValid() const
{
    // Both references are tested as engine objects, so a stored hit turns invalid by itself when
    // its object or its raycaster is destroyed.
    return module && m_GameObject;
}

void RaycastResult::Clear()
{
    // Dropping the two references is what makes get_isValid false; the remaining fields are reset
    // so that a reused record carries nothing over from the old hit.
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    // A cleared record has an upward normal rather than a zero one.
    worldNormal = Vector3(0.0f, 1.0f, 0.0f);
    worldPosition = Vector3(0.0f, 0.0f, 0.0f);
}

vx::String RaycastResult::ToString() const
{
    // Reached through -> so that an absent object or raycaster raises the
    // null-reference exception, as the text cannot be made without them.
    vx::String name = m_GameObject->get_name();
    vx::Ref<Component> camera = module->get_camera();
    // The name and the camera were fetched first, so a missing object or raycaster raises before
    // any text is built.
    vx::String text = vx::String("Name: ") + name;
    text += vx::String("\nmodule: ") + EventDataText(vx::Variant(vx::Ref<vx::ScriptObject>(camera)));
    text += vx::String("\ndistance: ") + EventDataText(distance);
    text += vx::String("\nindex: ") + EventDataText(index);
    text += vx::String("\ndepth: ") + EventDataText(depth);
    text += vx::String("\nworldNormal: ") + EventDataVectorText(worldNormal);
    text += vx::String("\nworldPosition: ") + EventDataVectorText(worldPosition);
    text += vx::String("\nmodule.sortOrderPriority: ") + EventDataText(module->get_sortOrderPriority());
    text += vx::String("\nmodule.renderOrderPriority: ") + EventDataText(module->get_renderOrderPriority());
    text += vx::String("\nsortingLayer: ") + EventDataText(sortingLayer);
    text += vx::String("\nsortingOrder: ") + EventDataText(sortingOrder);
    return text;
}

vx::Ref<BaseInputModule> BaseEventData::get_currentInputModule()
{
    return m_EventSystem->get_currentInputModule();
}

vx::Ref<GameObject> BaseEventData::get_selectedObject()
{
    return m_EventSystem->get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(vx::Ref<GameObject> value)
{
    // Called from inside a select or deselect handler, this meets the event system's selection
    // guard: the request is logged as an error and the selection stays as it was.
    m_EventSystem->SetSelectedGameObject(std::move(value), vx::Ref<BaseEventData>(this));
}

// Starts a record with no press, no movement and pointer id -1. These values repeat the member
// initialisers in the header, so a default-constructed record starts out the same; change both
// together.
PointerEventData::PointerEventData(vx::Ref<EventSystem> eventSystem) : BaseEventData(std::move(eventSystem))
{
    eligibleForClick = false;
    pointerId = -1;
    position = Vector2();
    delta = Vector2();
    pressPosition = Vector2();
    clickTime = 0.0f;
    clickCount = 0;
    scrollDelta = Vector2();
    useDragThreshold = true;
    dragging = false;
    button = InputButton::Left;
}

void PointerEventData::set_pointerPress(vx::Ref<GameObject> value)
{
    // Setting the same object again must not touch lastPress, or the previous press would be
    // overwritten by the current one.
    if (m_PointerPress == value)
        return;
    // Saved before the new value replaces it. Null counts as a change: after A, null, B, lastPress
    // is first A and then null, so whoever needs the earlier press has to read it before the next
    // one is set.
    lastPress = m_PointerPress;
    m_PointerPress = std::move(value);
}

vx::Ref<Component> PointerEventData::get_enterEventCamera() const
{
    // Follows the hit now under the pointer, so the answer can change as the pointer moves, while
    // the press camera stays with the hit stored at press time.
    return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->get_eventCamera() : nullptr;
}

vx::Ref<Component> PointerEventData::get_pressEventCamera() const
{
    return pointerPressRaycast.module ? pointerPressRaycast.module->get_eventCamera() : nullptr;
}

vx::String PointerEventData::ToString() const
{
    // Unlike the raycast text, this follows none of the object references itself; they are handed
    // to the formatter as they are. Each entry ends in a line break, the last included.
    vx::String text = vx::String("<b>Position</b>: ") + EventDataVectorText(position) + vx::String("\n");
    text += vx::String("<b>delta</b>: ") + EventDataVectorText(delta) + vx::String("\n");
    text += vx::String("<b>eligibleForClick</b>: ") + EventDataText(eligibleForClick) + vx::String("\n");
    text += vx::String("<b>pointerEnter</b>: ") + EventDataObjectText(pointerEnter) + vx::String("\n");
    text += vx::String("<b>pointerPress</b>: ") + EventDataObjectText(m_PointerPress) + vx::String("\n");
    text += vx::String("<b>lastPointerPress</b>: ") + EventDataObjectText(lastPress) + vx::String("\n");
    text += vx::String("<b>pointerDrag</b>: ") + EventDataObjectText(pointerDrag) + vx::String("\n");
    text += vx::String("<b>Use Drag Threshold</b>: ") + EventDataText(useDragThreshold) + vx::String("\n");
    return text;
}

VX_REGISTER_ENUM(MoveDirection, "VexelEngine.EventSystems", kUIAssembly)
VX_REGISTER_ENUM(InputButton, "VexelEngine.EventSystems", kUIAssembly)
VX_REGISTER_ENUM(FramePressState, "VexelEngine.EventSystems", kUIAssembly)

VX_REGISTER_CLASS(RaycastResult, "VexelEngine.EventSystems", kUIAssembly)
{
    // Registered as private; scripts reach it through the accessor pair registered below.
    VX_FIELD(m_GameObject, vx::kFieldPrivate);
    VX_FIELD(module);
    VX_FIELD(distance);
    VX_FIELD(index);
    VX_FIELD(depth);
    VX_FIELD(sortingLayer);
    VX_FIELD(sortingOrder);
    VX_FIELD(worldPosition);
    VX_FIELD(worldNormal);
    VX_METHOD(get_gameObject);
    VX_METHOD(set_gameObject);
    VX_METHOD(get_isValid);
    VX_METHOD(Clear);
    VX_METHOD(ToString);
}

VX_REGISTER_CLASS(UIBehaviour, "VexelEngine.EventSystems", kUIAssembly)
{
    // Marks the class as a base to derive from, not one to create directly.
    VX_CLASS_FLAGS(vx::kClassAbstract);
    // The hooks are registered here even though their bodies are empty, so that they are known by
    // name on the base class and derived classes can override them.
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(Start);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDestroy);
    VX_METHOD(IsActive);
    VX_METHOD(OnRectTransformDimensionsChange);
    VX_METHOD(OnBeforeTransformParentChanged);
    VX_METHOD(OnTransformParentChanged);
    VX_METHOD(OnDidApplyAnimationProperties);
    VX_METHOD(OnCanvasGroupChanged);
    VX_METHOD(OnCanvasHierarchyChanged);
    VX_METHOD(IsDestroyed);
}

VX_REGISTER_CLASS(BaseEventData, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_FIELD(m_EventSystem, vx::kFieldPrivate);
    // Private to scripts, which change it through Use and Reset and read it through get_used.
    VX_FIELD(m_Used, vx::kFieldPrivate);
    VX_METHOD(Reset);
    VX_METHOD(Use);
    VX_METHOD(get_used);
    VX_METHOD(get_currentInputModule);
    VX_METHOD(get_selectedObject);
    VX_METHOD(set_selectedObject);
}

VX_REGISTER_CLASS(AxisEventData, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_FIELD(moveVector);
    VX_FIELD(moveDir);
}

VX_REGISTER_CLASS(PointerEventData, "VexelEngine.EventSystems", kUIAssembly)
{
    // Public in C++ but private to scripts, whose writes therefore go through set_pointerPress and
    // keep lastPress in step. C++ code that assigns the field directly skips that.
    VX_FIELD(m_PointerPress, vx::kFieldPrivate);
    VX_FIELD(pointerEnter);
    VX_FIELD(lastPress);
    VX_FIELD(rawPointerPress);
    VX_FIELD(pointerDrag);
    VX_FIELD(pointerCurrentRaycast);
    VX_FIELD(pointerPressRaycast);
    VX_FIELD(eligibleForClick);
    VX_FIELD(pointerId);
    VX_FIELD(position);
    VX_FIELD(delta);
    VX_FIELD(pressPosition);
    VX_FIELD(worldPosition);
    VX_FIELD(worldNormal);
    VX_FIELD(clickTime);
    VX_FIELD(clickCount);
    VX_FIELD(scrollDelta);
    VX_FIELD(useDragThreshold);
    VX_FIELD(dragging);
    VX_FIELD(button);
    VX_METHOD(get_pointerPress);
    VX_METHOD(set_pointerPress);
    VX_METHOD(IsPointerMoving);
    VX_METHOD(IsScrolling);
    VX_METHOD(get_enterEventCamera);
    VX_METHOD(get_pressEventCamera);
    VX_METHOD(ToString);
}
}
