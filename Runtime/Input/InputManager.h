// The input manager: the engine's per-frame input state (held, went-down
// and went-up bits per key code, mouse position and deltas, joystick axes,
// the quit request and the input-method values of the script side) and the
// project's list of input axes. The platform layer and the touch-to-mouse
// simulation write the raw state; ProcessInput combines the joysticks and
// updates the axes at the start of a frame; InputEndFrame clears the
// per-frame state at its end.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

typedef std::vector<InputAxis> InputAxes;

// Appends the two "Submit" axes and the "Cancel" axis.
void AddGUIAxes(InputAxes& axes);

class InputManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(InputManager, GlobalGameManager, 13, false)
    VX_DECLARE_TRANSFER_REDIRECTS(InputManager)
public:
    enum
    {
        kJoystickAxisCount = 20,
    };

    InputManager(MemLabelId label, ObjectCreationMode mode);

    // Builds the key-name tables; runs before any manager is made.
    static void InitializeClass();
    static void CleanupClass();

    // Clears all input state but the mouse position.
    void CheckConsistency() override { ResetInputAxes(); }
    // Replaces the axes by the default list.
    void Reset() override;

    // Records a press or a release; a repeated one sets no per-frame bit.
    void SetKeyState(int key, bool down);
    bool GetKey(int key) const { return IsKeyInRange(key) && m_KeysHeld[key]; }
    bool GetKeyDown(int key) const { return IsKeyInRange(key) && m_KeysDownThisFrame[key]; }
    bool GetKeyUp(int key) const { return IsKeyInRange(key) && m_KeysUpThisFrame[key]; }

    // Whether a key of a key-type axis of that name went down this frame.
    bool GetButtonDown(const std::string& name) const;
    // The raw value of largest magnitude among the axes of that name.
    float GetAxisRaw(const std::string& name) const;

    float GetJoystickPosition(int joystick, int axis) const;
    void SetJoystickPosition(int joystick, int axis, float value);

    // Start of frame: combines the joysticks, then updates every axis.
    void ProcessInput();
    // End of frame: clears the went-down and went-up bits and the deltas.
    void InputEndFrame();
    // Clears all input state except the mouse position.
    void ResetInputAxes();
    // Appends the default axes.
    void MakeDefault();

    // Delta x, delta y, scroll x, scroll y of this frame.
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }
    // Pixels, origin at the bottom-left corner.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool textFieldInput) { m_TextFieldInput = textFieldInput; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetTouchesDriveMouse() const { return m_TouchesDriveMouse; }
    void SetTouchesDriveMouse(bool drive) { m_TouchesDriveMouse = drive; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }

    InputAxes& GetAxes() { return m_Axes; }
    const InputAxes& GetAxes() const { return m_Axes; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Axes, "m_Axes", 0x800);
    }

private:
    typedef std::bitset<kKeyCount> KeyBits;

    static bool IsKeyInRange(int key) { return key >= 0 && key < kKeyCount; }
    static bool IsJoystickInRange(int joystick, int axis)
    {
        return joystick >= 0 && joystick < kJoystickCount && axis >= 0 && axis < kJoystickAxisCount;
    }

    InputAxes m_Axes;
    KeyBits m_KeysHeld;
    KeyBits m_KeysDownThisFrame;
    KeyBits m_KeysUpThisFrame;
    Vector4f m_MouseDelta{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickPositions[kJoystickCount][kJoystickAxisCount] = {};
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    bool m_TextFieldInput = false;
    int m_IMECompositionMode = 0;
    bool m_ShouldQuit = false;
    bool m_TouchesDriveMouse = true;
};

// The input manager of the manager context.
InputManager& GetInputManager();
