// The script Event's native bodies.
#include "Runtime/IMGUI/EventBindings.h"

#include <cstring>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
// The event behind the script object, or the script's null-reference error.
InputEvent& EventOf(const ICallEvent& self)
{
    InputEvent* event = self.GetPtr();
    // The raise has to leave this function, because the return below dereferences the pointer with
    // no further test.
    if (event == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *event;
}
}

// Expects a script object that holds no record yet, as the old pointer is overwritten unread. The
// record lives until Event_CUSTOM_Cleanup deletes it.
void Event_CUSTOM_Init(ICallEvent self) { self.SetPtr(new InputEvent()); }

void Event_CUSTOM_Cleanup(ICallEvent self)
{
    InputEvent* event = self.GetPtr();
    // The GUI state must not keep working on a record that is gone.
    if (GUIState* state = GetGUIStatePtr(); state != nullptr && &state->GetCurrentEvent() == event)
        state->Internal_SetManagedEvent(nullptr);
    // With the pointer cleared, a later property read raises the null-reference error through
    // EventOf, and a second cleanup deletes null, which does nothing.
    self.SetPtr(nullptr);
    delete event;
}

int32_t Event_Get_Custom_PropRawType(ICallEvent self) { return EventOf(self).type; }

// Unlike the raw type above, this answer is worked out with the GUI state, so it may differ from
// the stored field.
int32_t Event_Get_Custom_PropType(ICallEvent self) { return IMGUI::GetEventType(GetGUIState(), EventOf(self)); }

int32_t Event_CUSTOM_GetTypeForControl(ICallEvent self, int32_t controlID)
{
    return IMGUI::GetEventTypeForControl(GetGUIState(), EventOf(self), controlID);
}

void Event_CUSTOM_Internal_GetMousePosition(ICallEvent self, Vector2f& value) { value = EventOf(self).mousePosition; }
void Event_CUSTOM_Internal_GetMouseDelta(ICallEvent self, Vector2f& value) { value = EventOf(self).delta; }
int32_t Event_Get_Custom_PropModifiers(ICallEvent self) { return EventOf(self).modifiers; }
uint16_t Event_Get_Custom_PropCharacter(ICallEvent self) { return EventOf(self).character; }
int32_t Event_Get_Custom_PropKeyCode(ICallEvent self) { return EventOf(self).keyCode; }

ScriptingStringPtr Event_Get_Custom_PropCommandName(ICallEvent self)
{
    const char* name = EventOf(self).commandName;
    // A null name reaches the script as an empty string, so script code need not test for null.
    return name != nullptr ? scripting_string_new(name, unsigned(std::strlen(name))) : scripting_string_new("", 0);
}

void Event_CUSTOM_Internal_SetNativeEvent(void* event)
{
    // The cast checks nothing: the address must be that of an InputEvent, or null.
    GetGUIState().Internal_SetManagedEvent(static_cast<InputEvent*>(event));
}

// The former type is overwritten, so later raw type reads give kUsed.
void Event_CUSTOM_Use(ICallEvent self) { EventOf(self).type = InputEvent::kUsed; }

bool Event_CUSTOM_PopEvent(ICallEvent self) { return GetGUIEventManager().PopEvent(EventOf(self)); }
