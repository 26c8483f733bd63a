// The input modules: the base operations, the pointer sequence, the
// standalone (mouse and navigation keys) and touch modules, and the
// engine's input behind EventInput.
#include "UI/EventSystems/InputModules.h"

#include <cmath>

#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/ExecuteEvents.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::EventSystems
{
namespace
{
// Turns polled mouse, touch and navigation input into the UI events that ExecuteEvents delivers to
// game objects. On each pass a concrete module reads the current EventInput, fills a pointer
// record with position, movement and raycast hit, then runs the press, hover and drag steps on it.
// The records stay in a list keyed by pointer id between frames, so press, click series, drag and
// hover state carry over from one frame to the next. Handlers run in the middle of these steps and
// may switch modules, which is why the steps ask StillProcessing before going on. The closing
// blocks register the types with the script runtime.
class EngineEventInput final : public EventInput
{
public:
    Vector2 mousePosition() override
    {
        // The engine reports a three-component position; UI input is two-dimensional, so z is
        // dropped.
        const Vector3 p = Input::mousePosition();
        return Vector2(p.x, p.y);
    }
    Vector2 mouseScrollDelta() override
    {
        const Vector3 d = Input::mouseScrollDelta();
        return Vector2(d.x, d.y);
    }
    bool GetMouseButton(int32_t button) override { return Input::GetMouseButton(button); }
    bool GetMouseButtonDown(int32_t button) override { return Input::GetMouseButtonDown(button); }
    bool GetMouseButtonUp(int32_t button) override { return Input::GetMouseButtonUp(button); }
    float GetAxisRaw(const vx::String& axisName) override { return Input::GetAxisRaw(axisName); }
    bool GetButtonDown(const vx::String& buttonName) override { return Input::GetButtonDown(buttonName); }
    bool mousePresent() override { return Input::mousePresent(); }
    bool touchSupported() override { return Input::touchSupported(); }
    int32_t touchCount() override { return Input::touchCount(); }
    Touch GetTouch(int32_t index) override { return Input::GetTouch(index); }
    float unscaledTime() override { return Time::unscaledTime(); }
};

// Null stands for the engine's own input. The pointer is not owned: nothing here deletes it, so
// whoever installs an object must keep it alive until it is replaced or cleared.
EventInput* gInstalledEventInput = nullptr;

// The click series window, in seconds of unscaled time.
constexpr float kClickSeriesSeconds = 0.3f;
}

// The modules call this each time they need input instead of storing the reference, so a newly
// installed source takes effect from the next method that asks. The engine source is built on the
// first call.
EventInput& GetEventInput()
{
    static EngineEventInput engineInput;
    return gInstalledEventInput != nullptr ? *gInstalledEventInput : engineInput;
}

// Passing null goes back to the engine's input.
void SetEventInput(EventInput* input) { gInstalledEventInput = input; }

// ---- BaseInputModule --------------------------------------------------------

vx::String BaseInputModule::ToString() { return vx::String(GetScriptClass().FullName().c_str()); }

// One event object is created on first use and handed out again on each later call, so the next
// call overwrites what an earlier caller still holds. Read the results before asking again.
vx::Ref<AxisEventData> BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (!m_AxisEventData)
        m_AxisEventData = vx::New<AxisEventData>(m_EventSystem);
    // The object still carries the state of the previous event, so it is reset before the new move
    // is written.
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = Vector2(x, y);
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

// Shares one object in the same way. The update, submit, cancel and deselect events all travel in
// it, so a result such as get_used has to be read before the next call resets it.
vx::Ref<BaseEventData> BaseInputModule::GetBaseEventData()
{
    if (!m_BaseEventData)
        m_BaseEventData = vx::New<BaseEventData>(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

// The base module tracks no pointers, so the answer is false whatever the id; PointerInputModule
// overrides this with a lookup in its records.
bool BaseInputModule::IsPointerOverGameObject(int32_t) { return false; }

// The common precondition: the derived modules call this first and look at input just when it
// holds. A disabled module, or one on an inactive object, is refused.
bool BaseInputModule::ShouldActivateModule()
{
    if (!get_enabled())
        return false;
    vx::Ref<GameObject> go = get_gameObject();
    return go && go->get_activeInHierarchy();
}

// The order of the candidates decides: the first one with a game object wins, and entries without
// one are skipped. A default result means nothing was hit. The return is a copy, so the caller may
// clear the list afterwards.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates)
{
    for (const RaycastResult& candidate : candidates)
        if (candidate.m_GameObject)
            return candidate;
    return RaycastResult();
}

// Compares squared lengths, which avoids a square root. With a dead zone of 0.6, (0.5, 0.3) gives
// 0.34 against 0.36 and yields None, while (0.7, 0.2) gives 0.53 and yields Right. Equal
// magnitudes count as vertical, so (0.7, 0.7) is Up. A dead zone above zero is what makes a zero
// vector come out as None.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

// Finds the nearest shared ancestor, counting the objects themselves: if g2 is a parent of g1, the
// result is g2. Null comes back when either side is null or the two sit in separate hierarchies.
vx::Ref<GameObject> BaseInputModule::FindCommonRoot(const vx::Ref<GameObject>& g1, const vx::Ref<GameObject>& g2)
{
    if (!g1 || !g2)
        return nullptr;
    // The outer walk climbs from g1, so the first match is the lowest common one. Each step
    // rescans the whole chain of g2, which makes the cost the product of the two depths.
    for (vx::Ref<Transform> t1 = g1->get_transform(); t1; t1 = t1->get_parent())
        for (vx::Ref<Transform> t2 = g2->get_transform(); t2; t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

// Moves the hover from the old target to the new one, sending exit events up the old chain and
// then enter events up the new one, both stopping below the common root. With A holding B and D,
// and B holding C, going from C to D sends exit to C and B and enter to D; A hears nothing because
// the pointer never left it. A null target exits the whole old chain.
void BaseInputModule::HandlePointerExitAndEnter(const vx::Ref<PointerEventData>& currentPointerData,
                                                 const vx::Ref<GameObject>& newEnterTarget)
{
    // An unchanged target sends nothing, so this can be called every frame.
    if (currentPointerData->pointerEnter == newEnterTarget)
        return;
    const vx::Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
    const vx::Ref<Transform> rootTransform = commonRoot ? commonRoot->get_transform() : nullptr;
    // Each walk reads the parent before sending: a handler may destroy the
    // object it is given, and a destroyed transform ends the walk.
    if (vx::Ref<GameObject> oldEnter = currentPointerData->pointerEnter)
    {
        for (vx::Ref<Transform> t = oldEnter->get_transform(); t;)
        {
            // Without a common root this test does not stop the walk, and exit goes all the way up
            // to the topmost parent.
            if (rootTransform && rootTransform == t)
                break;
            vx::Ref<Transform> parent = t->get_parent();
            ExecuteEvents::Execute(t->get_gameObject(), currentPointerData, ExecuteEvents::pointerExitHandler());
            t = parent;
        }
    }
    if (newEnterTarget)
    {
        for (vx::Ref<Transform> t = newEnterTarget->get_transform(); t;)
        {
            vx::Ref<GameObject> go = t->get_gameObject();
            if (go == commonRoot)
                break;
            vx::Ref<Transform> parent = t->get_parent();
            ExecuteEvents::Execute(go, currentPointerData, ExecuteEvents::pointerEnterHandler());
            t = parent;
        }
    }
    // Stored last, so handlers called during both walks still see the previous target in
    // pointerEnter.
    currentPointerData->pointerEnter = newEnterTarget;
}

void BaseInputModule::OnEnable()
{
    UIBehaviour::OnEnable();
    // Looked up again on each enable, since both the module list update here and the one in
    // OnDisable go through this reference.
    m_EventSystem = GetComponent<EventSystem>();
    // Without an event system beside it the module has nobody to report to.
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
}

// Undoes OnEnable in reverse order: the event system is told first, then the base class runs. The
// reference is kept, and is null if OnEnable found no event system.
void BaseInputModule::OnDisable()
{
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
    UIBehaviour::OnDisable();
}

// ---- MouseState ---------------------------------------------------------------

vx::Ref<ButtonState> MouseState::GetButtonState(InputButton button)
{
    // Holds at most one entry per button, because a miss below adds the entry that later calls
    // find. The caller therefore gets a state object for whichever button it asks.
    for (int i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_Button == button)
            return (*m_TrackedButtons)[i];
    vx::Ref<ButtonState> state = vx::New<ButtonState>();
    state->m_Button = button;
    m_TrackedButtons->Add(state);
    return state;
}

// Writes into the existing event data object instead of replacing it, so code that already holds
// that object sees the new values. The pointer record is stored by reference and remains the one
// in the module's list.
void MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                const vx::Ref<PointerEventData>& data)
{
    vx::Ref<ButtonState> state = GetButtonState(button);
    state->m_EventData->buttonState = stateForMouseButton;
    state->m_EventData->buttonData = data;
}

// Reflects the last SetButtonState calls, so GetMousePointerEventData has to run first in the
// frame for the answer to be current.
bool MouseState::AnyPressesThisFrame()
{
    for (int i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_EventData->PressedThisFrame())
            return true;
    return false;
}

bool MouseState::AnyReleasesThisFrame()
{
    for (int i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

// ---- PointerInputModule -------------------------------------------------------

bool PointerInputModule::GetPointerData(int32_t id, vx::Ref<PointerEventData>& data, bool create)
{
    // The return value tells whether a record was created, not whether one was found. An existing
    // record and a failed lookup both give false, so callers that pass create as false must test
    // data.
    for (int i = 0; i < m_PointerData->Count(); ++i)
    {
        if ((*m_PointerData)[i]->pointerId == id)
        {
            data = (*m_PointerData)[i];
            return false;
        }
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    // The new record has no position yet; callers use the true result to set it before they work
    // out a delta.
    data = vx::New<PointerEventData>(get_eventSystem());
    data->pointerId = id;
    m_PointerData->Add(data);
    return true;
}

// Matches by pointer id, not by object identity. The other records keep their order.
void PointerInputModule::RemovePointerData(const vx::Ref<PointerEventData>& data)
{
    // Rebuilt without the entry: the list has no removal.
    std::vector<vx::Ref<PointerEventData>> kept;
    for (int i = 0; i < m_PointerData->Count(); ++i)
        if ((*m_PointerData)[i]->pointerId != data->pointerId)
            kept.push_back((*m_PointerData)[i]);
    m_PointerData->Clear();
    for (vx::Ref<PointerEventData>& entry : kept)
        m_PointerData->Add(std::move(entry));
}

// Gives null for an id that has no record; it does not create one.
vx::Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    vx::Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

// True when the pointer has a record and its last hover step left it over an object. An unknown id
// gives false.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    vx::Ref<PointerEventData> last = GetLastPointerEventData(pointerId);
    return last && last->pointerEnter;
}

// Copies where the pointer is and what it hovers, but leaves press, click and drag state alone.
// That lets the right and middle buttons follow the left record's position while each keeps its
// own press going.
void PointerInputModule::CopyFromTo(const vx::Ref<PointerEventData>& from, const vx::Ref<PointerEventData>& to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

// A button can go down and up between two frames. That case is tested first; otherwise the down
// test would report Pressed and the release would be lost.
FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    EventInput& input = GetEventInput();
    const bool down = input.GetMouseButtonDown(buttonId);
    const bool up = input.GetMouseButtonUp(buttonId);
    if (down && up)
        return FramePressState::PressedAndReleased;
    if (down)
        return FramePressState::Pressed;
    if (up)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

// The hit is copied into the record before the shared cache is cleared, so the cache keeps no
// object references between raycasts.
void PointerInputModule::RaycastPointer(const vx::Ref<PointerEventData>& pointerEvent)
{
    get_eventSystem()->RaycastAll(pointerEvent, m_RaycastResultCache);
    pointerEvent->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
}

// Builds all three button records from one sample. The left record is the main one: it takes the
// position, delta, scroll and raycast, and the other two copy them, so the scene is raycast once
// per call.
vx::Ref<MouseState> PointerInputModule::GetMousePointerEventData()
{
    EventInput& input = GetEventInput();
    vx::Ref<PointerEventData> left;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    // Without this a new record would measure its first delta from its initial position; with it
    // the first delta is zero.
    if (created)
        left->position = input.mousePosition();
    const Vector2 position = input.mousePosition();
    // Must come before position is overwritten. A record at (100, 50) and a mouse at (103, 54)
    // give a delta of (3, 4).
    left->delta = position - left->position;
    left->position = position;
    left->scrollDelta = input.mouseScrollDelta();
    left->button = InputButton::Left;
    RaycastPointer(left);

    vx::Ref<PointerEventData> right;
    GetPointerData(kMouseRightId, right, true);
    // Has to follow RaycastPointer, since the hit object is among the copied values.
    CopyFromTo(left, right);
    right->button = InputButton::Right;
    vx::Ref<PointerEventData> middle;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->button = InputButton::Middle;

    // Mouse button 0 is left, 1 is right and 2 is middle.
    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

// Updates the record for the touch's finger id and reports its transitions through pressed and
// released. A finger that is first seen in a later phase still counts as pressed, because its
// record is new, so it gets a full press sequence. Canceled and Ended both count as released.
vx::Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(const Touch& input, bool& pressed,
                                                                       bool& released)
{
    vx::Ref<PointerEventData> pointer;
    const bool created = GetPointerData(input.fingerId(), pointer, true);
    pointer->Reset();
    pressed = created || input.phase() == TouchPhase::Began;
    released = input.phase() == TouchPhase::Canceled || input.phase() == TouchPhase::Ended;
    if (created)
        pointer->position = input.position();
    // A press starts with no movement, even when the record already holds a position from an
    // earlier touch.
    pointer->delta = pressed ? Vector2() : input.position() - pointer->position;
    pointer->position = input.position();
    pointer->button = InputButton::Left;
    RaycastPointer(pointer);
    return pointer;
}

// Squares both sides to avoid a root, and reaching the threshold is enough: with a threshold of
// 10, a move of (6, 8) gives 100 against 100 and starts the drag. Without the threshold any
// movement counts, since ProcessDrag has already checked that the pointer moves.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    return (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

// Uses the hit stored by the latest raycast. When nothing was hit the target is null and the old
// hover is exited.
void PointerInputModule::ProcessMove(const vx::Ref<PointerEventData>& pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->pointerCurrentRaycast.m_GameObject);
}

// Starts a drag once the pointer has moved far enough from the press position, then sends a drag
// event for each frame in which it moves. The frame that begins the drag also sends its first drag
// event.
void PointerInputModule::ProcessDrag(const vx::Ref<PointerEventData>& pointerEvent)
{
    const bool moving = pointerEvent->IsPointerMoving();
    if (moving && pointerEvent->pointerDrag && !pointerEvent->dragging &&
        ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position,
                        float(get_eventSystem()->get_pixelDragThreshold()), pointerEvent->useDragThreshold))
    {
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::beginDragHandler());
        // Set after the begin event, so the begin handler still sees dragging as false.
        pointerEvent->dragging = true;
    }
    // pointerDrag is tested again because the begin handler may have cleared it.
    if (pointerEvent->dragging && moving && pointerEvent->pointerDrag)
    {
        // When the dragged object is not the pressed one, for example a button inside a scrolling
        // list, the press is given up: the pressed object gets its pointer up and no click can
        // follow. If both are the same object, the press stays and may still end in a click.
        if (!(pointerEvent->get_pointerPress() == pointerEvent->pointerDrag))
        {
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler());
            pointerEvent->eligibleForClick = false;
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->rawPointerPress = nullptr;
        }
        ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::dragHandler());
    }
}

// Leaves the module without hover, pointer records or selection. The exits go out before the
// records are dropped because they need each record's pointerEnter.
void PointerInputModule::ClearSelection()
{
    vx::Ref<BaseEventData> baseEventData = GetBaseEventData();
    // A copy: exit handlers may add or drop pointers while this walks.
    std::vector<vx::Ref<PointerEventData>> pointers;
    for (int i = 0; i < m_PointerData->Count(); ++i)
        pointers.push_back((*m_PointerData)[i]);
    for (const vx::Ref<PointerEventData>& pointer : pointers)
        HandlePointerExitAndEnter(pointer, nullptr);
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

// Compares the select handler for the pressed object with the current selection, so pressing
// something that resolves to the selected object keeps it. Otherwise the selection is just
// cleared; choosing a new one is left to the handlers.
void PointerInputModule::DeselectIfSelectionChanged(const vx::Ref<GameObject>& currentOverGo,
                                                    const vx::Ref<BaseEventData>& pointerEvent)
{
    vx::Ref<GameObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!(selectHandler == get_eventSystem()->get_currentSelectedGameObject()))
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

// Tells whether this module is still the current one of a live event system. Event handlers can
// change that while a step runs, so it is asked again after events have been sent.
bool PointerInputModule::StillProcessing()
{
    vx::Ref<EventSystem> system = get_eventSystem();
    return system && system->get_currentInputModule().Get() == this;
}

// Runs the press part and then the release part, so a button that went down and up within one
// frame gets the complete sequence in a single call. The touch flag selects how hover is treated,
// as a finger has no hover before it lands or after it lifts.
void PointerInputModule::ProcessPress(const vx::Ref<PointerEventData>& pointerEvent, bool pressed, bool released,
                                      bool touch)
{
    // Taken once, so the whole sequence works on the same object even if a handler changes the
    // record.
    const vx::Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    if (pressed)
    {
        pointerEvent->eligibleForClick = true;
        pointerEvent->delta = Vector2();
        pointerEvent->dragging = false;
        // Set before the potential-drag event below, so a handler that turns the threshold off
        // there keeps its choice until ProcessDrag reads it.
        pointerEvent->useDragThreshold = true;
        pointerEvent->pressPosition = pointerEvent->position;
        pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        // A mouse has normally entered the object before it presses. A touch has not, so the enter
        // events are sent here to keep enter ahead of down.
        if (touch && !(pointerEvent->pointerEnter == currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->pointerEnter = currentOverGo;
        }
        vx::Ref<GameObject> newPressed =
            ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::pointerDownHandler());
        // An object that handles clicks but not pointer down would otherwise not be remembered as
        // pressed and could not get its click.
        if (!newPressed)
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        const float now = GetEventInput().unscaledTime();
        // Counts presses on the same object that follow each other closely. Each press restarts
        // the window: presses at 1.0, 1.2 and 1.4 seconds count 1, 2, 3, but with the third at 1.6
        // the gap is 0.4 and the count falls back to 1. The test must run before clickTime and the
        // pressed object are updated below.
        if (newPressed == pointerEvent->lastPress)
        {
            if (now - pointerEvent->clickTime < kClickSeriesSeconds)
                ++pointerEvent->clickCount;
            else
                pointerEvent->clickCount = 1;
        }
        else
        {
            pointerEvent->clickCount = 1;
        }
        pointerEvent->set_pointerPress(newPressed);
        pointerEvent->rawPointerPress = currentOverGo;
        pointerEvent->clickTime = now;
        // The drag target is fixed at press time, so the drag keeps going to this object after the
        // pointer has left it.
        pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (pointerEvent->pointerDrag)
            ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::initializePotentialDrag());
    }
    if (released)
    {
        // Pointer up goes to the object that took the press, wherever the pointer is now.
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler());
        const vx::Ref<GameObject> upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // A click needs the press and the release to resolve to the same object: pressing A and
        // releasing over B clicks neither. The eligibleForClick test also covers a press that
        // ProcessDrag gave up, where a null pointerPress would equal a null handler over empty
        // space. If no click results and there is a drag target, the object under the pointer is
        // offered the drop.
        if (pointerEvent->get_pointerPress() == upHandler && pointerEvent->eligibleForClick)
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::pointerClickHandler());
        else if (pointerEvent->pointerDrag)
            ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::dropHandler());
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
        // Comes after the drop, so the drop handler still finds dragging and pointerDrag set. The
        // end event is sent just for a drag that really began.
        if (pointerEvent->pointerDrag && pointerEvent->dragging)
            ExecuteEvents::Execute(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::endDragHandler());
        pointerEvent->dragging = false;
        pointerEvent->pointerDrag = nullptr;
        // The press and drag fields are already reset here, so stopping leaves no half-finished
        // press behind; the hover work below belongs to the active module alone.
        if (!StillProcessing())
            return;
        if (touch)
        {
            // A lifted finger no longer points at anything, so its hover ends with the touch.
            ExecuteEvents::ExecuteHierarchy(pointerEvent->pointerEnter, pointerEvent,
                                            ExecuteEvents::pointerExitHandler());
            pointerEvent->pointerEnter = nullptr;
        }
        else if (!(currentOverGo == pointerEvent->pointerEnter))
        {
            // Rebuilds the hover in two full walks. Going through null means there is no common
            // root, so shared parents get an exit and a new enter too, unlike in a direct move.
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

vx::String PointerInputModule::ToString()
{
    vx::String text = vx::String("<b>Pointer Input Module of type: </b>") +
                      vx::String(GetScriptClass().FullName().c_str()) + vx::String("\n");
    for (int i = 0; i < m_PointerData->Count(); ++i)
    {
        const vx::Ref<PointerEventData>& pointer = (*m_PointerData)[i];
        // A null entry is left out of the text.
        if (!pointer)
            continue;
        text += vx::String("<B>Pointer:</b> ") + vx::FormatValue(vx::Variant(pointer->pointerId)) + vx::String("\n");
        text += pointer->ToString() + vx::String("\n");
    }
    return text;
}

// ---- StandaloneInputModule ----------------------------------------------------

void StandaloneInputModule::UpdateModule()
{
    // Shifted before the new sample is taken, so the difference between the two fields is the
    // movement since the previous update. ShouldActivateModule depends on that.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = GetEventInput().mousePosition();
}

// Without a mouse the module is supported just when the override field is set.
bool StandaloneInputModule::IsModuleSupported()
{
    return m_AllowActivationOnMobileDevice || GetEventInput().mousePresent();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    EventInput& input = GetEventInput();
    // Any one signal is enough: submit, cancel, a non-zero axis, mouse movement or a left press.
    // The combined form evaluates all of them, and their order has no effect.
    bool shouldActivate = input.GetButtonDown(m_SubmitButton);
    shouldActivate |= input.GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(input.GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(input.GetAxisRaw(m_VerticalAxis), 0.0f);
    shouldActivate |= (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f;
    shouldActivate |= input.GetMouseButtonDown(0);
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    PointerInputModule::ActivateModule();
    // Both positions start equal, so movement made while the module was inactive is not taken for
    // new movement.
    m_MousePosition = GetEventInput().mousePosition();
    m_LastMousePosition = m_MousePosition;
    // An existing selection is kept; the configured first object is used when there is none.
    vx::Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
    if (!toSelect)
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    // Sends the outstanding exit events and drops the records, so the next activation starts
    // without old hover or press state.
    ClearSelection();
}

// Keyboard and axis events come before the mouse. A used update event holds back move and submit,
// and a used move event holds back submit, but the mouse step runs either way as long as this
// module is still current.
void StandaloneInputModule::Process()
{
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (StillProcessing() && get_eventSystem()->get_sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent = SendMoveEventToSelectedObject();
        if (!usedEvent && StillProcessing())
            SendSubmitEventToSelectedObject();
    }
    if (StillProcessing())
        ProcessMouseEvent();
}

// Returns whether the selected object used the event. This is how a selected object that consumes
// keys itself can stop them from also moving the selection or submitting.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    vx::Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!selected)
        return false;
    vx::Ref<BaseEventData> data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::updateSelectedHandler());
    return data->get_used();
}

// A fresh press of an axis button passes at once, while a held axis waits until m_NextAction has
// gone by. This gives an immediate first step followed by a steady repeat.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    EventInput& input = GetEventInput();
    bool allow = input.GetButtonDown(m_HorizontalAxis);
    allow |= input.GetButtonDown(m_VerticalAxis);
    allow |= time > m_NextAction;
    return allow;
}

// On the frame an axis button goes down, its value is stretched to full size in its own direction:
// 0.3 becomes 1 and -0.3 becomes -1. The raw 0.3 would fall inside the 0.6 dead zone and give no
// direction. An exact zero stays zero.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    EventInput& input = GetEventInput();
    Vector2 move(input.GetAxisRaw(m_HorizontalAxis), input.GetAxisRaw(m_VerticalAxis));
    if (input.GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (input.GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = GetEventInput().unscaledTime();
    if (!AllowMoveEventProcessing(time))
        return false;
    const Vector2 movement = GetRawMoveVector();
    // The dead zone affects moveDir alone. A held axis at (0.3, 0) still sends a move event, with
    // the vector filled in and the direction None.
    vx::Ref<AxisEventData> axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (!Mathf::Approximately(axisEventData->moveVector.x, 0.0f) ||
        !Mathf::Approximately(axisEventData->moveVector.y, 0.0f))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData,
                               ExecuteEvents::moveHandler());
    // At 10 actions per second, a pass at 2.0 seconds holds a held axis back until after 2.1. The
    // rate must be above zero for the repeat to work. The time is also pushed on when the vector
    // was zero and nothing was sent.
    m_NextAction = time + 1.0f / m_InputActionsPerSecond;
    return axisEventData->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (!get_eventSystem()->get_currentSelectedGameObject())
        return false;
    EventInput& input = GetEventInput();
    vx::Ref<BaseEventData> data = GetBaseEventData();
    // Submit and cancel are tested independently, so both go out if both were pressed in this
    // frame. The selection is read again for the second because the submit handler may have
    // changed it. Both share one data object.
    if (input.GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data, ExecuteEvents::submitHandler());
    if (input.GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data, ExecuteEvents::cancelHandler());
    return data->get_used();
}

// Lets a frame with no button change, movement or scrolling end early, before events are sent.
bool StandaloneInputModule::UseMouse(bool pressed, bool released, const vx::Ref<PointerEventData>& pointerData)
{
    return pressed || released || pointerData->IsPointerMoving() || pointerData->IsScrolling();
}

// Handles the buttons in the order left, right, middle, each with press before drag, and finishes
// with scrolling.
void StandaloneInputModule::ProcessMouseEvent()
{
    vx::Ref<MouseState> mouseData = GetMousePointerEventData();
    // Taken over all three buttons, so a right or middle press also gets past the idle check,
    // which otherwise looks at the left record alone.
    const bool pressed = mouseData->AnyPressesThisFrame();
    const bool released = mouseData->AnyReleasesThisFrame();
    vx::Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(InputButton::Left)->m_EventData;
    if (!UseMouse(pressed, released, leftButtonData->buttonData))
        return;
    // Each step runs only while this module still processes (see
    // StillProcessing).
    const vx::Ref<MouseButtonEventData> buttons[] = {
        leftButtonData, mouseData->GetButtonState(InputButton::Right)->m_EventData,
        mouseData->GetButtonState(InputButton::Middle)->m_EventData};
    for (const vx::Ref<MouseButtonEventData>& button : buttons)
    {
        if (StillProcessing())
            ProcessMousePress(button);
        // Hover follows the left pointer alone.
        if (button.Get() == leftButtonData.Get() && StillProcessing())
            ProcessMove(button->buttonData);
        if (StillProcessing())
            ProcessDrag(button->buttonData);
    }
    const vx::Ref<PointerEventData>& left = leftButtonData->buttonData;
    // The wheel is read from the left record, and the event starts at the scroll handler found for
    // the object under the pointer. A module switch in the steps above cancels it.
    if (StillProcessing() && !Mathf::Approximately(left->scrollDelta.sqrMagnitude(), 0.0f))
    {
        vx::Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left->pointerCurrentRaycast.m_GameObject);
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left, ExecuteEvents::scrollHandler());
    }
}

// The final false selects the mouse treatment of hover in ProcessPress.
void StandaloneInputModule::ProcessMousePress(const vx::Ref<MouseButtonEventData>& data)
{
    ProcessPress(data->buttonData, data->PressedThisFrame(), data->ReleasedThisFrame(), false);
}

// ---- TouchInputModule ----------------------------------------------------------

void TouchInputModule::UpdateModule()
{
    // Keeps the last two mouse positions for the faked-touch case, where mouse movement can
    // activate the module.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = GetEventInput().mousePosition();
}

bool TouchInputModule::IsModuleSupported()
{
    return m_AllowActivationOnStandalone || GetEventInput().touchSupported();
}

// On hardware without touch the left mouse button plays the part of a single finger.
bool TouchInputModule::UseFakeInput() { return !GetEventInput().touchSupported(); }

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    EventInput& input = GetEventInput();
    if (UseFakeInput())
        return input.GetMouseButtonDown(0) || (m_MousePosition - m_LastMousePosition).sqrMagnitude() > 0.0f;
    for (int32_t i = 0; i < input.touchCount(); ++i)
    {
        const TouchPhase phase = input.GetTouch(i).phase();
        // Ended and Canceled do not count, so a finger that is just lifting cannot activate the
        // module.
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

// Ends the hover of all fingers still down and forgets their records; if such a finger is seen
// again later, it counts as a new press.
void TouchInputModule::DeactivateModule()
{
    PointerInputModule::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::ProcessTouchPress(const vx::Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    ProcessPress(pointerEvent, pressed, released, true);
}

// Reuses the left mouse record but sends it through the touch form of ProcessPress.
void TouchInputModule::FakeTouches()
{
    vx::Ref<MouseState> mouseData = GetMousePointerEventData();
    vx::Ref<MouseButtonEventData> left = mouseData->GetButtonState(InputButton::Left)->m_EventData;
    if (left->PressedThisFrame())
        left->buttonData->delta = Vector2();
    ProcessTouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    // Hover and drag run just while the button is held, as a finger off the screen points at
    // nothing. On a plain release frame this also prevents the object that was just exited from
    // being entered again.
    if (GetEventInput().GetMouseButton(0) && StillProcessing())
    {
        ProcessMove(left->buttonData);
        if (StillProcessing())
            ProcessDrag(left->buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    EventInput& input = GetEventInput();
    // The condition is tested before each finger, so the remaining touches are left alone once a
    // handler has switched modules.
    for (int32_t i = 0; i < input.touchCount() && StillProcessing(); ++i)
    {
        const Touch touch = input.GetTouch(i);
        bool pressed = false, released = false;
        vx::Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!StillProcessing())
            break;
        // A lifted finger gets no hover step, since that would enter the object ProcessPress has
        // just exited. Its record is removed instead, so a later touch with the same finger id
        // starts with a new record and a fresh click count.
        if (!released)
        {
            ProcessMove(pointer);
            if (StillProcessing())
                ProcessDrag(pointer);
        }
        else
        {
            RemovePointerData(pointer);
        }
    }
}

vx::String TouchInputModule::ToString()
{
    const bool fake = UseFakeInput();
    vx::String text = vx::String(fake ? "Input: Faked" : "Input: Touch") + vx::String("\n");
    if (fake)
    {
        // With faked input there is one pointer to show, the left mouse record, and it may not
        // exist yet.
        if (vx::Ref<PointerEventData> pointer = GetLastPointerEventData(kMouseLeftId))
            text += pointer->ToString() + vx::String("\n");
        return text;
    }
    for (int i = 0; i < m_PointerData->Count(); ++i)
    {
        const vx::Ref<PointerEventData>& pointer = (*m_PointerData)[i];
        text += vx::String("[") + vx::FormatValue(vx::Variant(pointer->pointerId)) + vx::String(", ") +
                (pointer ? pointer->ToString() : vx::String("")) + vx::String("]\n");
    }
    return text;
}

VX_REGISTER_CLASS(BaseInputModule, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
    // OnEnable looks for the event system on the module's own object, which is where this
    // requirement asks for one.
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<EventSystem>());
    VX_FIELD(m_AxisEventData, vx::kFieldPrivate);
    VX_FIELD(m_EventSystem, vx::kFieldPrivate);
    VX_FIELD(m_BaseEventData, vx::kFieldPrivate);
    VX_METHOD(get_eventSystem);
    VX_METHOD(ToString);
    VX_METHOD(Process);
    VX_METHOD(GetAxisEventData);
    VX_METHOD(GetBaseEventData);
    VX_METHOD(IsPointerOverGameObject);
    VX_METHOD(ShouldActivateModule);
    VX_METHOD(DeactivateModule);
    VX_METHOD(ActivateModule);
    VX_METHOD(UpdateModule);
    VX_METHOD(IsModuleSupported);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}

VX_REGISTER_CLASS(MouseButtonEventData, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_FIELD(buttonState);
    VX_FIELD(buttonData);
    VX_METHOD(PressedThisFrame);
    VX_METHOD(ReleasedThisFrame);
}

VX_REGISTER_CLASS(ButtonState, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_FIELD(m_Button, vx::kFieldPrivate);
    VX_FIELD(m_EventData, vx::kFieldPrivate);
}

VX_REGISTER_CLASS(MouseState, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_FIELD(m_TrackedButtons, vx::kFieldPrivate);
    VX_METHOD(AnyPressesThisFrame);
    VX_METHOD(AnyReleasesThisFrame);
}

VX_REGISTER_CLASS(PointerInputModule, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassAbstract);
    VX_FIELD(m_PointerData, vx::kFieldPrivate);
    VX_FIELD(m_MouseState, vx::kFieldPrivate);
    VX_METHOD(ToString);
    VX_METHOD(IsPointerOverGameObject);
    VX_METHOD(GetLastPointerEventData);
    VX_METHOD(GetMousePointerEventData);
    VX_METHOD(ClearSelection);
}

namespace
{
// Shared by the enum type and the inputMode property, so both show the same notice.
constexpr const char* kInputModeObsolete =
    "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.";
}

// As VX_REGISTER_ENUM, with the type's obsolete marker.
const vx::ScriptClass& VxScriptEnumClass(InputMode*)
{
    // A function-local static, built on the first call; later calls return the same class object.
    static vx::EnumClassDefinition<InputMode> definition("InputMode", "VexelEngine.EventSystems", kUIAssembly);
    // Also a static, so the attribute is added once however often the function is called. It must
    // stay below definition, which it modifies.
    static const bool marked = [] {
        definition.klass.attributes.push_back(vx::AttributeInfo(&vx::ObsoleteAttribute::StaticScriptClass(), [] {
            return vx::Ref<vx::ScriptObject>(vx::New<vx::ObsoleteAttribute>(vx::String(kInputModeObsolete)));
        }));
        return true;
    }();
    (void)marked;
    return definition.klass;
}
// Calls the function during static initialization, so the enum is registered even if no other code
// asks for it. The null pointer serves to pick the overload and is not dereferenced.
[[maybe_unused]] static const vx::ScriptClass& vxRegisteredEnum_InputMode =
    VxScriptEnumClass(static_cast<InputMode*>(nullptr));

VX_REGISTER_CLASS(StandaloneInputModule, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_METHOD(get_inputMode);
    VX_METHOD_ATTRIBUTE(vx::ObsoleteAttribute, vx::String(kInputModeObsolete));
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Standalone Input Module"));
    VX_FIELD(m_NextAction, vx::kFieldPrivate);
    VX_FIELD(m_LastMousePosition, vx::kFieldPrivate);
    VX_FIELD(m_MousePosition, vx::kFieldPrivate);
    VX_FIELD(m_HorizontalAxis, vx::kFieldPrivate);
    // Each serialized field is followed directly by its attribute line; keep these pairs together
    // when adding fields.
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_VerticalAxis, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_SubmitButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CancelButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_InputActionsPerSecond, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_AllowActivationOnMobileDevice, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(UpdateModule);
    VX_METHOD(IsModuleSupported);
    VX_METHOD(ShouldActivateModule);
    VX_METHOD(ActivateModule);
    VX_METHOD(DeactivateModule);
    VX_METHOD(Process);
}

VX_REGISTER_CLASS(TouchInputModule, "VexelEngine.EventSystems", kUIAssembly)
{
    VX_ATTRIBUTE(AddComponentMenu, vx::String("Event/Touch Input Module"));
    VX_FIELD(m_LastMousePosition, vx::kFieldPrivate);
    VX_FIELD(m_MousePosition, vx::kFieldPrivate);
    VX_FIELD(m_AllowActivationOnStandalone, vx::kFieldPrivate);
    // This setting is the one serialized field here; the two mouse positions are working state
    // that UpdateModule rewrites.
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(UpdateModule);
    VX_METHOD(IsModuleSupported);
    VX_METHOD(ShouldActivateModule);
    VX_METHOD(Process);
    VX_METHOD(DeactivateModule);
    VX_METHOD(ToString);
}
}
