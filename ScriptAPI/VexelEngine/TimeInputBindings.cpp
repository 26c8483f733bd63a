// The native functions of Time, Random, Input and Gyroscope, and the
// process's random generator.
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"

#include <ctime>
#include <string>

#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/TouchInput.h"
#include "ScriptAPI/VexelEngine/EngineInputState.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

// ---- Time -----------------------------------------------------------------------

float Time_Get_Custom_PropTime() { return static_cast<float>(EngineInputState::GetCurTime()); }
float Time_Get_Custom_PropDeltaTime() { return EngineInputState::GetDeltaTime(); }
float Time_Get_Custom_PropUnscaledTime() { return static_cast<float>(EngineInputState::GetUnscaledTime()); }
float Time_Get_Custom_PropUnscaledDeltaTime() { return static_cast<float>(EngineInputState::GetUnscaledDeltaTime()); }

// ---- Random ---------------------------------------------------------------------

namespace
{
constexpr uint32_t kSeedMultiplier = 1812433253u;

RandomState gRandom;

// Seeded before any script runs; two processes started within the same
// second draw the same numbers.
const bool gRandomSeeded = (SeedRandomGenerator(static_cast<uint32_t>(std::time(nullptr))), true);

// One xorshift128 step; yields the new w.
uint32_t NextRandom()
{
    uint32_t t = gRandom.x ^ (gRandom.x << 11);
    t ^= t >> 8;
    gRandom.x = gRandom.y;
    gRandom.y = gRandom.z;
    gRandom.z = gRandom.w;
    gRandom.w = gRandom.w ^ (gRandom.w >> 19) ^ t;
    return gRandom.w;
}
}

void SeedRandomGenerator(uint32_t seed)
{
    gRandom.x = seed;
    gRandom.y = gRandom.x * kSeedMultiplier + 1u;
    gRandom.z = gRandom.y * kSeedMultiplier + 1u;
    gRandom.w = gRandom.z * kSeedMultiplier + 1u;
}

RandomState GetRandomState()
{
    (void)gRandomSeeded;
    return gRandom;
}

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    // Differences and remainders are unsigned 32-bit; the sums wrap.
    const uint32_t umin = static_cast<uint32_t>(min);
    const uint32_t umax = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int32_t>(umin + NextRandom() % (umax - umin));
    if (min > max)
        return static_cast<int32_t>(umin - NextRandom() % (umin - umax));
    return min;
}

float Random_Get_Custom_PropValue()
{
    // The 23 low bits scaled by 1/8388607: all ones give exactly 1.0.
    constexpr float kScale = 1.0f / 8388607.0f;
    return static_cast<float>(NextRandom() & 0x7FFFFFu) * kScale;
}

// ---- Input ----------------------------------------------------------------------

float Input_CUSTOM_GetAxisRaw(ICallString axisName) { return EngineInputState::GetAxisRaw(axisName.AsUTF8()); }

bool Input_CUSTOM_GetButtonDown(ICallString buttonName) { return EngineInputState::GetButtonDown(buttonName.AsUTF8()); }

namespace
{
// The key code of a mouse button; -1, which no key set holds, for a button
// whose code would fall outside the 570 key codes.
constexpr int kLastMouseButton = 569 - kMouseButton0Key;
int MouseButtonKey(int32_t button)
{
    return button >= 0 && button <= kLastMouseButton ? kMouseButton0Key + button : -1;
}
}

bool Input_CUSTOM_GetMouseButton(int32_t button)
{
    const int key = MouseButtonKey(button);
    return EngineInputState::GetKey(key) || EngineInputState::GetKeyDown(key);
}

bool Input_CUSTOM_GetMouseButtonDown(int32_t button) { return EngineInputState::GetKeyDown(MouseButtonKey(button)); }

bool Input_CUSTOM_GetMouseButtonUp(int32_t button) { return EngineInputState::GetKeyUp(MouseButtonKey(button)); }

void Input_CUSTOM_ResetInputAxes() { ResetInput(); }

Vector3f Input_Get_Custom_PropMousePosition()
{
    const Vector2f position = EngineInputState::GetMousePosition();
    return Vector3f(position.x, position.y, 0.0f);
}

Vector3f Input_Get_Custom_PropMouseScrollDelta()
{
    const Vector4f delta = EngineInputState::GetMouseDelta();
    return Vector3f(delta.z, delta.w, 0.0f);
}

int32_t Input_Get_Custom_PropTouchCount() { return GetTouchCount(); }

VexelEngine::Touch Input_CUSTOM_GetTouch(int32_t index)
{
    VexelEngine::Touch result;
    if (index < 0 || index >= GetTouchCount())
        Scripting::RaiseMonoException("Index out of bounds.");
    ::Touch touch;
    if (!GetTouch(index, touch))
        Scripting::RaiseMonoException("Internal error.");
    result.m_FingerId = touch.fingerId;
    result.m_Position = VexelEngine::Vector2(touch.position.x, touch.position.y);
    result.m_RawPosition = VexelEngine::Vector2(touch.rawPosition.x, touch.rawPosition.y);
    result.m_PositionDelta = VexelEngine::Vector2(touch.positionDelta.x, touch.positionDelta.y);
    result.m_TimeDelta = touch.timeDelta;
    result.m_TapCount = touch.tapCount;
    result.m_Phase = static_cast<VexelEngine::TouchPhase>(touch.phase);
    return result;
}

void Input_Set_Custom_PropMultiTouchEnabled(bool value) { SetMultiTouchEnabled(value); }

void Input_Set_Custom_PropImeCompositionMode(int32_t value) { EngineInputState::SetIMECompositionMode(value); }

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    const std::string text = EngineInputState::GetCompositionString();
    return vx::String(text.data(), text.size()).Object();
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& value)
{
    EngineInputState::SetCompositionCursorPos(value);
}

int32_t Input_CUSTOM_mainGyroIndex_Internal() { return GetGyro(); }

// ---- Gyroscope ------------------------------------------------------------------

Vector3f Gyroscope_CUSTOM_gravity_Internal(int32_t index) { return GetGravity(index); }

void Gyroscope_CUSTOM_setEnabled_Internal(int32_t index, bool enabled) { SetGyroEnabled(index, enabled); }
