// An input axis: a named source of one analog value, fed by keys and
// buttons (ramped by sensitivity and gravity), by mouse movement (scaled)
// or by a joystick axis (dead zone stretched back to the full range). Game
// code asks for axes by name, so the mapping from devices to actions lives
// in the project's settings.
#pragma once

#include <string>

#include "Runtime/Input/KeyNames.h"

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) : m_Name(name) {}
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Two directions of keys ramping at 3 units per second, with snap.
    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    // One key (and an alternative) that reaches full value at once.
    void MakeButton(int key, int altKey);
    void MakeMouse(int mouseAxis);
    void MakeJoystick(int joystickAxis);

    // Recomputes value and raw value for this frame from the input
    // manager's state and the frame's delta time.
    virtual void Update();
    // Moves the value toward 0 by gravity x dt without crossing 0.
    void DoGravity(float dt);
    // The unscaled direction of a key axis, the value of any other.
    float GetValueRaw() const { return type == kKeyOrButton ? rawValue : value; }

    static const char* GetTypeString() { return "InputAxis"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Align();
        transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
        transfer.Align();
        TransferKey(transfer, negativeButton, "negativeButton");
        TransferKey(transfer, positiveButton, "positiveButton");
        TransferKey(transfer, altNegativeButton, "altNegativeButton");
        TransferKey(transfer, altPositiveButton, "altPositiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity", kSettingMetaFlags);
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        transfer.Align();
        transfer.Transfer(type, "type", kSettingMetaFlags);
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joyNum, "joyNum");
    }

    std::string m_Name;
    // Display names of the two directions; not used by the input logic.
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    // Joystick read by a joystick axis; 0 is the combination of all.
    int joyNum = 0;
    int type = kKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    // Mouse: 0 delta x, 1 delta y, 2 scroll y, 3 scroll x. Joystick: index.
    int axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    static constexpr int kSettingMetaFlags = 0x800;

    // Keys are stored by name: a code without a name is stored as the empty
    // name, and a name that is not in the table reads back as code 0.
    template <class TransferFunction>
    static void TransferKey(TransferFunction& transfer, int& key, const char* fieldName)
    {
        std::string name;
        if (transfer.IsWriting())
            name = KeyToString(key);
        transfer.Transfer(name, fieldName, kSettingMetaFlags);
        transfer.Align();
        if (transfer.IsReading())
            key = StringToKey(name);
    }
};
