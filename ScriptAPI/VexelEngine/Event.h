// Event: the script view of one GUI input event. It owns a native event
// record and reads it through native functions; Event.current is the
// engine's master event, made current before every GUI event.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
enum EventType : int32_t
{
    EventType_MouseDown = 0,
    EventType_MouseUp = 1,
    EventType_MouseMove = 2,
    EventType_MouseDrag = 3,
    EventType_KeyDown = 4,
    EventType_KeyUp = 5,
    EventType_ScrollWheel = 6,
    EventType_Repaint = 7,
    EventType_Layout = 8,
    EventType_DragUpdated = 9,
    EventType_DragPerform = 10,
    EventType_Ignore = 11,
    EventType_Used = 12,
    EventType_ValidateCommand = 13,
    EventType_ExecuteCommand = 14,
    EventType_DragExited = 15,
    EventType_ContextClick = 16,
};
VX_SCRIPT_ENUM(EventType)

// Key codes (the codes of the key-name table); the members are the keys
// the GUI names: Tab and Space, which controls test, and the simulated
// mouse buttons, which the fingers press.
enum KeyCode : int32_t
{
    KeyCode_Tab = 9,
    KeyCode_Space = 32,
    KeyCode_Mouse0 = 323,
    KeyCode_Mouse1 = 324,
    KeyCode_Mouse2 = 325,
    KeyCode_Mouse3 = 326,
    KeyCode_Mouse4 = 327,
    KeyCode_Mouse5 = 328,
    KeyCode_Mouse6 = 329,
};
VX_SCRIPT_ENUM(KeyCode)

// The member name of an event type ("Repaint"); the number for others.
vx::String EventTypeName(int32_t type);
// The member name of a key code ("Space", "Mouse0"); the number for a code
// without a member.
vx::String KeyCodeName(int32_t code);
// The text form of a modifier bit set ("None", "Shift, Control", ...).
vx::String EventModifiersName(int32_t modifiers);

class Event : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(Event, vx::NativeOwnedObject)

    Event();
    ~Event() override;

    EventType rawType();
    EventType type();
    EventType GetTypeForControl(int32_t controlID);
    Vector2 mousePosition();
    Vector2 delta();
    int32_t modifiers();
    char16_t character();
    vx::String commandName();
    KeyCode keyCode();
    void Use();
    bool isKey();
    bool isMouse();

    static const vx::Ref<Event>& current();
    static bool PopEvent(const vx::Ref<Event>& outEvent);
    static void Internal_SetNativeEvent(void* ptr);
    static void Internal_MakeMasterEventCurrent();

    int32_t GetHashCode();
    bool Equals(const vx::Ref<vx::ScriptObject>& obj);
    vx::String ToString();

    // The current event's type, Ignore when there is no current event.
    static EventType CurrentType();
};
}
