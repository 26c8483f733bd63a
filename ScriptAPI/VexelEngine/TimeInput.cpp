// The script side of Time, Random, Input and Gyroscope: each member resolves
// its native function by name on first use and calls it.
#include "ScriptAPI/VexelEngine/TimeInput.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"

namespace VexelEngine
{
namespace
{
// Booleans from native functions count by their lowest bit only.
bool LowBit(bool value) { return (static_cast<unsigned char>(value) & 1u) != 0; }

Vector3 ToScript(const Vector3f& v) { return Vector3(v.x, v.y, v.z); }
}

float Time::time() { return VX_ICALL("VexelEngine.Time::get_time()", float (*)())(); }
float Time::deltaTime() { return VX_ICALL("VexelEngine.Time::get_deltaTime()", float (*)())(); }
float Time::unscaledTime() { return VX_ICALL("VexelEngine.Time::get_unscaledTime()", float (*)())(); }
float Time::unscaledDeltaTime() { return VX_ICALL("VexelEngine.Time::get_unscaledDeltaTime()", float (*)())(); }

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return VX_ICALL("VexelEngine.Random::RandomRangeInt(System.Int32,System.Int32)", int32_t (*)(int32_t, int32_t))(min, max);
}

float Random::value() { return VX_ICALL("VexelEngine.Random::get_value()", float (*)())(); }

Vector3 Gyroscope::gravity() const
{
    return ToScript(VX_ICALL("VexelEngine.Gyroscope::gravity_Internal(System.Int32)", Vector3f (*)(int32_t))(m_GyroIndex));
}

void Gyroscope::enabled(bool value)
{
    VX_ICALL("VexelEngine.Gyroscope::setEnabled_Internal(System.Int32,System.Boolean)", void (*)(int32_t, bool))(m_GyroIndex, value);
}

float Input::GetAxisRaw(const vx::String& axisName)
{
    return VX_ICALL("VexelEngine.Input::GetAxisRaw(System.String)", float (*)(ICallString))(axisName.Object());
}

bool Input::GetButtonDown(const vx::String& buttonName)
{
    return LowBit(VX_ICALL("VexelEngine.Input::GetButtonDown(System.String)", bool (*)(ICallString))(buttonName.Object()));
}

bool Input::GetMouseButton(int32_t button)
{
    return LowBit(VX_ICALL("VexelEngine.Input::GetMouseButton(System.Int32)", bool (*)(int32_t))(button));
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return LowBit(VX_ICALL("VexelEngine.Input::GetMouseButtonDown(System.Int32)", bool (*)(int32_t))(button));
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return LowBit(VX_ICALL("VexelEngine.Input::GetMouseButtonUp(System.Int32)", bool (*)(int32_t))(button));
}

void Input::ResetInputAxes() { VX_ICALL("VexelEngine.Input::ResetInputAxes()", void (*)())(); }

Vector3 Input::mousePosition()
{
    return ToScript(VX_ICALL("VexelEngine.Input::get_mousePosition()", Vector3f (*)())());
}

Vector3 Input::mouseScrollDelta()
{
    return ToScript(VX_ICALL("VexelEngine.Input::get_mouseScrollDelta()", Vector3f (*)())());
}

int32_t Input::touchCount() { return VX_ICALL("VexelEngine.Input::get_touchCount()", int32_t (*)())(); }

Touch Input::GetTouch(int32_t index)
{
    return VX_ICALL("VexelEngine.Input::GetTouch(System.Int32)", Touch (*)(int32_t))(index);
}

void Input::multiTouchEnabled(bool value)
{
    VX_ICALL("VexelEngine.Input::set_multiTouchEnabled(System.Boolean)", void (*)(bool))(value);
}

void Input::imeCompositionMode(IMECompositionMode value)
{
    VX_ICALL("VexelEngine.Input::set_imeCompositionMode(VexelEngine.IMECompositionMode)", void (*)(int32_t))(
        static_cast<int32_t>(value));
}

vx::String Input::compositionString()
{
    return vx::String(VX_ICALL("VexelEngine.Input::get_compositionString()", ScriptingStringPtr (*)())());
}

void Input::compositionCursorPos(Vector2 value)
{
    const Vector2f native(value.x, value.y);
    VX_ICALL("VexelEngine.Input::INTERNAL_set_compositionCursorPos(VexelEngine.Vector2&)", void (*)(const Vector2f&))(native);
}

int32_t Input::mainGyroIndex_Internal()
{
    return VX_ICALL("VexelEngine.Input::mainGyroIndex_Internal()", int32_t (*)())();
}

vx::Ref<Gyroscope> Input::gyro()
{
    if (m_MainGyro.IsNull())
        m_MainGyro = vx::New<Gyroscope>(mainGyroIndex_Internal());
    return m_MainGyro;
}

VX_REGISTER_CLASS(Gyroscope, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD_NAMED(enabled, "set_enabled");
    VX_FIELD(m_GyroIndex, vx::kFieldPrivate);
}
}
