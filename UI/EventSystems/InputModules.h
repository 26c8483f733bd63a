// Input modules: components beside the EventSystem that turn the engine's
// raw input into UI events. BaseInputModule holds what all share (first
// valid hit, move direction, pointer enter and exit); PointerInputModule
// keeps one pointer record per pointer id and runs the press, click, drag
// and drop sequence; StandaloneInputModule drives the mouse and key
// navigation, TouchInputModule the touches.
//
// Raw input is read through EventInput: the engine's Input and Time unless
// another source is installed (scripted input in tests). Main thread only.
#pragma once

#include <vector>

#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::EventSystems
{
class EventInput
{
public:
    virtual ~EventInput() = default;
    virtual Vector2 mousePosition() = 0;
    virtual Vector2 mouseScrollDelta() = 0;
    virtual bool GetMouseButton(int32_t button) = 0;
    virtual bool GetMouseButtonDown(int32_t button) = 0;
    virtual bool GetMouseButtonUp(int32_t button) = 0;
    virtual float GetAxisRaw(const vx::String& axisName) = 0;
    virtual bool GetButtonDown(const vx::String& buttonName) = 0;
    virtual bool mousePresent() = 0;
    virtual bool touchSupported() = 0;
    virtual int32_t touchCount() = 0;
    virtual Touch GetTouch(int32_t index) = 0;
    // Seconds of unscaled time.
    virtual float unscaledTime() = 0;
};

// The engine's input unless a replacement is installed (null restores it).
EventInput& GetEventInput();
void SetEventInput(EventInput* input);

class EventSystem;

class BaseInputModule : public UIBehaviour
{
    VX_SCRIPT_CLASS(BaseInputModule, UIBehaviour)

    vx::Ref<EventSystem> get_eventSystem() const { return m_EventSystem; }

    virtual vx::String ToString();
    virtual void Process() = 0;
    // The shared axis record, reset, with the vector and its direction.
    virtual vx::Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    // The shared base record, reset.
    virtual vx::Ref<BaseEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t pointerId);
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

    // The first hit whose object is live; an all-zero result when none is.
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    static MoveDirection DetermineMoveDirection(float x, float y) { return DetermineMoveDirection(x, y, 0.6f); }
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The nearest ancestor of g1 that is also one of g2 (each its own), or null.
    static vx::Ref<GameObject> FindCommonRoot(const vx::Ref<GameObject>& g1, const vx::Ref<GameObject>& g2);
    // Exits from the old hover up to the common root, enters from the new
    // one up to it; pointerEnter changes only afterwards.
    void HandlePointerExitAndEnter(const vx::Ref<PointerEventData>& currentPointerData,
                                   const vx::Ref<GameObject>& newEnterTarget);

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend struct VxClassMembers_BaseInputModule;
    // Filled by the event system's raycast and emptied after each use.
    std::vector<RaycastResult> m_RaycastResultCache;

private:
    vx::Ref<AxisEventData> m_AxisEventData;
    vx::Ref<EventSystem> m_EventSystem;
    vx::Ref<BaseEventData> m_BaseEventData;
};

// PointerInputModule.MouseButtonEventData: one button's state this frame.
class MouseButtonEventData : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(MouseButtonEventData, vx::ScriptObject)

    FramePressState buttonState = FramePressState::Pressed;
    vx::Ref<PointerEventData> buttonData;

    bool PressedThisFrame() const
    {
        return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
    }
    bool ReleasedThisFrame() const
    {
        return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
    }
};

// PointerInputModule.ButtonState.
class ButtonState : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ButtonState, vx::ScriptObject)

    InputButton m_Button = InputButton::Left;
    vx::Ref<MouseButtonEventData> m_EventData = vx::New<MouseButtonEventData>();
};

// PointerInputModule.MouseState: the tracked buttons in order of first use.
class MouseState : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(MouseState, vx::ScriptObject)

    vx::Ref<ButtonState> GetButtonState(InputButton button);
    void SetButtonState(InputButton button, FramePressState stateForMouseButton,
                        const vx::Ref<PointerEventData>& data);
    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();

    vx::Ref<vx::List<vx::Ref<ButtonState>>> m_TrackedButtons = vx::New<vx::List<vx::Ref<ButtonState>>>();
};

class PointerInputModule : public BaseInputModule
{
    VX_SCRIPT_CLASS(PointerInputModule, BaseInputModule)

    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    static constexpr int32_t kFakeTouchesId = -4;

    vx::String ToString() override;
    bool IsPointerOverGameObject(int32_t pointerId) override;

    // True only when this call created the record.
    bool GetPointerData(int32_t id, vx::Ref<PointerEventData>& data, bool create);
    void RemovePointerData(const vx::Ref<PointerEventData>& data);
    vx::Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    static void CopyFromTo(const vx::Ref<PointerEventData>& from, const vx::Ref<PointerEventData>& to);
    static FramePressState StateForMouseButton(int32_t buttonId);
    virtual vx::Ref<MouseState> GetMousePointerEventData();
    vx::Ref<PointerEventData> GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    virtual void ProcessMove(const vx::Ref<PointerEventData>& pointerEvent);
    virtual void ProcessDrag(const vx::Ref<PointerEventData>& pointerEvent);
    void ClearSelection();
    void DeselectIfSelectionChanged(const vx::Ref<GameObject>& currentOverGo, const vx::Ref<BaseEventData>& pointerEvent);

protected:
    // Whether this module is still its event system's current one. A
    // handler may disable or destroy the event system while the module
    // processes input; deactivation has then let go of every hover and
    // pointer, and the rest of the frame's steps would enter objects that
    // no later exit reaches.
    bool StillProcessing();
    // The press and release sequence of one pointer; the touch variant
    // brings the hover to the pressed object first and drops it on release.
    void ProcessPress(const vx::Ref<PointerEventData>& pointerEvent, bool pressed, bool released, bool touch);
    // Raycast for the pointer's current hit, leaving the cache empty.
    void RaycastPointer(const vx::Ref<PointerEventData>& pointerEvent);

protected:
    friend struct VxClassMembers_PointerInputModule;
    // Few pointers at a time: a list searched by id keeps the records where
    // the runtime can see them.
    vx::Ref<vx::List<vx::Ref<PointerEventData>>> m_PointerData = vx::New<vx::List<vx::Ref<PointerEventData>>>();
    vx::Ref<MouseState> m_MouseState = vx::New<MouseState>();
};

// The standalone module's input mode, kept for old callers only: the
// module handles mouse and keys together.
enum class InputMode : int32_t
{
    Mouse = 0,
    Buttons = 1,
};
VX_SCRIPT_ENUM(InputMode)

class StandaloneInputModule : public PointerInputModule
{
    VX_SCRIPT_CLASS(StandaloneInputModule, PointerInputModule)

    using InputMode = EventSystems::InputMode;
    // Always the mouse (see InputMode).
    InputMode get_inputMode() const { return InputMode::Mouse; }

    const vx::String& get_horizontalAxis() const { return m_HorizontalAxis; }
    void set_horizontalAxis(vx::String value) { m_HorizontalAxis = std::move(value); }
    const vx::String& get_verticalAxis() const { return m_VerticalAxis; }
    void set_verticalAxis(vx::String value) { m_VerticalAxis = std::move(value); }
    const vx::String& get_submitButton() const { return m_SubmitButton; }
    void set_submitButton(vx::String value) { m_SubmitButton = std::move(value); }
    const vx::String& get_cancelButton() const { return m_CancelButton; }
    void set_cancelButton(vx::String value) { m_CancelButton = std::move(value); }
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    bool get_allowActivationOnMobileDevice() const { return m_AllowActivationOnMobileDevice; }
    void set_allowActivationOnMobileDevice(bool value) { m_AllowActivationOnMobileDevice = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool AllowMoveEventProcessing(float time);
    Vector2 GetRawMoveVector();
    bool SendSubmitEventToSelectedObject();
    static bool UseMouse(bool pressed, bool released, const vx::Ref<PointerEventData>& pointerData);
    void ProcessMouseEvent();
    void ProcessMousePress(const vx::Ref<MouseButtonEventData>& data);

private:
    friend struct VxClassMembers_StandaloneInputModule;
    float m_NextAction = 0.0f;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    vx::String m_HorizontalAxis = vx::String("Horizontal");
    vx::String m_VerticalAxis = vx::String("Vertical");
    vx::String m_SubmitButton = vx::String("Submit");
    vx::String m_CancelButton = vx::String("Cancel");
    float m_InputActionsPerSecond = 10.0f;
    bool m_AllowActivationOnMobileDevice = false;
};

class TouchInputModule : public PointerInputModule
{
    VX_SCRIPT_CLASS(TouchInputModule, PointerInputModule)

    bool get_allowActivationOnStandalone() const { return m_AllowActivationOnStandalone; }
    void set_allowActivationOnStandalone(bool value) { m_AllowActivationOnStandalone = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool UseFakeInput();
    bool ShouldActivateModule() override;
    void Process() override;
    void DeactivateModule() override;
    void ProcessTouchPress(const vx::Ref<PointerEventData>& pointerEvent, bool pressed, bool released);
    vx::String ToString() override;

private:
    friend struct VxClassMembers_TouchInputModule;
    void FakeTouches();
    void ProcessTouchEvents();

    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_AllowActivationOnStandalone = false;
};
}
