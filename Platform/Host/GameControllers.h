// Game controllers as joysticks: every connected controller is polled once
// per frame at the end of the input step and appears to the engine as
// joystick 1, 2, ... with four axes and sixteen named buttons. The window
// host lists its controllers through a GameControllerSource; the pause
// button toggles a flag per controller (the first four) that the next poll
// reports as button 0 and clears.
#pragma once

#include <vector>

// One controller's state as the host reads it.
struct GameControllerState
{
    bool extended = true;  // false: a basic gamepad (direction pad and face buttons only)
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // y up
    float dpadX = 0, dpadY = 0;
    bool up = false, right = false, down = false, left = false;
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftTrigger = false, rightTrigger = false;
};

class GameControllerSource
{
public:
    virtual ~GameControllerSource() = default;
    // The connected controllers, in the host's order.
    virtual std::vector<GameControllerState> Controllers() = 0;
};

extern "C"
{
// Controller set-up, once (process start).
void VexelInitJoysticks();
// Reports every connected controller (end of the input step).
void VexelUpdateJoystickData();
}

// The host's controllers; null: no controller support.
void SetGameControllerSource(GameControllerSource* source);
// The pause button of the controller at that index was pressed.
void GameControllerPausePressed(int index);

// The key names of joystick n's button b: "joystick n button b" and the
// any-joystick "joystick button b".
void JoystickButtonKeyNames(int joystick, int button, char (&named)[32], char (&any)[32]);
