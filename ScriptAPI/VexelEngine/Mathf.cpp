// Mathf bodies that go through the C math library in double precision or
// hold more than one step.
#include "ScriptAPI/VexelEngine/Mathf.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
namespace
{
// The C library works on the widened argument; results round to float.
double Wide(float f) { return static_cast<double>(f); }
float Narrow(double d) { return static_cast<float>(d); }

// Double to int as the script runtime converts: saturating, NaN gives 0.
int32_t SaturateToInt(double d)
{
    // NaN fails every ordered comparison, so it would pass both range tests below and reach the
    // cast, where its result is undefined.
    if (std::isnan(d))
        return 0;
    // The bound is 2^31, one more than INT32_MAX and exact in a double. CeilToInt(3e9f) stops here
    // and gives 2147483647.
    if (d >= 2147483648.0)
        return INT32_MAX;
    // Strictly less, because -2147483648 itself fits an int32_t and may go on to the cast.
    if (d < -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(d);
}
}

float Mathf::Sin(float f) { return Narrow(std::sin(Wide(f))); }
float Mathf::Cos(float f) { return Narrow(std::cos(Wide(f))); }
float Mathf::Sqrt(float f) { return Narrow(std::sqrt(Wide(f))); }
float Mathf::Abs(float f) { return std::fabs(f); }
float Mathf::Pow(float f, float p) { return Narrow(std::pow(Wide(f), Wide(p))); }
float Mathf::Floor(float f) { return Narrow(std::floor(Wide(f))); }
// std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. RoundToInt follows the
// same rule.
float Mathf::Round(float f) { return Narrow(std::round(Wide(f))); }
int32_t Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(Wide(f))); }
int32_t Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(Wide(f))); }
int32_t Mathf::RoundToInt(float f) { return SaturateToInt(std::round(Wide(f))); }

float Mathf::Log(float f, float p)
{
    // The division is done in double and narrowed before the zero test, so a quotient too small
    // for a float is also caught there. Log(1, 0.5) divides 0 by a negative number, giving -0,
    // which leaves as +0.
    const float quotient = Narrow(std::log(Wide(f)) / std::log(Wide(p)));
    // A zero quotient of either sign is +0.
    return quotient == 0.0f ? 0.0f : quotient;
}

bool Mathf::Approximately(float a, float b)
{
    // The tolerance grows with the larger magnitude: around 1000 it is about 0.001. The small
    // constant keeps it above zero, without which the strict comparison would call 0 and 0
    // different. Two equal infinities give false, since their difference is NaN.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), 9.40395481e-38f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Keeps omega finite, at most about 20000. The literal has to be the first argument: Max
    // returns that one when smoothTime is NaN.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x).
    const float decay = 1.0f / (((1.0f + x) + (0.48f * x) * x) + ((0.235f * x) * x) * x);
    float change = current - target;
    const float requested = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Shifts the working target to match the clamped change; requested keeps the caller's value
    // for the test at the end. With current 0, target 10, maxSpeed 5 and smoothTime 1, change goes
    // from -10 to -5 and the working target becomes 5.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    // temp already holds the old velocity, so it must be computed before this line overwrites it.
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never move past the requested target.
    if ((requested - current > 0.0f) == (output > requested))
    {
        output = requested;
        currentVelocity = (output - requested) / deltaTime;
    }
    return output;
}

// Flooring rounds down for negative t too, so the result wraps upwards: Repeat(-1, 3) is -1 + 3 =
// 2, and Repeat(7, 3) is 1.
float Mathf::Repeat(float t, float length) { return t - std::floor(t / length) * length; }

float Mathf::InverseLerp(float from, float to, float value)
{
    // Written as a negation so that NaN endpoints come in here as well. A NaN value gives 0 in
    // this branch and 1 in the descending one.
    if (!(from >= to))
    {
        if (!(value >= from))
            return 0.0f;
        if (!(value <= to))
            return 1.0f;
        return (value - from) / (to - from);
    }
    if (from > to)
    {
        if (!(value >= to))
            return 1.0f;
        if (!(value <= from))
            return 0.0f;
        // Measured from the low end and then flipped: InverseLerp(20, 10, 12) is 1 - 2 / 10 = 0.8.
        return 1.0f - (value - to) / (from - to);
    }
    // Reached only when from equals to, where either formula would divide by zero.
    return 0.0f;
}

VX_REGISTER_CLASS(Mathf, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(Sin);
    VX_METHOD(Cos);
    VX_METHOD(Sqrt);
    VX_METHOD(Abs);
    // Min, Max and Clamp exist for float and int32_t, so each entry spells out the signature that
    // picks its overload.
    VX_OVERLOAD(Min, float (*)(float, float));
    VX_OVERLOAD(Min, int32_t (*)(int32_t, int32_t));
    VX_OVERLOAD(Max, float (*)(float, float));
    VX_OVERLOAD(Max, int32_t (*)(int32_t, int32_t));
    VX_METHOD(Pow);
    VX_METHOD(Log);
    VX_METHOD(Floor);
    VX_METHOD(Round);
    VX_METHOD(CeilToInt);
    VX_METHOD(FloorToInt);
    VX_METHOD(RoundToInt);
    VX_METHOD(Sign);
    VX_OVERLOAD(Clamp, float (*)(float, float, float));
    VX_OVERLOAD(Clamp, int32_t (*)(int32_t, int32_t, int32_t));
    VX_METHOD(Clamp01);
    VX_METHOD(Lerp);
    VX_METHOD(Approximately);
    VX_METHOD(SmoothDamp);
    VX_METHOD(Repeat);
    VX_METHOD(InverseLerp);
}
}
