// OnGUI clients for the GUI manager and window tests: each runs its OnGUI
// in the frame a behaviour's call has (clip and state begin and end) and
// writes "name:event" into a shared log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"

// A script is handed to the manager as a raw pointer with two static callbacks, which cast it back
// and use its own list. The event is read from the global GUI state, so what onGUI does to its
// type shows in the result of DoGUI.
inline const char* EventName(int type)
{
    // Indexed by the event type's number, so the order must follow those values: 7 gives
    // "Repaint", 12 "Used", and 13 or -1 "?".
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp",
                                         "ScrollWheel", "Repaint", "Layout", "DragUpdated", "DragPerform",
                                         "Ignore", "Used"};
    return type >= 0 && type <= 12 ? kNames[type] : "?";
}

struct TestScript
{
    std::string name;
    int depth = 1;
    ObjectGUIState list;
    std::function<void(GUIState&)> onGUI;
    std::vector<std::string>* log = nullptr;

    static bool DoGUI(void* object, int, int)
    {
        TestScript& script = *static_cast<TestScript*>(object);
        GUIState& state = GetGUIState();
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(script.list);
        state.m_OnGUIState.m_Depth = script.depth;
        // Logged before onGUI runs, so the entry keeps the type the event arrived with, even if
        // onGUI then uses it.
        if (script.log != nullptr)
            script.log->push_back(script.name + ":" + EventName(state.GetCurrentEvent().type));
        if (script.onGUI)
            script.onGUI(state);
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        // Also true for an event that was already used on arrival.
        return state.GetCurrentEvent().type == InputEvent::kUsed;
    }
    static ObjectGUIState& GetList(void* object) { return static_cast<TestScript*>(object)->list; }

    GUIManager::GUIObjectWrapper Wrapper()
    {
        GUIManager::GUIObjectWrapper wrapper;
        // Not owned: the script must stay at this address while the wrapper can be called.
        wrapper.object = this;
        wrapper.doGUI = &TestScript::DoGUI;
        wrapper.getObjectGUIState = &TestScript::GetList;
        return wrapper;
    }
};
