// GUI windows: declaration, order, focus, event routing, layout and paint.
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/LogAssert.h"

namespace IMGUI
{
namespace
{
// Keeps windows from one event to the next and runs their script functions at set points of an
// event. DoWindow only records a declaration; BeginWindows hands an input event to at most one
// window already recorded, and EndWindows runs the layout or paints the list back to front, with
// RepaintModalWindow painting the modal window afterwards. During a layout, BeginWindows clears
// the used marks, DoWindow sets them and EndWindows drops listed windows left unmarked, so the
// three must come in that order. The passes go through GUIWindow::OnGUI, which applies the
// colours, matrix and enabled flag recorded with the declaration.
CallWindowDelegateFunction sCallWindowDelegate = nullptr;
// Turns a window's script style into a native one. While it is unset, or when it answers null, the
// window's frame is not painted but its function still runs.
GetNativeStyleFunction sStyleResolver = nullptr;

// The left and top edges count as inside, the right and bottom edges do not, so windows sharing an
// edge do not both claim a point on it: with x 10 and width 100, 10 is inside and 110 is not.
bool WindowContains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// What a window pass changes of the GUI state and puts back afterwards.
struct SavedGUIValues
{
    explicit SavedGUIValues(GUIState& state)
        : matrix(state.GetClipState().GetMatrix()), color(state.m_OnGUIState.m_Color),
          backgroundColor(state.m_OnGUIState.m_BackgroundColor), contentColor(state.m_OnGUIState.m_ContentColor),
          enabled(state.m_OnGUIState.m_Enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        // The event goes along with the matrix because its mouse position follows the matrix;
        // otherwise later hit tests would still use a window's coordinates.
        state.GetClipState().SetMatrix(state.GetCurrentEvent(), matrix);
        state.m_OnGUIState.m_Color = color;
        state.m_OnGUIState.m_BackgroundColor = backgroundColor;
        state.m_OnGUIState.m_ContentColor = contentColor;
        state.m_OnGUIState.m_Enabled = enabled;
    }
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int enabled;
};

// The ids of the listed windows, front to back. Window functions run
// during a walk may declare windows or make one modal, so a walk goes over
// these ids and looks each window up again when its turn comes.
std::vector<int> ListedIDs(const GUIWindowState& windows)
{
    std::vector<int> ids;
    ids.reserve(windows.m_Windows.size());
    for (const std::unique_ptr<GUIWindow>& window : windows.m_Windows)
        ids.push_back(window->m_ID);
    return ids;
}

GUIWindow* FindListed(GUIWindowState& windows, int id)
{
    for (const std::unique_ptr<GUIWindow>& window : windows.m_Windows)
        if (window->m_ID == id)
            return window.get();
    return nullptr;
}
}

void SetCallWindowDelegate(CallWindowDelegateFunction function) { sCallWindowDelegate = function; }
void SetWindowStyleResolver(GetNativeStyleFunction function) { sStyleResolver = function; }

// ---------------------------------------------------------------- GUIWindow

void GUIWindow::ReleaseScriptingObjects()
{
    m_Function = ScriptingObjectPtr();
    m_Skin = ScriptingObjectPtr();
    m_Style = ScriptingObjectPtr();
}

void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& event = state.GetCurrentEvent();
    state.m_OnGUIState.m_Color = m_Color;
    state.m_OnGUIState.m_BackgroundColor = m_BackgroundColor;
    state.m_OnGUIState.m_ContentColor = m_ContentColor;
    state.m_OnGUIState.m_Enabled = m_Enabled ? 1 : 0;
    state.GetClipState().SetMatrix(event, m_Matrix);
    GUIWindowState* windows = state.GetWindowState();
    if (windows != nullptr)
        windows->m_CurrentWindow = this;
    // The Draw overload called below takes its hover flag ready-made and does not mark the mouse
    // as used, so that is done here.
    if (event.type == InputEvent::kRepaint && WindowContains(m_Rect, event.mousePosition))
        state.m_MouseUsed = 1;
    const bool focused = windows != nullptr && windows->m_FocusedWindow == m_ID;
    const int shown = state.m_OnGUIState.m_ShowKeyboardControl;
    state.m_OnGUIState.m_ShowKeyboardControl = shown != 0 && focused ? 1 : 0;
    // Focus shows through the on flag: a focused window takes the style's on look, while active
    // and keyboard focus are passed as false. Draw still drops the hover flag when m_HoverAllowed
    // is 0.
    if (event.type == InputEvent::kRepaint && m_Style)
        if (GUIStyle* style = sStyleResolver != nullptr ? sStyleResolver(m_Style) : nullptr)
            style->Draw(state, m_Rect, m_Title, WindowContains(m_Rect, event.mousePosition), false, focused, false);
    // Pushed only after the frame is drawn and the mouse tested, since m_Rect is in the
    // coordinates outside the window.
    state.GetClipState().Push(event, m_Rect, Vector2f(0, 0), Vector2f(0, 0), false);
    ObjectGUIState* savedList = state.m_ObjectGUIState;
    state.BeginOnGUI(m_ObjectGUIState);
    // Inside the window this follows window focus alone. The value found on entry is put back at
    // the end of the method, because SavedGUIValues does not cover it.
    state.m_OnGUIState.m_ShowKeyboardControl = focused ? 1 : 0;
    if (sCallWindowDelegate != nullptr)
    {
        // Copies: the delegate may release this window's script objects.
        const ScriptingObjectPtr function = m_Function, skin = m_Skin, style = m_Style;
        sCallWindowDelegate(function, m_ID, skin, m_ForceRect ? 1 : 0, m_Rect.width, m_Rect.height, style);
    }
    state.EndOnGUI();
    state.m_ObjectGUIState = savedList;
    state.GetClipState().Pop(state.GetCurrentEvent());
    if (windows != nullptr)
        windows->m_CurrentWindow = nullptr;
    state.m_OnGUIState.m_ShowKeyboardControl = shown;
}

// ---------------------------------------------------------------- GUIWindowState

GUIWindowState::GUIWindowState() = default;
GUIWindowState::~GUIWindowState() = default;

GUIWindow* GUIWindowState::FindWindow(int id)
{
    if (GUIWindow* window = FindListed(*this, id))
        return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->m_ID == id)
        return m_ModalWindow.get();
    return nullptr;
}

void GUIWindowState::SortWindows()
{
    if (m_Windows.empty())
        return;
    // The lowest depth is frontmost, and equal depths keep their order. Renumbering from 0 leaves
    // -1 free for bringing a window forward: with depths 0, 1, 2 and the third set to -1, the
    // third comes first and the depths are 0, 1, 2 again.
    std::stable_sort(m_Windows.begin(), m_Windows.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) {
                         return a->m_Depth < b->m_Depth;
                     });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Depth = int(i);
    m_NeedsSort = false;
}

GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    // The copy keeps the real event's mouse position unchanged, but the clip state is left with
    // the matrix of the last window tested. Callers therefore take a SavedGUIValues first and
    // restore it afterwards.
    InputEvent copy = state.GetCurrentEvent();
    if (m_ModalWindow != nullptr && WindowContains(m_ModalWindow->m_Rect, copy.mousePosition))
        return m_ModalWindow.get();
    for (const std::unique_ptr<GUIWindow>& window : m_Windows)
    {
        state.GetClipState().SetMatrix(copy, window->m_Matrix);
        if (WindowContains(window->m_Rect, copy.mousePosition))
            return window.get();
    }
    return nullptr;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    for (const std::unique_ptr<GUIWindow>& window : m_Windows)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

// ---------------------------------------------------------------- operations

Rectf DoWindow(GUIState& state, int id, const Rectf& clientRect, const ScriptingObjectPtr& function,
               const GUIContent& title, const ScriptingObjectPtr& style, const ScriptingObjectPtr& skin,
               bool forceRectOnLayout, bool isModal)
{
    if (state.m_MultiFrameGUIState.m_Windows == nullptr)
        state.m_MultiFrameGUIState.m_Windows = std::make_unique<GUIWindowState>();
    GUIWindowState& windows = *state.m_MultiFrameGUIState.m_Windows;
    GUIWindow* window = windows.FindWindow(id);
    if (window == nullptr)
    {
        // A second modal window under a new id is refused before anything is created, and the
        // caller gets its own rectangle back.
        if (isModal && windows.m_ModalWindow != nullptr)
        {
            DebugStringToFile("You cannot show two modal windows at once", 0, "", 0, kLogModeError);
            return clientRect;
        }
        auto created = std::make_unique<GUIWindow>();
        created->m_ID = id;
        window = created.get();
        if (isModal)
            windows.m_ModalWindow = std::move(created);
        else
        {
            windows.m_Windows.push_back(std::move(created));
            windows.m_NeedsSort = true;
        }
    }
    else if (isModal && windows.m_ModalWindow.get() != window)
    {
        if (windows.m_ModalWindow == nullptr)
        {
            auto found = std::find_if(windows.m_Windows.begin(), windows.m_Windows.end(),
                                      [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            // The move leaves a null pointer in the list, which must be erased before anything
            // walks it. The window object itself stays where it is, so the pointer held here
            // remains valid.
            windows.m_ModalWindow = std::move(*found);
            windows.m_Windows.erase(found);
            windows.m_NeedsSort = true;
        }
        else
            DebugStringToFile("Attempting to show modal windows at once; the newer windows will not be modal", 0, "",
                              0, kLogModeError);
    }
    // A rectangle set by layout outlives one declaration. If layout widened a window from 100 to
    // 120, the next call ignores a clientRect of width 100 and returns 120; a caller that does not
    // pass that result on gets 100 again the time after.
    if (window->m_MovedByLayout)
        window->m_MovedByLayout = false;
    else
        window->m_Rect = clientRect;
    window->m_Title.m_Text.CopyString(title.m_Text);
    window->m_Title.m_Tooltip.CopyString(title.m_Tooltip);
    window->m_Title.m_Image = title.m_Image;
    window->m_Style = style;
    window->m_Function = function;
    window->m_Skin = skin;
    window->m_Used = true;
    // Recorded now because the window function runs later, when the state may hold other values;
    // OnGUI applies them again.
    window->m_Enabled = state.m_OnGUIState.m_Enabled != 0;
    window->m_Color = state.m_OnGUIState.m_Color;
    window->m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    window->m_ContentColor = state.m_OnGUIState.m_ContentColor;
    window->m_Matrix = state.GetClipState().GetMatrix();
    window->m_ForceRect = forceRectOnLayout;
    return window->m_Rect;
}

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.GetWindowState();
    if (windows == nullptr)
        return;
    // Taken before the clipping is set up and restored before it is ended, so the two nest.
    const SavedGUIValues saved(state);
    InputEvent& event = state.GetCurrentEvent();
    if (setupClipping)
        state.GetClipState().BeginOnGUI(event);
    if (windows->m_NeedsSort)
        windows->SortWindows();
    const bool modal = windows->m_ModalWindow != nullptr && !ignoreModalWindow;
    GUIWindow* target = nullptr;
    const int type = event.type;
    switch (type)
    {
    case InputEvent::kMouseDown:
        // Cleared first, so a press that hits no window takes the focus away. With a modal window
        // the target is that window, wherever the pointer is.
        windows->m_FocusedWindow = -1;
        target = modal ? windows->m_ModalWindow.get() : windows->FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            target->m_Depth = -1;
            windows->m_FocusedWindow = target->m_ID;
            windows->SortWindows();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        // While a control is hot, the focused window keeps getting these events even after the
        // pointer has left it, so a drag is not handed to another window halfway.
        if (modal)
            target = windows->m_ModalWindow.get();
        else if (state.GetHotControl() != 0)
            target = windows->FindWindow(windows->m_FocusedWindow);
        else
            target = windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kScrollWheel:
    case InputEvent::kDragUpdated:
    case InputEvent::kDragPerform:
    case InputEvent::kDragExited:
        target = modal ? windows->m_ModalWindow.get() : windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kRepaint:
        // This governs the controls outside the windows: they may show hover only when no window
        // lies under the mouse and no modal window is in force.
        state.m_EternalGUIState->m_HoverAllowed = !modal && windows->FindWindowUnderMouse(state) == nullptr ? 1 : 0;
        break;
    case InputEvent::kLayout:
        for (const std::unique_ptr<GUIWindow>& window : windows->m_Windows)
            window->m_Used = false;
        // Left alone when the modal window is ignored, as EndWindows then does not test the mark
        // either.
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->m_Used = false;
        break;
    default:
        target = modal ? windows->m_ModalWindow.get() : windows->FindWindow(windows->m_FocusedWindow);
        break;
    }
    // The function is empty once the script objects were released and until the window is declared
    // again; such a window is skipped.
    if (target != nullptr && target->m_Function)
        target->OnGUI(state);
    if (modal)
    {
        // What the modal window did not consume must not reach the controls behind it. An
        // unchanged type means not consumed, so presses and scrolls become kIgnore. Releases,
        // moves and drags do so only while no control is hot, since a hot control still has to see
        // its release.
        const int now = state.GetCurrentEvent().type;
        const bool press = now == InputEvent::kMouseDown || now == InputEvent::kScrollWheel;
        const bool pointer = now == InputEvent::kMouseUp || now == InputEvent::kMouseMove || now == InputEvent::kMouseDrag;
        if (now == type && (press || (pointer && state.GetHotControl() == 0)))
            state.GetCurrentEvent().type = InputEvent::kIgnore;
    }
    saved.Restore(state);
    if (setupClipping)
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
}

void EndWindows(GUIState& state, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.GetWindowState();
    if (windows == nullptr)
        return;
    const SavedGUIValues saved(state);
    const int type = state.GetCurrentEvent().type;
    if (type == InputEvent::kRepaint)
    {
        GUIWindow* mouseWindow =
            windows->m_ModalWindow != nullptr ? windows->m_ModalWindow.get() : windows->FindWindowUnderMouse(state);
        const std::vector<int> ids = ListedIDs(*windows);
        // Back to front, so that nearer windows paint over farther ones. The modal window is not
        // in the list and is left to RepaintModalWindow.
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        {
            GUIWindow* window = FindListed(*windows, *id);
            if (window == nullptr)
                continue;
            state.m_EternalGUIState->m_HoverAllowed = window == mouseWindow && windows->m_ModalWindow == nullptr;
            window->OnGUI(state);
        }
        state.m_EternalGUIState->m_HoverAllowed = ignoreModalWindow || windows->m_ModalWindow == nullptr;
    }
    else if (type == InputEvent::kLayout)
    {
        // Counting down means an erase shifts only entries already checked.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            if (windows->m_Windows[i]->m_Used)
                continue;
            windows->m_Windows.erase(windows->m_Windows.begin() + std::ptrdiff_t(i));
            windows->m_NeedsSort = true;
        }
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr && !windows->m_ModalWindow->m_Used)
            windows->m_ModalWindow.reset();
        if (FindListed(*windows, windows->m_FocusedWindow) == nullptr)
            windows->m_FocusedWindow = -1;
        // Sorted before the functions run, so the walk below goes front to back by current depths.
        if (windows->m_NeedsSort)
            windows->SortWindows();
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->OnGUI(state);
        for (int id : ListedIDs(*windows))
            if (GUIWindow* window = FindListed(*windows, id))
                window->OnGUI(state);
    }
    saved.Restore(state);
    // After a layout the script objects are kept, because BeginWindows of the next event runs
    // window functions before they are declared again. With a modal window still to be painted,
    // RepaintModalWindow releases them instead.
    if (type != InputEvent::kLayout && (ignoreModalWindow || windows->m_ModalWindow == nullptr))
        windows->ReleaseScriptingObjects();
}

// Belongs after EndWindows, so the modal window lands on top of the others and its function and
// style are released only once it has been painted.
void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = state.GetWindowState();
    if (windows == nullptr)
        return;
    const int type = state.GetCurrentEvent().type;
    if (type == InputEvent::kRepaint && windows->m_ModalWindow != nullptr)
    {
        state.m_EternalGUIState->m_HoverAllowed = 1;
        windows->m_ModalWindow->OnGUI(state);
    }
    if (type != InputEvent::kLayout)
        windows->ReleaseScriptingObjects();
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.GetWindowState();
    return windows != nullptr ? windows->FindWindow(windows->m_FocusedWindow) : nullptr;
}

void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect)
{
    GUIWindowState* windows = state.GetWindowState();
    GUIWindow* window = windows != nullptr ? windows->FindWindow(id) : nullptr;
    // An unchanged rectangle does not set the mark, so the next DoWindow still takes the caller's
    // rectangle.
    if (window == nullptr || window->m_Rect == rect)
        return;
    window->m_Rect = rect;
    window->m_MovedByLayout = true;
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindowState* windows = state.GetWindowState();
    GUIWindow* window = windows != nullptr ? windows->FindWindow(id) : nullptr;
    return window != nullptr ? window->m_Rect : Rectf(0, 0, 0, 0);
}
}
