// The input event record: initialisation and copies that own their text.
#include "Runtime/Misc/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Returns a kMemUtility block that the caller must release with FreeText, or null for null text or
// a failed allocation. An empty string still yields a one-byte copy, so it stays distinct from no
// command.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(VX_MALLOC(kMemUtility, size));
    if (copy != nullptr)
        memcpy(copy, text, size);
    return copy;
}

void FreeText(char* text)
{
    if (text != nullptr)
        VX_FREE(kMemUtility, text);
}
}  // namespace

void InputEvent::Init()
{
    // commandName must be null or owned on entry, since it is freed here; the default constructor
    // nulls it before calling Init.
    FreeText(commandName);
    type = kIgnore;
    mousePosition = Vector2f::zero;
    delta = Vector2f::zero;
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    commandName = nullptr;
}

// commandName starts out null because the assignment frees the old text through SetCommandName.
InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeText(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copying before freeing keeps the call valid when name is the record's own commandName.
    char* copy = CopyText(name);
    FreeText(commandName);
    commandName = copy;
}
