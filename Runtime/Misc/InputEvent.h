// The input event record that the immediate-mode GUI queues, copies and
// hands to scripts. The record owns its command text.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    // The GUI's event types; a fresh record is of type kIgnore.
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kDragExited = 15,
        kContextClick = 16,
    };
    // Bits of the modifiers field.
    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64,
    };
    typedef int32_t MouseButton;

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    char* commandName;  // owned; null when the event carries no command

    InputEvent() : commandName(nullptr) { Init(); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Type kIgnore, every other field 0, no command text.
    void Init();
    // Replaces the command text with a copy of name (null for none).
    void SetCommandName(const char* name);
};
