// The values of the time and input managers that the native functions of
// Time and Input read and write, reached without the engine object headers
// (whose script-wrapper declarations the scripting layer replaces).
#pragma once

#include <string>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace EngineInputState
{
double GetCurTime();
float GetDeltaTime();
double GetUnscaledTime();
double GetUnscaledDeltaTime();

float GetAxisRaw(const std::string& name);
bool GetButtonDown(const std::string& name);
bool GetKey(int key);
bool GetKeyDown(int key);
bool GetKeyUp(int key);
Vector2f GetMousePosition();
// Delta x, delta y, scroll x, scroll y.
Vector4f GetMouseDelta();
void SetIMECompositionMode(int mode);
std::string GetCompositionString();
void SetCompositionCursorPos(const Vector2f& position);
}
