// The input manager: key states, joystick combining, axis queries, the
// frame steps and the default axis list.
#include "Runtime/Input/InputManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
// Stores the key, mouse and joystick state that the axes read, and answers queries by axis name.
// ProcessInput merges the joysticks and then updates the axes from the recorded state.
// InputEndFrame drops what belongs to a single frame, so it has to run after that frame's update
// and queries. The default axes come from two tables of key names, resolved to key codes whenever
// a manager is constructed or reset.
enum AxisKind
{
    kAnalogKeys,
    kButton,
    kMouse,
    kJoystick,
};

// One row of a default axis list; keys by name, null for none.
struct DefaultAxis
{
    const char* name;
    AxisKind kind;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int axis;
    bool invert;
};

// Names repeat on purpose: "Horizontal" is both a key axis and a joystick axis, and the queries by
// name look at all axes that share it.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", kAnalogKeys, "right", "left", "d", "a", 0, false},
    {"Vertical", kAnalogKeys, "up", "down", "w", "s", 0, false},
    {"Fire1", kButton, "left ctrl", nullptr, "mouse 0", nullptr, 0, false},
    {"Fire2", kButton, "left alt", nullptr, "mouse 1", nullptr, 0, false},
    {"Fire3", kButton, "left cmd", nullptr, "mouse 2", nullptr, 0, false},
    {"Jump", kButton, "space", nullptr, nullptr, nullptr, 0, false},
    {"Mouse X", kMouse, nullptr, nullptr, nullptr, nullptr, 0, false},
    {"Mouse Y", kMouse, nullptr, nullptr, nullptr, nullptr, 1, false},
    {"Mouse ScrollWheel", kMouse, nullptr, nullptr, nullptr, nullptr, 2, false},
    {"Horizontal", kJoystick, nullptr, nullptr, nullptr, nullptr, 0, false},
    {"Vertical", kJoystick, nullptr, nullptr, nullptr, nullptr, 1, true},
    {"Fire1", kButton, "joystick button 0", nullptr, nullptr, nullptr, 0, false},
    {"Fire2", kButton, "joystick button 1", nullptr, nullptr, nullptr, 0, false},
    {"Fire3", kButton, "joystick button 2", nullptr, nullptr, nullptr, 0, false},
    {"Jump", kButton, "joystick button 3", nullptr, nullptr, nullptr, 0, false},
};

const DefaultAxis kGUIAxes[] = {
    {"Submit", kButton, "return", nullptr, "joystick button 0", nullptr, 0, false},
    {"Submit", kButton, "enter", nullptr, "space", nullptr, 0, false},
    {"Cancel", kButton, "escape", nullptr, "joystick button 1", nullptr, 0, false},
};

// A null name becomes code 0, the unassigned key, which SetKeyState refuses to mark as pressed.
int KeyByName(const char* name) { return name != nullptr ? StringToKey(name) : 0; }

template <size_t count>
void AppendAxes(InputAxes& axes, const DefaultAxis (&rows)[count])
{
    for (const DefaultAxis& row : rows)
    {
        InputAxis& axis = axes.emplace_back(row.name);
        switch (row.kind)
        {
            case kAnalogKeys:
                axis.MakeAnalogKey(KeyByName(row.positive), KeyByName(row.negative), KeyByName(row.altPositive),
                                   KeyByName(row.altNegative));
                break;
            case kButton:
                axis.MakeButton(KeyByName(row.positive), KeyByName(row.altPositive));
                break;
            case kMouse:
                axis.MakeMouse(row.axis);
                break;
            case kJoystick:
                axis.MakeJoystick(row.axis);
                break;
        }
        // Set after the preset because MakeJoystick clears invert; the other way round, the
        // joystick "Vertical" row would lose its inversion.
        axis.invert = row.invert;
    }
}
}  // namespace

void AddGUIAxes(InputAxes& axes) { AppendAxes(axes, kGUIAxes); }

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefault();
}

void InputManager::InitializeClass()
{
    KeyNames::CreateTables();
    SetupKeyNameMapping();
}

void InputManager::CleanupClass() { KeyNames::DestroyTables(); }

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault only appends, so without this a reset would add the 18 default axes to those
    // already present.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::MakeDefault()
{
    AppendAxes(m_Axes, kDefaultAxes);
    AddGUIAxes(m_Axes);
}

void InputManager::SetKeyState(int key, bool down)
{
    // Code 0 names no key: a press of it (an unknown name looked up by the
    // platform layer) must not count as a press of every axis key left
    // unassigned.
    if (key <= 0 || key >= kKeyCount)
        return;
    if (down)
    {
        // Only a change from up to down sets the flag, so repeated down reports for a held key do
        // not count as new presses. A release leaves the flag set, which lets Update see a key
        // tapped within one frame.
        if (!m_KeysHeld[key])
            m_KeysDownThisFrame[key] = true;
        m_KeysHeld[key] = true;
    }
    else
    {
        if (m_KeysHeld[key])
            m_KeysUpThisFrame[key] = true;
        m_KeysHeld[key] = false;
    }
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    // Reads the key flags directly rather than the axis value, so the answer does not depend on
    // ramping or inversion. The negative keys count as well.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Name == name && axis.type == InputAxis::kKeyOrButton &&
            (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
             GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton)))
            return true;
    return false;
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    // Starts at 0, which is also the answer for an unknown name. Among axes sharing the name the
    // largest magnitude wins with its sign kept: 0.4 and -0.7 give -0.7.
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name != name)
            continue;
        const float v = axis.GetValueRaw();
        // An equal magnitude later in the list does not replace an earlier one.
        if (std::fabs(v) > std::fabs(result))
            result = v;
    }
    return result;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    return IsJoystickInRange(joystick, axis) ? m_JoystickPositions[joystick][axis] : 0.0f;
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (IsJoystickInRange(joystick, axis))
        m_JoystickPositions[joystick][axis] = value;
}

void InputManager::ProcessInput()
{
    // Joystick 0 holds, per axis, the value of largest magnitude over all
    // joysticks, the lowest joystick number winning ties.
    float* combined = m_JoystickPositions[0];
    // The combined row is rebuilt from zero each time, so a position stored for joystick 0 does
    // not survive. If joystick 1 reads -0.8 and joystick 2 reads 0.8, the result stays -0.8.
    for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        combined[axis] = 0.0f;
    for (int joystick = 1; joystick < kJoystickCount; ++joystick)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (std::fabs(m_JoystickPositions[joystick][axis]) > std::fabs(combined[axis]))
                combined[axis] = m_JoystickPositions[joystick][axis];

    // Has to follow the merge, since axes with joyNum 0, the default, read the combined row.
    for (InputAxis& axis : m_Axes)
        axis.Update();
}

void InputManager::InputEndFrame()
{
    // Only the per-frame changes are cleared; held keys and joystick positions carry over until
    // they are set again.
    m_KeysDownThisFrame.reset();
    m_KeysUpThisFrame.reset();
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Forgetting held keys means the next down report for a key still held counts as a new press,
    // while a release reported first sets no up flag.
    m_KeysHeld.reset();
    InputEndFrame();
    for (float(&joystick)[kJoystickAxisCount] : m_JoystickPositions)
        for (float& position : joystick)
            position = 0.0f;
}

InputManager& GetInputManager()
{
    // The cast is unchecked, so the context's kInputManager slot must hold an InputManager.
    return static_cast<InputManager&>(GetManagerFromContext(ManagerContext::kInputManager));
}
