// A fixture with a time manager on a fake clock and an input manager in
// the manager context, run frame by frame as the player loop does.
#pragma once

#include "Runtime/Input/InputManager.h"
#include "Tests/Runtime/Input/TimeTestSupport.h"

class InputManagerTest : public TimeManagerTest
{
protected:
    void SetUp() override
    {
        TimeManagerTest::SetUp();
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        StartRunning();
    }

    // The start of a frame after the given real time: time, then input.
    void InputFrame(double realSeconds)
    {
        Frame(realSeconds);
        input->ProcessInput();
    }

    // One whole frame: start, then the end-of-frame clear.
    void WholeFrame(double realSeconds)
    {
        InputFrame(realSeconds);
        input->InputEndFrame();
    }

    void Press(const char* key) { input->SetKeyState(StringToKey(key), true); }
    void Release(const char* key) { input->SetKeyState(StringToKey(key), false); }

    const InputAxis& Axis(size_t index) const { return input->GetAxes().at(index); }

    InputManager* input = nullptr;
};
