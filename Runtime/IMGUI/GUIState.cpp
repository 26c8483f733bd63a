// The GUI state, control ids, keyboard-focus cycling and the event filters.
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"

// Holds the state that GUI calls share and gives controls their ids. Ids come from a per-object
// list matched by hint in call order, so a control keeps its id from one pass to the next as long
// as its calls keep their order. During a key-down pass the same list notes the focusable
// neighbours of the keyboard holder, which the focus cycling reads afterwards. GUIKeyboardState
// carries focus, names and windows between events by moving them in and out, while the id counter
// and the hot control live in a record that outlasts the GUIState.
GUIState* IMGUI::gGUIStateInstance = nullptr;

namespace
{
PersistentGUIState* gPersistentGUIState = nullptr;
// All callbacks start as null, so a caller has to test one before using it.
GUIScriptCallbacks gScriptCallbacks = {};
}

GUIScriptCallbacks& GetGUIScriptCallbacks() { return gScriptCallbacks; }

// ---------------------------------------------------------------- IDList

void IDList::BeginOnGUI()
{
    // States of the key-down scan: 1 looks for the keyboard holder, 2 has found it and waits for
    // the next focusable control, 3 has that too. In the id fields below, -1 means none.
    m_CycleState = 1;
    m_FirstKeyControl = -1;
    m_LastKeyControl = -1;
    m_PreviousKeyControl = -1;
    m_NextKeyControl = -1;
    m_HasKeyboardControl = false;
    // Only the cursor goes back; m_IDs stays, which is what lets the next pass find the same ids.
    m_Cursor = 0;
}

int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool keyboardFocusable)
{
    // The search only goes forward from the cursor, and entries it passes are out of reach for the
    // rest of this pass. With hints A, B, C stored and calls A, C, the second call lands on index
    // 2; a B asked for after that gets a new entry.
    for (int i = m_Cursor; i < int(m_IDs.size()); ++i)
    {
        if (m_IDs[size_t(i)].hint != hint)
            continue;
        m_Cursor = i + 1;
        if (m_IDs[size_t(i)].id != 0)
            return m_IDs[size_t(i)].id;
        break;
    }
    // The counter is shared by all lists, so two objects do not hand out the same id.
    const int id = state.m_EternalGUIState->m_NextControlID++;
    m_IDs.push_back(ID{hint, id, keyboardFocusable, Rectf(-1, -1, -1, -1)});
    // The cursor now stands past the old entries, so controls after a newly inserted one get new
    // entries as well. Stored A, B with calls A, X, B grows to A, B, X, B; the next pass matches
    // indices 0, 2 and 3 and is stable again.
    m_Cursor = int(m_IDs.size());
    return id;
}

int IDList::GetNext(GUIState& state, int hint, int focusType)
{
    const bool focusable = IsKeyboardFocusable(focusType);
    const InputEvent& event = state.GetCurrentEvent();
    // A used event gets no id and leaves the cursor where it was.
    if (event.type == InputEvent::kUsed)
        return -1;
    const int id = CalculateNextFromHintList(state, hint, focusable);
    // Disabled controls are left out, so focus cycling passes over them. Example with focusable
    // ids 5, 6, 7 and focus on 6: first and previous become 5, next 7, last 7.
    if (event.type == InputEvent::kKeyDown && state.m_OnGUIState.m_Enabled == 1 && focusable)
    {
        if (m_CycleState == 2)
        {
            m_NextKeyControl = id;
            m_CycleState = 3;
        }
        else if (m_CycleState == 1)
        {
            if (m_FirstKeyControl == -1)
                m_FirstKeyControl = id;
            if (id == state.GetKeyboardControl())
            {
                m_CycleState = 2;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyControl = id;
        }
        m_LastKeyControl = id;
    }
    return id;
}

int IDList::GetNext(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    const int id = GetNext(state, hint, focusType);
    const int type = state.GetCurrentEvent().type;
    // m_Cursor - 1 is the entry GetNext just matched or added. For a used event the cursor did not
    // move, and writing would overwrite an earlier control's rectangle; in a layout pass the
    // rectangle is not recorded either.
    if (type != InputEvent::kLayout && type != InputEvent::kUsed && IsKeyboardFocusable(focusType) && m_Cursor > 0)
        m_IDs[size_t(m_Cursor - 1)].rect = rect;
    return id;
}

// ---------------------------------------------------------------- names

void NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    // A name used again is pointed at the latest control.
    IMGUI::NamedControl& control = m_NamedControls[name];
    control.ID = id;
    control.windowID = windowID;
}

const IMGUI::NamedControl* NamedKeyControlList::Find(const std::string& name) const
{
    auto found = m_NamedControls.find(name);
    return found != m_NamedControls.end() ? &found->second : nullptr;
}

MultiFrameGUIState::MultiFrameGUIState() = default;
MultiFrameGUIState::~MultiFrameGUIState() = default;

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, IMGUI::GUIWindow* window)
{
    // The list is made with the first name; window id -1 marks a control outside any window.
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = std::make_unique<NamedKeyControlList>();
    m_NamedKeyControlList->AddNamedControl(name, id, window != nullptr ? window->m_ID : -1);
}

// ---------------------------------------------------------------- OnGUIState

void OnGUIState::SetMouseTooltip(const UTF16String& tooltip) { m_MouseTooltip = std::make_unique<UTF16String>(tooltip); }
void OnGUIState::SetKeyTooltip(const UTF16String& tooltip) { m_KeyTooltip = std::make_unique<UTF16String>(tooltip); }

void OnGUIState::EndOnGUI()
{
    // A name that no control picked up ends here instead of passing to the next client's first
    // control. The tooltips go too, so they have to be read before this call.
    m_NameOfNextKeyboardControl.reset();
    m_MouseTooltip.reset();
    m_KeyTooltip.reset();
}

// ---------------------------------------------------------------- GUIState

GUIState::GUIState() : m_CurrentEvent(&m_OwnEvent)
{
    m_EternalGUIState = &GetPersistentGUIState();
}

GUIState::~GUIState() = default;

void GUIState::SetEvent(const InputEvent& event)
{
    if (gScriptCallbacks.MakeMasterEventCurrent != nullptr)
        gScriptCallbacks.MakeMasterEventCurrent();
    *m_CurrentEvent = event;
}

int GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_OnGUIState.m_Color = ColorRGBAf(1, 1, 1, 1);
    m_OnGUIState.m_BackgroundColor = ColorRGBAf(1, 1, 1, 1);
    m_OnGUIState.m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_OnGUIState.m_Enabled = 1;
    m_OnGUIState.m_Changed = false;
    // Depth 1 is the default, which GUIManager places behind the windows; a script has to go below
    // 1 to come in front of them.
    m_OnGUIState.m_Depth = 1;
    objectState.BeginOnGUI();
    // Returns the nesting level, 1 for the outermost call.
    return ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, int focusType)
{
    // Outside an object's OnGUI there is no list to remember the id in: each call gets a fresh
    // one, and a pending name is left alone.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    return NameNextControl(m_ObjectGUIState->GetNext(*this, hint, focusType), focusType);
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    return NameNextControl(m_ObjectGUIState->GetNext(*this, hint, focusType, rect), focusType);
}

int GUIState::NameNextControl(int id, int focusType)
{
    // A passive control does not take up the pending name; it waits for the next control that can
    // have focus.
    if (focusType == kPassiveFocus || m_OnGUIState.m_NameOfNextKeyboardControl == nullptr)
        return id;
    IMGUI::GUIWindowState* windows = GetWindowState();
    m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id,
                                         windows != nullptr ? windows->m_CurrentWindow : nullptr);
    m_OnGUIState.ClearNameOfNextKeyboardControl();
    return id;
}

void GUIState::CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    SetKeyboardControl(GetNextKeyboardControlID(lists, forward));
}

int GUIState::GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward)
{
    const int count = int(lists.size());
    if (count == 0)
        return 0;
    // The first list that saw the keyboard holder in its key-down pass; -1 if none did.
    int holder = -1;
    for (int i = 0; i < count; ++i)
    {
        if (lists[size_t(i)]->m_HasKeyboardControl)
        {
            holder = i;
            break;
        }
    }
    if (forward)
    {
        if (holder != -1 && lists[size_t(holder)]->m_NextKeyControl != -1)
            return lists[size_t(holder)]->m_NextKeyControl;
        // Starts after the holder's list and visits that list last, so focus can wrap round to its
        // own first control. With 3 lists and the holder in 2, start is 0 and the order 0, 1, 2.
        const int start = holder != -1 ? (holder + 1) % count : 0;
        for (int k = 0; k < count; ++k)
        {
            const IDList* list = lists[size_t((start + k) % count)];
            if (list->m_FirstKeyControl != -1)
                return list->m_FirstKeyControl;
        }
        // Nothing focusable anywhere: 0 clears the focus.
        return 0;
    }
    if (holder != -1 && lists[size_t(holder)]->m_PreviousKeyControl != -1)
        return lists[size_t(holder)]->m_PreviousKeyControl;
    // The added count keeps the remainder from going negative: holder 0 of 3 gives (0 - 1 + 3) % 3
    // = 2. Without a holder, going backward starts at the last list.
    const int start = holder != -1 ? (holder - 1 + count) % count : count - 1;
    for (int k = 0; k < count; ++k)
    {
        const IDList* list = lists[size_t((start - k + count) % count)];
        if (list->m_LastKeyControl != -1)
            return list->m_LastKeyControl;
    }
    return 0;
}

// ---------------------------------------------------------------- keyboard state

GUIKeyboardState::GUIKeyboardState() = default;
GUIKeyboardState::~GUIKeyboardState() = default;

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    state.m_MultiFrameGUIState.m_KeyboardControl = m_KeyboardControl;
    // Ownership moves, so between loading and saving this object has neither names nor windows; a
    // load without a matching save would drop them.
    state.m_MultiFrameGUIState.m_NamedKeyControlList = std::move(m_NamedKeyControlList);
    state.m_MultiFrameGUIState.m_Windows = std::move(m_Windows);
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    m_KeyboardControl = state.m_MultiFrameGUIState.m_KeyboardControl;
    m_NamedKeyControlList = std::move(state.m_MultiFrameGUIState.m_NamedKeyControlList);
    m_Windows = std::move(state.m_MultiFrameGUIState.m_Windows);
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
}

void GUIKeyboardState::EndFrame()
{
    // Null while the windows are still in the GUIState, so this does nothing unless
    // SaveFromGUIState ran first.
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

// ---------------------------------------------------------------- globals

PersistentGUIState& GetPersistentGUIState()
{
    // One record for the whole run, kept through a clean-up and a new start.
    if (gPersistentGUIState == nullptr)
        gPersistentGUIState = new PersistentGUIState();
    return *gPersistentGUIState;
}

void InitGUIState()
{
    // A second call keeps the existing state.
    if (IMGUI::gGUIStateInstance == nullptr)
        IMGUI::gGUIStateInstance = new GUIState();
}

void CleanupGUIState()
{
    delete IMGUI::gGUIStateInstance;
    IMGUI::gGUIStateInstance = nullptr;
    // Ids go on counting through a new start, but the control that held
    // the finger went with this run: kept, it would hold it in the next.
    if (gPersistentGUIState != nullptr)
        gPersistentGUIState->m_HotControl = 0;
}

// ---------------------------------------------------------------- event filters

namespace IMGUI
{
int GetEventTypeWithHotControl(const GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.GetHotControl();
    const int type = event.type;
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    const bool inside = state.GetClipState().GetMouseInsideTop();
    // Both range tests rely on the order of the event type values; keys and the scroll wheel are
    // handled here, mouse buttons and drags below.
    if (type >= InputEvent::kKeyDown && type <= InputEvent::kScrollWheel)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        // With the mouse outside the clip rectangle, the hot control still gets the event, and so
        // does the keyboard holder: typing has to reach a focused field wherever the mouse is.
        if (!inside && controlID != hot)
            return state.GetKeyboardControl() == controlID ? type : InputEvent::kIgnore;
        return type;
    }
    if (type >= InputEvent::kMouseDown && type <= InputEvent::kMouseDrag)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        // Outside the clip rectangle only the hot control goes on receiving mouse events, so a
        // drag begun on a slider continues past its edge.
        if (!inside)
            return controlID == hot ? type : InputEvent::kIgnore;
        return type;
    }
    // Other types, repaint and layout among them, pass unfiltered, even for a disabled control.
    return type;
}
}
