// Game controllers as joysticks (see GameControllers.h).
#include "Platform/Host/GameControllers.h"

#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// Turns each polled controller state into joystick axis positions and key states on the input
// manager. The host sets a source, which is not owned here, and the update reads it; without a
// source the update does nothing. Pause presses arrive between polls, so they wait in flags that
// the next report consumes.
bool gJoysticksInited = false;
GameControllerSource* gGameControllerSource = nullptr;
bool gPausedJoysticks[4] = {};

InputManager* Input() { return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager)); }

void ReportAxis(int joystick, int axis, float value)
{
    if (InputManager* input = Input())
        input->SetJoystickPosition(joystick, axis, value);
}

void ReportButton(int joystick, int button, bool pressed)
{
    InputManager* input = Input();
    if (input == nullptr)
        return;
    char named[32];
    char any[32];
    JoystickButtonKeyNames(joystick, button, named, any);
    input->SetKeyState(StringToKey(named), pressed);
    input->SetKeyState(StringToKey(any), pressed);
}

void ReportController(const GameControllerState& pad, int index)
{
    // Index 0 becomes joystick 1.
    const int joystick = index + 1;
    if (pad.extended)
    {
        ReportAxis(joystick, 0, pad.leftX);
        // The pad's y grows upwards and the joystick's downwards, so a stick at 0.5 is reported as
        // -0.5.
        ReportAxis(joystick, 1, -pad.leftY);
        ReportAxis(joystick, 2, pad.rightX);
        ReportAxis(joystick, 3, -pad.rightY);
    }
    else
    {
        // A basic pad has no sticks, so its direction pad drives the first two axes; axes 2 and 3
        // are left unreported.
        ReportAxis(joystick, 0, pad.dpadX);
        ReportAxis(joystick, 1, -pad.dpadY);
    }
    ReportButton(joystick, 4, pad.up);
    ReportButton(joystick, 5, pad.right);
    ReportButton(joystick, 6, pad.down);
    ReportButton(joystick, 7, pad.left);
    ReportButton(joystick, 14, pad.a);
    ReportButton(joystick, 13, pad.b);
    ReportButton(joystick, 12, pad.y);
    ReportButton(joystick, 15, pad.x);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
    if (pad.extended)
    {
        ReportButton(joystick, 10, pad.leftTrigger);
        ReportButton(joystick, 11, pad.rightTrigger);
    }
    // The range test comes first to keep the read inside the array; a fifth controller reports
    // button 0 as released.
    const bool paused = index < 4 && gPausedJoysticks[index];
    ReportButton(joystick, 0, paused);
    // Clearing the flag makes the next poll report the release, unless pause was pressed again.
    if (index < 4)
        gPausedJoysticks[index] = false;
}
}

extern "C" void VexelInitJoysticks()
{
    if (gJoysticksInited)
        return;
    gJoysticksInited = true;
}

extern "C" void VexelUpdateJoystickData()
{
    if (gGameControllerSource == nullptr)
        return;
    const std::vector<GameControllerState> controllers = gGameControllerSource->Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        ReportController(controllers[i], int(i));
}

void SetGameControllerSource(GameControllerSource* source) { gGameControllerSource = source; }

void GameControllerPausePressed(int index)
{
    if (index >= 0 && index < 4)
        gPausedJoysticks[index] = !gPausedJoysticks[index];
}

void JoystickButtonKeyNames(int joystick, int button, char (&named)[32], char (&any)[32])
{
    // The array references keep sizeof at 32, so a longer name would be cut, not overrun.
    std::snprintf(named, sizeof(named), "joystick %d button %d", joystick, button);
    std::snprintf(any, sizeof(any), "joystick button %d", button);
}
