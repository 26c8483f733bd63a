// The immediate-mode GUI's one global state: control identifiers handed out
// from per-script lists of hints, the hot control that owns the finger, the
// keyboard control, the colours and flags that controls read, the current
// event and the clip state of the running OnGUI call. Also the record that
// carries keyboard focus and windows from one event to the next, the names
// given to controls, keyboard-focus cycling, and the two filters that tell
// the GUI and one control which event type they see.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/InputEvent.h"

class GUIState;
namespace IMGUI
{
class GUIWindow;
class GUIWindowState;
}

// Script-visible focus types; kKeyboard and any value above 2 take part in
// keyboard focus, kNative and kPassive never do.
enum FocusType
{
    kNativeFocus = 0,
    kKeyboardFocus = 1,
    kPassiveFocus = 2,
};

inline bool IsKeyboardFocusable(int focusType) { return focusType == kKeyboardFocus || focusType > 2; }

// One script's (or one window's) list of control ids in order of first
// appearance; a stable GUI finds each id at the entry the cursor stands on.
class IDList
{
public:
    struct ID
    {
        int hint;
        int id;
        bool isKeyboardFocusable;
        Rectf rect;
    };

    void BeginOnGUI();
    int GetNext(GUIState& state, int hint, int focusType);
    int GetNext(GUIState& state, int hint, int focusType, const Rectf& rect);
    int CalculateNextFromHintList(GUIState& state, int hint, bool keyboardFocusable);

    const std::vector<ID>& GetIDs() const { return m_IDs; }

    // The keyboard-focus scan of the current event: 1 keyboard control not
    // met yet, 2 just met, 3 the control after it noted.
    int m_CycleState = 1;
    int m_FirstKeyControl = -1;
    int m_LastKeyControl = -1;
    int m_PreviousKeyControl = -1;
    int m_NextKeyControl = -1;
    bool m_HasKeyboardControl = false;

private:
    std::vector<ID> m_IDs;
    int m_Cursor = 0;
};

typedef IDList ObjectGUIState;

namespace IMGUI
{
struct NamedControl
{
    int ID = 0;
    int windowID = -1;
};
}

class NamedKeyControlList
{
public:
    void AddNamedControl(const std::string& name, int id, int windowID);
    const IMGUI::NamedControl* Find(const std::string& name) const;

private:
    std::map<std::string, IMGUI::NamedControl> m_NamedControls;
};

// One record for the whole run: ids are never reused.
struct PersistentGUIState
{
    int m_NextControlID = 1;
    int m_HotControl = 0;
    int m_HoverAllowed = 1;
};

struct MultiFrameGUIState
{
    MultiFrameGUIState();
    ~MultiFrameGUIState();
    void AddNamedControl(const std::string& name, int id, IMGUI::GUIWindow* window);

    int m_KeyboardControl = 0;
    std::unique_ptr<NamedKeyControlList> m_NamedKeyControlList;
    std::unique_ptr<IMGUI::GUIWindowState> m_Windows;
};

struct OnGUIState
{
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyTooltip(const UTF16String& tooltip);
    void ClearNameOfNextKeyboardControl() { m_NameOfNextKeyboardControl.reset(); }
    void EndOnGUI();

    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    int m_Enabled = 1;
    bool m_Changed = false;
    int m_Depth = 0;
    int m_ShowKeyboardControl = 1;
    std::unique_ptr<std::string> m_NameOfNextKeyboardControl;
    std::unique_ptr<UTF16String> m_MouseTooltip;
    std::unique_ptr<UTF16String> m_KeyTooltip;
};

// The entry points of the script side that the native GUI calls; the script
// side fills them at start-up, an empty one is skipped.
struct GUIScriptCallbacks
{
    // Event.Internal_MakeMasterEventCurrent: the script master event becomes
    // current and hands its native record to Internal_SetManagedEvent.
    void (*MakeMasterEventCurrent)();
};
GUIScriptCallbacks& GetGUIScriptCallbacks();

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginFrame() {}
    void SetEvent(const InputEvent& event);
    void Internal_SetManagedEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : &m_OwnEvent; }
    // Returns the new OnGUI nesting.
    int BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    void CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);
    int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward);

    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    const InputEvent& GetCurrentEvent() const { return *m_CurrentEvent; }
    int GetHotControl() const { return m_EternalGUIState->m_HotControl; }
    void SetHotControl(int id) { m_EternalGUIState->m_HotControl = id; }
    int GetKeyboardControl() const { return m_MultiFrameGUIState.m_KeyboardControl; }
    void SetKeyboardControl(int id) { m_MultiFrameGUIState.m_KeyboardControl = id; }
    GUIClipState& GetClipState() { return m_CanvasGUIState; }
    const GUIClipState& GetClipState() const { return m_CanvasGUIState; }
    IMGUI::GUIWindowState* GetWindowState() { return m_MultiFrameGUIState.m_Windows.get(); }

    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_CanvasGUIState;
    int m_MouseUsed = 0;
    PersistentGUIState* m_EternalGUIState = nullptr;
    int m_OnGUIDepth = 0;

private:
    // Gives the id the pending name of the next keyboard control.
    int NameNextControl(int id, int focusType);

    InputEvent* m_CurrentEvent;
    InputEvent m_OwnEvent;
};

// What the GUI manager keeps of the GUI state between events.
class GUIKeyboardState
{
public:
    GUIKeyboardState();
    ~GUIKeyboardState();
    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    // Releases the script objects the held windows keep.
    void EndFrame();

    int m_KeyboardControl = 0;
    int m_ShowKeyboardControl = 1;
    std::unique_ptr<IMGUI::GUIWindowState> m_Windows;
    std::unique_ptr<NamedKeyControlList> m_NamedKeyControlList;
};

void InitGUIState();
void CleanupGUIState();
namespace IMGUI
{
// The one GUI state (null before InitGUIState and after CleanupGUIState).
extern GUIState* gGUIStateInstance;
}
// Inline: the GUI reaches its state many times per control of every event,
// where a call for one load and a test cost more than the load.
inline GUIState& GetGUIState()
{
    if (IMGUI::gGUIStateInstance == nullptr)
        InitGUIState();
    return *IMGUI::gGUIStateInstance;
}
inline GUIState* GetGUIStatePtr() { return IMGUI::gGUIStateInstance; }
PersistentGUIState& GetPersistentGUIState();

namespace IMGUI
{
// The event type as the GUI sees it: a disabled GUI sees only repaint,
// layout and used; a finger outside the visible clip presses nothing.
// In line: asked for every layout request, group and button of every
// event, where the call cost more than the few tests.
inline int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int type = event.type;
    if (state.m_OnGUIState.m_Enabled == 0)
    {
        if (type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed)
            return type;
        return InputEvent::kIgnore;
    }
    const bool press = type == InputEvent::kMouseDown || type == InputEvent::kMouseUp ||
                       type == InputEvent::kDragUpdated || type == InputEvent::kDragPerform;
    if (press && !state.GetClipState().GetMouseInsideTop())
        return InputEvent::kIgnore;
    return type;
}
// The event type as one control sees it while a control is hot.
int GetEventTypeWithHotControl(const GUIState& state, const InputEvent& event, int controlID);
// The event type as one control sees it, with the hot control's claim
// (none when no control is hot, the case of nearly every event: in line).
inline int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    if (state.GetHotControl() == 0)
        return GetEventType(state, event);
    return GetEventTypeWithHotControl(state, event, controlID);
}
}
