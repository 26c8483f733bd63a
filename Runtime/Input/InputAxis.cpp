// The axis presets and the per-frame update of key, mouse and joystick
// axes. All arithmetic is single precision.
#include "Runtime/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

// Turns key, mouse or joystick state into one axis value per frame. The presets choose the type
// and tuning, and Update combines them with the input manager's state and the frame's delta time.
// Key axes ramp from the value kept since the previous frame, while mouse and joystick axes
// compute theirs afresh. Inversion is applied last and taken off again when the next Update
// starts.
void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int key, int altKey)
{
    positiveButton = key;
    negativeButton = 0;
    altPositiveButton = altKey;
    altNegativeButton = 0;
    type = kKeyOrButton;
    // The ramp is so steep that an ordinary frame covers the whole range: 0.016 s gives a step of
    // 16, which Update clamps to 1.
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    gravity = 0.0f;
    dead = 0.19f;
    sensitivity = 1.0f;
    snap = false;
    invert = false;
}

void InputAxis::DoGravity(float dt)
{
    // With zero gravity a released key axis holds its last value.
    if (gravity == 0.0f)
        return;
    const float g = dt * gravity;
    if (value > 0.0f)
        value = std::max(value - g, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + g, 0.0f);
}

void InputAxis::Update()
{
    const float dt = GetTimeManager().GetDeltaTime();
    const InputManager& input = GetInputManager();

    // Undo last frame's inversion so the steps below see the plain value.
    if (invert)
        value = -value;

    switch (type)
    {
        case kJoystickAxis:
        {
            const float position = input.GetJoystickPosition(joyNum, axis);
            rawValue = position;
            // Scaling comes before the clamp and the dead zone, so both act on the scaled
            // position. With dead at 0.19, 0.1 gives 0 and 0.595 gives 0.405 / 0.81 = 0.5.
            const float v = position * sensitivity;
            if (v > 1.0f)
                value = 1.0f;
            else if (v < -1.0f)
                value = -1.0f;
            else if (-dead < v && v < dead)
                value = 0.0f;
            // Outside the dead zone the magnitude is stretched back to [0, 1].
            else if (v > 0.0f)
                value = (v - dead) / (1.0f - dead);
            else
                value = -((-v - dead) / (1.0f - dead));
            break;
        }
        case kMouseMovement:
        {
            const Vector4f& delta = input.GetMouseDelta();
            const float m = axis == 0 ? delta.x : axis == 1 ? delta.y : axis == 3 ? delta.z : delta.w;
            rawValue = m;
            // Not clamped: a delta of 30 at sensitivity 0.1 gives 3.
            value = m * sensitivity;
            break;
        }
        case kKeyOrButton:
        {
            // A key pressed and released within one frame still counts for
            // that frame.
            auto pressed = [&input](int key) { return input.GetKey(key) || input.GetKeyDown(key); };
            const bool positive = pressed(positiveButton) || pressed(altPositiveButton);
            const bool negative = pressed(negativeButton) || pressed(altNegativeButton);
            rawValue = 0.0f;
            // Opposite keys together freeze the value where it is, without gravity, while the raw
            // value reads 0.
            if (positive && negative)
                break;
            if (positive)
            {
                // Snapping spends this frame on reaching 0 and the ramp starts on the next one;
                // the raw value is already 1.
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    // From -0.5 with dt 0.1 and both speeds at 3, the first step gives -0.2 and,
                    // still being negative, the second gives 0.1.
                    value += dt * sensitivity;
                    // Returning from the opposite side uses both speeds.
                    if (value < 0.0f)
                        value += dt * gravity;
                }
                value = std::min(value, 1.0f);
                rawValue = 1.0f;
            }
            else if (negative)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= dt * sensitivity;
                    if (value > 0.0f)
                        value -= dt * gravity;
                }
                value = std::max(value, -1.0f);
                rawValue = -1.0f;
            }
            else
                DoGravity(dt);
            break;
        }
        default:
            break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}
