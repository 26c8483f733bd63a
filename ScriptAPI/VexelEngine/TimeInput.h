// Time, Random, Input, Touch and Gyroscope: the frame clock, the uniform
// random source, and touches, the simulated mouse, named input axes and the
// motion sensor as scripts see them. Every member that needs the engine
// calls its one registered native function. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class Time
{
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
};

class Random
{
public:
    // [min, max) when min < max, (max, min] when min > max, min when equal.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // Uniform in [0, 1]: 1.0 itself can come out.
    static float value();
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

// Ten 32-bit words, the layout of the host's touch record.
struct Touch
{
    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0.0f;
    int32_t m_TapCount = 0;
    TouchPhase m_Phase = TouchPhase::Began;

    int32_t fingerId() const { return m_FingerId; }
    Vector2 position() const { return m_Position; }
    TouchPhase phase() const { return m_Phase; }
};
static_assert(sizeof(Touch) == 10 * 4, "a touch is ten 32-bit words");

class Gyroscope : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Gyroscope, vx::ScriptObject)
    explicit Gyroscope(int32_t index) : m_GyroIndex(index) {}

    // The last gravity vector of the motion sensors, whatever the index.
    Vector3 gravity() const;
    // True starts the motion updates, false stops them.
    void enabled(bool value);

    int32_t m_GyroIndex = 0;
};

class Input
{
public:
    static float GetAxisRaw(const vx::String& axisName);
    static bool GetButtonDown(const vx::String& buttonName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static void ResetInputAxes();
    static Vector3 mousePosition();
    static Vector3 mouseScrollDelta();
    static bool mousePresent() { return !touchSupported(); }
    static bool touchSupported() { return true; }
    static int32_t touchCount();
    // Raises "Index out of bounds." for an index outside [0, touchCount).
    static Touch GetTouch(int32_t index);
    static void multiTouchEnabled(bool value);
    static void imeCompositionMode(IMECompositionMode value);
    static vx::String compositionString();
    static void compositionCursorPos(Vector2 value);
    static int32_t mainGyroIndex_Internal();
    // Made on first read and kept; reading does not start the sensors.
    static vx::Ref<Gyroscope> gyro();

    static inline vx::Ref<Gyroscope> m_MainGyro;
};
}
