// Reads and writes of the process's time and input managers.
#include "ScriptAPI/VexelEngine/EngineInputState.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

namespace EngineInputState
{
namespace
{
// A process that runs no frames (the data builder enabling the behaviours
// of a scene it writes) has no input manager: there, nothing is held or
// typed and what is set goes nowhere.
InputManager* Input() { return dynamic_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager)); }
}

double GetCurTime() { return GetTimeManager().GetCurTime(); }
float GetDeltaTime() { return GetTimeManager().GetDeltaTime(); }
double GetUnscaledTime() { return GetTimeManager().GetUnscaledTime(); }
double GetUnscaledDeltaTime() { return GetTimeManager().GetUnscaledDeltaTime(); }

float GetAxisRaw(const std::string& name)
{
    InputManager* input = Input();
    return input != nullptr ? input->GetAxisRaw(name) : 0.0f;
}
bool GetButtonDown(const std::string& name)
{
    InputManager* input = Input();
    return input != nullptr && input->GetButtonDown(name);
}
bool GetKey(int key)
{
    InputManager* input = Input();
    return input != nullptr && input->GetKey(key);
}
bool GetKeyDown(int key)
{
    InputManager* input = Input();
    return input != nullptr && input->GetKeyDown(key);
}
bool GetKeyUp(int key)
{
    InputManager* input = Input();
    return input != nullptr && input->GetKeyUp(key);
}
Vector2f GetMousePosition()
{
    InputManager* input = Input();
    return input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
}
Vector4f GetMouseDelta()
{
    InputManager* input = Input();
    return input != nullptr ? input->GetMouseDelta() : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
void SetIMECompositionMode(int mode)
{
    if (InputManager* input = Input())
        input->SetIMECompositionMode(mode);
}
std::string GetCompositionString()
{
    InputManager* input = Input();
    return input != nullptr ? input->GetCompositionString() : std::string();
}
void SetCompositionCursorPos(const Vector2f& position)
{
    if (InputManager* input = Input())
        input->SetCompositionCursorPos(position);
}
}
