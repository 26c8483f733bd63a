// The native push button and label.
#include "Runtime/IMGUI/GUIButton.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace IMGUI
{
namespace
{
// Runs a button and a label in immediate mode: the same call is made for each event, and the
// event's type decides whether it reacts or draws. A press inside makes the button's id hot, later
// mouse events are matched against that id, and the release reports the click. Rectangles are
// half-open: with x 10 and width 20, 10 is inside and 30 is not.
bool Contains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
}

bool GUIButton(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style, int id)
{
    InputEvent& event = state.GetCurrentEvent();
    switch (GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (Contains(position, event.mousePosition))
        {
            state.SetHotControl(id);
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (state.GetHotControl() != id)
            return false;
        // Let go before the inside test, so that a release outside also frees the hot control;
        // that case returns false and leaves m_Changed alone.
        state.SetHotControl(0);
        event.type = InputEvent::kUsed;
        if (!Contains(position, event.mousePosition))
            return false;
        state.m_OnGUIState.m_Changed = true;
        return true;
    case InputEvent::kMouseDrag:
        if (state.GetHotControl() == id)
            event.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        if (event.character != 32 || state.GetKeyboardControl() != id)
            return false;
        event.type = InputEvent::kUsed;
        state.m_OnGUIState.m_Changed = true;
        return true;
    case InputEvent::kRepaint:
        style.Draw(state, position, content, id, false);
        return false;
    default:
        return false;
    }
}

bool GUIButton(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style)
{
    const int id = state.GetControlID(kButtonHint, kNativeFocus, position);
    return GUIButton(state, position, content, style, id);
}

void GUILabel(GUIState& state, const Rectf& position, GUIContent& content, GUIStyle& style)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type != InputEvent::kRepaint)
        return;
    style.Draw(state, position, content, false, false, false, false);
    if (content.m_Tooltip.length == 0)
        return;
    const Vector2f finger = event.mousePosition;
    // The visible rectangle is tested too, because a label partly scrolled out of its clip still
    // has its full position.
    if (Contains(position, finger) && Contains(state.GetClipState().GetVisibleRect(), finger))
        GUIStyle::SetMouseTooltip(state, content.m_Tooltip, position);
}
}
