// Mathf: the script-facing single-precision math functions, with the exact
// NaN, rounding and saturation rules that script code observes.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace VexelEngine
{
// A script class of static functions only: it has no instances.
class Mathf : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Mathf, vx::ScriptObject)
    Mathf() = delete;

    static float Sin(float f);
    static float Cos(float f);
    static float Sqrt(float f);
    static float Abs(float f);
    // When a comparison fails (a NaN argument) the first argument wins.
    static float Min(float a, float b) { return a >= b ? b : a; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a <= b ? b : a; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static float Pow(float f, float p);
    static float Log(float f, float p);
    static float Floor(float f);
    static float Round(float f);
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }
    // min is not compared with max; a NaN value gives min.
    static float Clamp(float value, float min, float max)
    {
        if (!(value >= min))
            return min;
        if (!(value <= max))
            return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }
    static bool Approximately(float a, float b);
    // maxSpeed and deltaTime default to infinity and Time.deltaTime on the
    // script side; callers always pass them.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float Repeat(float t, float length);
    static float InverseLerp(float from, float to, float value);
};
}
