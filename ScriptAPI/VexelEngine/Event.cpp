// Event over its native event record.
#include "ScriptAPI/VexelEngine/Event.h"

#include <string>

#include "Runtime/IMGUI/EventBindings.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/NativeRecordSelf.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
namespace
{
typedef NativeRecordSelf Self;

// The current event may be null; the master event is made once by Internal_MakeMasterEventCurrent
// and then reused.
struct Statics
{
    vx::Ref<Event> current;
    vx::Ref<Event> master;
};
// Reached for every control of every event (the current event's type):
// after the first use a test of one pointer, in line.
Statics* sEventStatics = nullptr;
// The local static is built on the first call, and storing its address lets GetStatics skip this
// function afterwards.
__attribute__((noinline)) Statics& MakeEventStatics()
{
    static Statics statics;
    sEventStatics = &statics;
    return statics;
}
inline Statics& GetStatics()
{
    return sEventStatics != nullptr ? *sEventStatics : MakeEventStatics();
}

// Indexed by the EventType value, so the order must follow the enum: entry 7 is Repaint and entry
// 16, the last, is ContextClick.
const char* const kTypeNames[] = {"MouseDown", "MouseUp",     "MouseMove",   "MouseDrag",       "KeyDown",
                                  "KeyUp",     "ScrollWheel", "Repaint",     "Layout",          "DragUpdated",
                                  "DragPerform", "Ignore",    "Used",        "ValidateCommand", "ExecuteCommand",
                                  "DragExited", "ContextClick"};
}

vx::String EventTypeName(int32_t type)
{
    // Both ends are checked because the value may be any integer: -1 and 17 come out as their
    // numbers.
    if (type >= 0 && type < int32_t(std::size(kTypeNames)))
        return vx::String(kTypeNames[type]);
    return vx::String(std::to_string(type));
}

vx::String KeyCodeName(int32_t code)
{
    switch (code)
    {
    case KeyCode_Tab:
        return vx::String("Tab");
    case KeyCode_Space:
        return vx::String("Space");
    default:
        break;
    }
    // The mouse codes are contiguous, so the button number is the distance from the first: 325 -
    // 323 = 2 gives Mouse2.
    if (code >= KeyCode_Mouse0 && code <= KeyCode_Mouse6)
        return vx::String("Mouse" + std::to_string(code - KeyCode_Mouse0));
    return vx::String(std::to_string(code));
}

vx::String EventModifiersName(int32_t modifiers)
{
    // The position of a name is its bit number, so Shift is 1, Control 2, Alt 4 and so on up to
    // FunctionKey at 64.
    static const char* const names[] = {"Shift", "Control", "Alt", "Command", "Numeric", "CapsLock", "FunctionKey"};
    if (modifiers == 0)
        return vx::String("None");
    std::string text;
    int32_t rest = modifiers;
    // Named bits are written from the lowest up and cleared from the remainder as they go: 5 is 1
    // + 4 and gives "Shift, Alt".
    for (int bit = 0; bit < 7; ++bit)
        if (rest & (1 << bit))
        {
            text += text.empty() ? "" : ", ";
            text += names[bit];
            rest &= ~(1 << bit);
        }
    // With 129 the loop takes Shift and leaves 128, so the partial text is dropped and the result
    // is "129".
    if (rest != 0)  // bits without a name: the whole value as a number
        return vx::String(std::to_string(modifiers));
    return vx::String(text);
}

// Init runs without an existing record, and the pointer that comes back is the record this event
// owns until the destructor.
Event::Event() { m_Ptr = CallOnStandIn(VX_ICALL("VexelEngine.Event::Init()", void (*)(Self)), nullptr); }

Event::~Event()
{
    // Without a record there is nothing to hand to Cleanup.
    if (m_Ptr != nullptr)
        CallOnStandIn(VX_ICALL("VexelEngine.Event::Cleanup()", void (*)(Self)), m_Ptr);
}

EventType Event::rawType()
{
    return EventType(VX_ICALL("VexelEngine.Event::get_rawType()", int32_t (*)(Self))(SelfOf(this)));
}

namespace
{
// Asked several times per control of every event (every layout request
// and group asks the current event's type): when the registered native
// is the engine's own body, what the body does is done here, on the
// record, as it is at the moment of asking; any other native (a test's
// stand-in) is called, and so is the body for a handle without a record,
// which it reports.
using TypeNative = int32_t (*)(Self);

// The registered native called (out of line: the wrapper handle it takes
// is not made on the common road).
__attribute__((noinline)) EventType TypeThroughNative(Event& event, TypeNative native)
{
    return EventType(native(SelfOf(&event)));
}

__attribute__((always_inline)) inline EventType TypeOf(Event& event, void* record)
{
    // The native is fetched on every call, not remembered, so a replaced registration takes effect
    // at once. The direct read needs both a record and the engine's own body; otherwise the
    // registered function answers.
    const TypeNative native = VX_ICALL("VexelEngine.Event::get_type()", TypeNative);
    if (record != nullptr && IsOwnBody(native, &Event_Get_Custom_PropType))
        return EventType(IMGUI::GetEventType(GetGUIState(), *static_cast<const InputEvent*>(record)));
    return TypeThroughNative(event, native);
}
}

EventType Event::type() { return TypeOf(*this, m_Ptr); }

EventType Event::GetTypeForControl(int32_t controlID)
{
    return EventType(VX_ICALL("VexelEngine.Event::GetTypeForControl(System.Int32)", int32_t (*)(Self, int32_t))(
        SelfOf(this), controlID));
}

Vector2 Event::mousePosition()
{
    // The native function returns through the reference; the zeros are the answer if it writes
    // nothing.
    Vector2 value(0.0f, 0.0f);
    VX_ICALL("VexelEngine.Event::Internal_GetMousePosition(VexelEngine.Vector2&)", void (*)(Self, Vector2&))(
        SelfOf(this), value);
    return value;
}

Vector2 Event::delta()
{
    Vector2 value(0.0f, 0.0f);
    VX_ICALL("VexelEngine.Event::Internal_GetMouseDelta(VexelEngine.Vector2&)", void (*)(Self, Vector2&))(
        SelfOf(this), value);
    return value;
}

int32_t Event::modifiers()
{
    return VX_ICALL("VexelEngine.Event::get_modifiers()", int32_t (*)(Self))(SelfOf(this));
}

char16_t Event::character()
{
    return char16_t(VX_ICALL("VexelEngine.Event::get_character()", uint16_t (*)(Self))(SelfOf(this)));
}

vx::String Event::commandName()
{
    return vx::String(VX_ICALL("VexelEngine.Event::get_commandName()", ScriptingStringPtr (*)(Self))(SelfOf(this)));
}

KeyCode Event::keyCode()
{
    return KeyCode(VX_ICALL("VexelEngine.Event::get_keyCode()", int32_t(*)(Self))(SelfOf(this)));
}

void Event::Use() { VX_ICALL("VexelEngine.Event::Use()", void (*)(Self))(SelfOf(this)); }

bool Event::isKey()
{
    // The type is read once so that both comparisons judge the same value. A type of Used or
    // Ignore is not a key event, whatever the event was at first.
    const EventType t = type();
    return t == EventType_KeyDown || t == EventType_KeyUp;
}

bool Event::isMouse()
{
    const EventType t = type();
    // Only moves, presses, releases and drags count; ScrollWheel, ContextClick and the DragUpdated
    // group do not, which also decides what GetHashCode, Equals and ToString look at.
    return t == EventType_MouseMove || t == EventType_MouseDown || t == EventType_MouseUp || t == EventType_MouseDrag;
}

// A reference to the shared slot: it is null until an event is made current, and a caller who
// keeps the reference sees later changes of the current event. Copy the Ref to hold on to one
// event.
const vx::Ref<Event>& Event::current() { return GetStatics().current; }

EventType Event::CurrentType()
{
    // Once per control and group of every event: the current event's type
    // read in this one call, not through a second.
    Event* event = GetStatics().current.Get();
    return event == nullptr ? EventType_Ignore : TypeOf(*event, event->m_Ptr);
}

bool Event::PopEvent(const vx::Ref<Event>& outEvent)
{
    // The method is static, yet the caller's event travels as the self argument of the native
    // call.
    return VX_ICALL("VexelEngine.Event::PopEvent(VexelEngine.Event)", bool (*)(Self))(SelfOf(outEvent.Get()));
}

void Event::Internal_SetNativeEvent(void* ptr)
{
    VX_ICALL("VexelEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void (*)(void*))(ptr);
}

void Event::Internal_MakeMasterEventCurrent()
{
    Statics& statics = GetStatics();
    // Created on first use and kept, so every later call makes the same object and the same native
    // record current.
    if (statics.master.IsNull())
        statics.master = vx::New<Event>();
    statics.current = statics.master;
    // The script slot and the native side must name the same event, so the master's record is
    // passed on right after the slot changes.
    Internal_SetNativeEvent(statics.master->m_Ptr);
}

int32_t Event::GetHashCode()
{
    // Events that are neither key nor mouse keep 1, so their hash is 37 combined with the
    // modifiers.
    int32_t hash = 1;
    if (isKey())
        hash = int32_t(uint16_t(keyCode()));
    if (isMouse())
        hash = mousePosition().GetHashCode();
    // Multiplied as unsigned so that a large position hash wraps instead of overflowing a signed
    // value. Space with Shift held gives 32 * 37 = 1184, and 1184 | 1 = 1185. The type is left
    // out, so KeyDown and KeyUp of one key share a hash and Equals tells them apart.
    return int32_t(uint32_t(hash) * 37u) | modifiers();
}

bool Event::Equals(const vx::Ref<vx::ScriptObject>& obj)
{
    if (obj.IsNull())
        return false;
    if (obj.Get() == this)
        return true;
    Event* other = dynamic_cast<Event*>(obj.Get());
    // The exact script class must match; an instance of a derived class is not equal to a plain
    // Event.
    if (other == nullptr || &other->GetScriptClass() != &GetScriptClass())
        return false;
    // Past this line both events have the same type, so testing isKey or isMouse on this one
    // covers the other too.
    if (type() != other->type() || modifiers() != other->modifiers())
        return false;
    if (isKey())
        return keyCode() == other->keyCode();
    if (isMouse())
        return mousePosition() == other->mousePosition();
    // Two separate events of other types, such as two Repaint events, are never equal; only the
    // identity test above accepts them.
    return false;
}

vx::String Event::ToString()
{
    const vx::String typeName = EventTypeName(type());
    if (isKey())
    {
        // The character is written as its number, so a typed a shows as 97. The joined text
        // consists of names and numbers without braces, which leaves Format no placeholder to
        // fill.
        if (character() != 0)
            return VexelString::Format(vx::String("Event:") + typeName + vx::String("   Character:") +
                                       vx::String(std::to_string(int(character()))) + vx::String("   Modifiers:") +
                                       EventModifiersName(modifiers()) + vx::String("   KeyCode:") +
                                       KeyCodeName(keyCode()));
        // The doubled backslash puts a literal backslash and zero in the text, which marks a key
        // event without a character.
        return VexelString::Format(vx::String("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}"), typeName,
                                   EventModifiersName(modifiers()), KeyCodeName(keyCode()));
    }
    if (isMouse())
        return VexelString::Format(vx::String("Event: {0}   Position: {1} Modifiers: {2}"), typeName,
                                   mousePosition().ToString(), EventModifiersName(modifiers()));
    // Command events add their quoted command name; for all remaining types the type name alone is
    // the text.
    const EventType t = type();
    if (t == EventType_ExecuteCommand || t == EventType_ValidateCommand)
        return VexelString::Format(vx::String("Event: {0}  \"{1}\""), typeName, commandName());
    return typeName;
}

VX_REGISTER_ENUM(EventType, "VexelEngine", vx::kEngineAssemblyName)
VX_REGISTER_ENUM(KeyCode, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(Event, "VexelEngine", vx::kEngineAssemblyName)
{
    // Properties are registered under their accessor names, with the get_ prefix that the C++
    // methods lack.
    VX_METHOD_NAMED(rawType, "get_rawType");
    VX_METHOD_NAMED(type, "get_type");
    VX_METHOD(GetTypeForControl);
    VX_METHOD_NAMED(mousePosition, "get_mousePosition");
    VX_METHOD_NAMED(delta, "get_delta");
    VX_METHOD_NAMED(modifiers, "get_modifiers");
    VX_METHOD_NAMED(commandName, "get_commandName");
    VX_METHOD_NAMED(keyCode, "get_keyCode");
    VX_METHOD(Use);
    VX_METHOD_NAMED(isKey, "get_isKey");
    VX_METHOD_NAMED(isMouse, "get_isMouse");
    VX_METHOD_NAMED(current, "get_current");
    VX_METHOD(PopEvent);
    VX_METHOD(Internal_MakeMasterEventCurrent);
    VX_METHOD(GetHashCode);
    VX_METHOD(Equals);
    VX_METHOD(ToString);
}
}
