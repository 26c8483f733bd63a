// The native functions behind Time, Random, Input and Gyroscope: the
// bodies that the native-function registry enters under
// "VexelEngine.Time::...", "VexelEngine.Random::...",
// "VexelEngine.Input::..." and "VexelEngine.Gyroscope::...". They read the
// time and input managers and the host's touch and motion layer.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropDeltaTime();
float Time_Get_Custom_PropUnscaledTime();
float Time_Get_Custom_PropUnscaledDeltaTime();

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max);
float Random_Get_Custom_PropValue();

float Input_CUSTOM_GetAxisRaw(ICallString axisName);
bool Input_CUSTOM_GetButtonDown(ICallString buttonName);
bool Input_CUSTOM_GetMouseButton(int32_t button);
bool Input_CUSTOM_GetMouseButtonDown(int32_t button);
bool Input_CUSTOM_GetMouseButtonUp(int32_t button);
void Input_CUSTOM_ResetInputAxes();
Vector3f Input_Get_Custom_PropMousePosition();
Vector3f Input_Get_Custom_PropMouseScrollDelta();
int32_t Input_Get_Custom_PropTouchCount();
VexelEngine::Touch Input_CUSTOM_GetTouch(int32_t index);
void Input_Set_Custom_PropMultiTouchEnabled(bool value);
void Input_Set_Custom_PropImeCompositionMode(int32_t value);
ScriptingStringPtr Input_Get_Custom_PropCompositionString();
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& value);
int32_t Input_CUSTOM_mainGyroIndex_Internal();

Vector3f Gyroscope_CUSTOM_gravity_Internal(int32_t index);
void Gyroscope_CUSTOM_setEnabled_Internal(int32_t index, bool enabled);

// The generator's four words. It is seeded from the calendar time once at
// process start; SeedRandomGenerator applies the same rule to any seed
// (x = seed, then y, z and w each the previous times 1812433253 plus 1).
struct RandomState
{
    uint32_t x, y, z, w;
};
void SeedRandomGenerator(uint32_t seed);
RandomState GetRandomState();
