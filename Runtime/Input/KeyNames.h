// Key codes and their names. Keys, mouse buttons and joystick buttons share
// one space of codes from 0 to 569 with fixed names ("space", "mouse 0",
// "joystick button 0"); code 0 names no key. The two lookup directions are
// built once when the input manager's class is initialised.
#pragma once

#include <string>

enum
{
    kKeyCount = 570,
    kMouseButtonKeyBase = 323,
    kMouseButtonKeyCount = 7,
    kJoystickButtonKeyBase = 330,
    kJoystickButtonsPerJoystick = 20,
    // Joystick 0 stands for any joystick.
    kJoystickCount = 12,
};

// The code of a name (exact, case-sensitive); 0 when the name has none.
int StringToKey(const std::string& name);
// The name of a code; the empty string when the code has none.
const std::string& KeyToString(int key);

// Fills both lookup directions; later calls return at once until the
// tables are destroyed.
void SetupKeyNameMapping();

namespace KeyNames
{
// Creates the (empty) code-to-name and name-to-code tables.
void CreateTables();
void DestroyTables();
}
