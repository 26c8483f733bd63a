// Reads and writes of the process's time and input managers.
#include "ScriptAPI/VexelEngine/EngineInputState.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

namespace EngineInputState
{
double GetCurTime() { return GetTimeManager().GetCurTime(); }
float GetDeltaTime() { return GetTimeManager().GetDeltaTime(); }
double GetUnscaledTime() { return GetTimeManager().GetUnscaledTime(); }
double GetUnscaledDeltaTime() { return GetTimeManager().GetUnscaledDeltaTime(); }

float GetAxisRaw(const std::string& name) { return GetInputManager().GetAxisRaw(name); }
bool GetButtonDown(const std::string& name) { return GetInputManager().GetButtonDown(name); }
bool GetKey(int key) { return GetInputManager().GetKey(key); }
bool GetKeyDown(int key) { return GetInputManager().GetKeyDown(key); }
bool GetKeyUp(int key) { return GetInputManager().GetKeyUp(key); }
Vector2f GetMousePosition() { return GetInputManager().GetMousePosition(); }
Vector4f GetMouseDelta() { return GetInputManager().GetMouseDelta(); }
void SetIMECompositionMode(int mode) { GetInputManager().SetIMECompositionMode(mode); }
std::string GetCompositionString() { return GetInputManager().GetCompositionString(); }
void SetCompositionCursorPos(const Vector2f& position) { GetInputManager().SetCompositionCursorPos(position); }
}
