// The animatable parameters of the particle modules: MinMaxCurve (a float
// over normalised age or system time, as a constant, a curve, or a random
// choice between two of either) and the cubic polynomial forms the modules
// evaluate instead of the keyframed curve: OptimizedPolynomialCurve (two
// segments, per particle per step) and PolynomialCurve (up to eight, where
// a curve is integrated once or twice). Also: their integration, value
// ranges and the real roots of a cubic.
#pragma once

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

struct OptimizedPolynomialCurve
{
    enum { kSegmentCount = 2 };
    // Each segment is a, b, c, d of a x^3 + b x^2 + c x + d.
    float segments[kSegmentCount][4] = {};
    float timeValue = 1.0f;
    float velocityValue = 0.0f;

    static bool IsValidCurve(const AnimationCurveTpl<float>& curve);
    // False, leaving the curve as it was, when the keys do not fit two
    // segments spanning [0, 1].
    bool BuildOptimizedCurve(const AnimationCurveTpl<float>& curve, float scale);

    float Evaluate(float t) const
    {
        if (t <= timeValue)
            return EvalSegment(segments[0], t);
        return EvalSegment(segments[1], t - timeValue);
    }

    void Integrate();
    float EvaluateIntegrated(float t) const;
    void DoubleIntegrate();
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    static float EvalSegment(const float s[4], float x) { return ((s[0] * x + s[1]) * x + s[2]) * x + s[3]; }
};

bool IsValidPolynomialCurve(const AnimationCurveTpl<float>& curve);
void SetPolynomialCurveToValue(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& polyCurve, float value);

struct PolynomialCurve
{
    enum { kMaxSegments = 8 };
    float segments[kMaxSegments][4] = {};
    float integrationCache[kMaxSegments] = {};
    float doubleIntegrationCache[kMaxSegments] = {};
    float times[kMaxSegments] = {};
    int segmentCount = 1;

    // False when the curve would need more than eight segments; the curve
    // is then the zero curve, so nothing reads past the tables.
    bool BuildCurve(const AnimationCurveTpl<float>& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

private:
    int FindSegment(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : times[i - 1]; }
};

void GenerateIntegrationCache(PolynomialCurve& curve);

struct MinMaxAnimationCurves
{
    AnimationCurveTpl<float> max;
    AnimationCurveTpl<float> min;
};

struct MinMaxOptimizedPolyCurves
{
    OptimizedPolynomialCurve max;
    OptimizedPolynomialCurve min;

    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

struct MinMaxPolyCurves
{
    PolynomialCurve max;
    PolynomialCurve min;

    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale,
                 short minMaxState);

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

enum ParticleSystemCurveEvalMode
{
    kEMScalar = 0,
    kEMOptimized = 1,
    kEMOptimizedMinMax = 2,
    kEMSlow = 3,
};

struct MinMaxCurve
{
    MinMaxOptimizedPolyCurves polyCurves;
    float scalar = 1.0f;
    int16_t minMaxState = kMMCScalar;
    bool isOptimizedCurve = false;
    MinMaxAnimationCurves editorCurves;

    MinMaxCurve();

    // The mode a module's template runs for this curve's state.
    ParticleSystemCurveEvalMode GetEvalMode() const
    {
        if (minMaxState == kMMCScalar)
            return kEMScalar;
        if (!isOptimizedCurve)
            return kEMSlow;
        return minMaxState == kMMCCurve ? kEMOptimized : kEMOptimizedMinMax;
    }

    // Rebuilds polyCurves from editorCurves with scalar as their scale and
    // marks them usable when both fit the optimized form.
    void BuildOptimized();

    Vector2f FindMinMax() const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }

    // The stored form keeps the keyframed curves; the polynomial forms are
    // rebuilt from them after reading.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(editorCurves.max, "maxCurve");
        transfer.Transfer(editorCurves.min, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            RepairAfterRead();
    }

    // A state that names none of the four kinds reads as the constant; an
    // undefined scale as 0 and one beyond kMaxMagnitude as that (with its
    // sign), and a curve with a key that is not a number as 0 throughout,
    // its key values and slopes beyond kMaxMagnitude brought to it; so that
    // nothing a module computes from it (a speed squared, a position after
    // a lifetime) leaves the finite. Then the polynomial forms are rebuilt.
    void RepairAfterRead();

    // The largest scale, key value and key slope a stored curve keeps.
    static constexpr float kMaxMagnitude = 1e5f;
};

// The curve's value at t for a particle whose random value for this use is
// r. The slow path writes the keyframed curves' evaluation caches, so one
// curve is evaluated by one thread at a time.
template <ParticleSystemCurveEvalMode mode>
inline float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (mode == kEMScalar)
        return curve.scalar;
    else if constexpr (mode == kEMOptimized)
        return curve.polyCurves.max.Evaluate(t);
    else if constexpr (mode == kEMOptimizedMinMax)
    {
        const float a = curve.polyCurves.min.Evaluate(t);
        const float b = curve.polyCurves.max.Evaluate(t);
        return a * (1.0f - r) + b * r;
    }
    else
    {
        const float b = curve.editorCurves.max.Evaluate(t) * curve.scalar;
        if (curve.minMaxState != kMMCTwoCurves)
            return b;
        const float a = curve.editorCurves.min.Evaluate(t) * curve.scalar;
        return a * (1.0f - r) + b * r;
    }
}

float Evaluate(const MinMaxCurve& curve, float t, float r);

void CalculateCurveRangesValue(Vector2f& range, const AnimationCurveTpl<float>& curve);
inline void CalculateMinMax(Vector2f& range, float v)
{
    if (v < range.x)
        range.x = v;
    if (v > range.y)
        range.y = v;
}
// (scale, offset) mapping the range onto [0, 1] by v * scale + offset.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d);

// A start value at normalised time tn with the particle's random fraction
// r, as emission starts particles: two constants blend by r whatever the
// optimized state, optimized curves blend their polynomial pair.
inline float EvaluateStartValue(const MinMaxCurve& curve, float tn, float r)
{
    switch (curve.minMaxState)
    {
        case kMMCScalar: return curve.scalar;
        case kMMCTwoConstants:
        {
            const float kMin = curve.editorCurves.min.GetKeyCount() > 0 ? curve.editorCurves.min.GetKey(0).value : 0.0f;
            const float kMax = curve.editorCurves.max.GetKeyCount() > 0 ? curve.editorCurves.max.GetKey(0).value : 0.0f;
            return (1.0f - r) * kMin * curve.scalar + r * kMax * curve.scalar;
        }
        default:
            if (curve.isOptimizedCurve)
                return (1.0f - r) * curve.polyCurves.min.Evaluate(tn) + r * curve.polyCurves.max.Evaluate(tn);
            return Evaluate<kEMSlow>(curve, tn, r);
    }
}
