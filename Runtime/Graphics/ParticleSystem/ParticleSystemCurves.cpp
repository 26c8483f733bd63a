// Building, integrating and bounding the particle modules' cubic curves.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// How far the first and last key may lie from 0 and 1 and still count as on them. The two-segment
// form takes both ends for granted, since it stores just the one time that splits its segments.
const float kPolyKeyTimeTolerance = 0.0001f;
const float kPolyLastSegmentEnd = 1.01f;

// Writes the cubic between keys i and i + 1 as coefficients from the highest power down, so out[3]
// is the constant term. Its variable is the time since key i, not the curve time, so evaluation
// has to subtract the segment's start first.
void HermiteSegment(const AnimationCurveTpl<float>& curve, int i, float scale, float out[4])
{
    AnimationCurveTpl<float>::Cache cache;
    curve.CalculateCacheData(cache, i, i + 1, 0.0f);
    for (int c = 0; c < 4; ++c)
        out[c] = cache.coeff[c] * scale;
}

void ConstantSegment(float value, float out[4])
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = value;
}

// The range of an integrated segment over [0, length]: its value where the
// derivative (the curve itself) vanishes inside, and at its end.
void WidenByIntegratedSegment(Vector2f& range, const float s[4], float length, float base)
{
    float roots[3];
    // The factors 4, 3 and 2 undo the divisions made by Integrate and give back the original
    // curve, whose zeros are the turning points of the integral. The coefficients must therefore
    // already be integrated. The segment's start is not tested here, as the caller's range already
    // holds it.
    const int n = CubicPolynomialRootsGeneric(roots, 4.0 * s[0], 3.0 * s[1], 2.0 * s[2], s[3]);
    const auto value = [&](float x) { return base + x * (s[3] + x * (s[2] + x * (s[1] + x * s[0]))); };
    for (int i = 0; i < n; ++i)
        if (roots[i] > 0.0f && roots[i] < length)
            CalculateMinMax(range, value(roots[i]));
    CalculateMinMax(range, value(length));
}

// Samples at steps of 0.05 up to t = 1 instead of solving for turning points, so an extreme
// between two samples can be slightly underestimated. The range starts at 0 because the double
// integral is 0 at t = 0.
template <class Curve>
Vector2f SampledDoubleIntegratedRange(const Curve& curve)
{
    Vector2f range(0.0f, 0.0f);
    for (int i = 1; i <= 20; ++i)
        CalculateMinMax(range, curve.EvaluateDoubleIntegrated(static_cast<float>(i) * 0.05f));
    return range;
}

// The smallest range holding both inputs: (0, 2) and (-1, 1) give (-1, 2). A value blended between
// a max and a min curve stays inside it as well.
Vector2f UnionRange(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::min(a.x, b.x), std::max(a.y, b.y));
}
}  // namespace

// Tells whether two cubic segments can hold the curve. None or one key passes whatever its time,
// as the result is constant; two or three keys must span 0 to 1 within the tolerance.
bool IsValidPolynomialCurve(const AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n <= 1)
        return true;
    if (n > 3)
        return false;
    return std::fabs(curve.GetKey(0).time) <= kPolyKeyTimeTolerance &&
           std::fabs(curve.GetKey(n - 1).time - 1.0f) <= kPolyKeyTimeTolerance;
}

bool OptimizedPolynomialCurve::IsValidCurve(const AnimationCurveTpl<float>& curve)
{
    return IsValidPolynomialCurve(curve);
}

// On an unsuitable curve it returns false before the reset, so the previous segments stay as they
// were. The scale is multiplied into the coefficients, which means a changed scale needs a
// rebuild.
bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurveTpl<float>& curve, float scale)
{
    if (!IsValidPolynomialCurve(curve))
        return false;
    *this = OptimizedPolynomialCurve();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        ConstantSegment(scale * curve.GetKey(0).value, segments[0]);
        ConstantSegment(scale * curve.GetKey(0).value, segments[1]);
        return true;
    }
    // With two keys the second segment is a copy of the first and the split below is 1, so it adds
    // nothing for t up to 1. With keys at 0, 0.3 and 1 the split is 0.3 and each segment has its
    // own cubic.
    for (int i = 0; i < kSegmentCount; ++i)
    {
        if (i + 1 < n)
            HermiteSegment(curve, i, scale, segments[i]);
        else
            std::copy(segments[i - 1], segments[i - 1] + 4, segments[i]);
    }
    timeValue = n == 3 ? curve.GetKey(1).time : 1.0f;
    return true;
}

// Two equal keys at 0 and 1 meet the two-segment rule, so the build here succeeds. It uses a scale
// of 1; a MinMaxCurve with another scalar has to run BuildOptimized afterwards.
void SetPolynomialCurveToValue(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& polyCurve, float value)
{
    const AnimationCurveTpl<float>::Keyframe keys[2] = {{0.0f, value}, {1.0f, value}};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    polyCurve.BuildOptimizedCurve(curve, 1.0f);
}

// Turns each cubic into its antiderivative in place, with one factor of x taken out: ax^3 + bx^2 +
// cx + d becomes x(a/4 x^3 + b/3 x^2 + c/2 x + d). The last coefficient needs no change. Calling
// it twice would divide twice, and plain evaluation no longer works afterwards.
void OptimizedPolynomialCurve::Integrate()
{
    for (auto& s : segments)
    {
        s[0] /= 4.0f;
        s[1] /= 3.0f;
        s[2] /= 2.0f;
    }
}

// Adds the part of t inside the first segment (w) to the part past the split (u), so no branch is
// needed. For a constant 2 split at 0.5, t = 0.75 gives w = 0.5 and u = 0.25, hence 1 + 0.5 = 1.5.
float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const float w = std::min(t, timeValue);
    const float u = std::max(0.0f, t - timeValue);
    const float* s0 = segments[0];
    const float* s1 = segments[1];
    return w * (s0[3] + w * (s0[2] + w * (s0[1] + w * s0[0]))) + u * (s1[3] + u * (s1[2] + u * (s1[1] + u * s1[0])));
}

// Starts from the plain curve, not from the result of Integrate. The first integral at the split
// has to be taken before the loop overwrites the coefficients.
void OptimizedPolynomialCurve::DoubleIntegrate()
{
    const float tv = timeValue;
    const float* s0 = segments[0];
    velocityValue = tv * (s0[3] + tv * (s0[2] / 2.0f + tv * (s0[1] / 3.0f + tv * s0[0] / 4.0f)));
    for (auto& s : segments)
    {
        s[0] /= 20.0f;
        s[1] /= 12.0f;
        s[2] /= 6.0f;
        s[3] /= 2.0f;
    }
}

// Past the split, the first integral reached there goes on adding u * velocityValue. For a
// constant 2 split at 0.5, velocityValue is 1 and t = 1 gives 0.25 + 0.25 + 0.5 = 1, the same as
// t^2.
float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float w = std::min(t, timeValue);
    const float u = std::max(0.0f, t - timeValue);
    const float* s0 = segments[0];
    const float* s1 = segments[1];
    return w * w * (s0[3] + w * (s0[2] + w * (s0[1] + w * s0[0]))) +
           u * u * (s1[3] + u * (s1[2] + u * (s1[1] + u * s1[0]))) + u * velocityValue;
}

// Needs Integrate to have run. The second segment starts from the integral at the split, because
// its own coefficients measure only what is added after it.
Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    WidenByIntegratedSegment(range, segments[0], timeValue, 0.0f);
    WidenByIntegratedSegment(range, segments[1], 1.0f - timeValue, EvaluateIntegrated(timeValue));
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampledDoubleIntegratedRange(*this);
}

// Builds the general form, which allows keys that don't reach 0 or 1 by holding the end values
// flat. Keys at 0.2, 0.5 and 0.8 need four segments, ending at 0.2, 0.5, 0.8 and 1.01.
bool PolynomialCurve::BuildCurve(const AnimationCurveTpl<float>& curve, float scale)
{
    *this = PolynomialCurve();
    times[0] = kPolyLastSegmentEnd;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        ConstantSegment(scale * curve.GetKey(0).value, segments[0]);
        return true;
    }
    const bool leading = curve.GetKey(0).time != 0.0f;
    const bool trailing = curve.GetKey(n - 1).time != 1.0f;
    const int needed = (n - 1) + (leading ? 1 : 0) + (trailing ? 1 : 0);
    // The count includes the flat end pieces and is checked before anything is written to the
    // fixed arrays. A curve that doesn't fit reads as 0 and the build reports false.
    if (needed > kMaxSegments)
    {
        ConstantSegment(0.0f, segments[0]);
        return false;
    }
    int count = 0;
    if (leading)
    {
        ConstantSegment(curve.GetKey(0).value * scale, segments[count]);
        times[count++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        HermiteSegment(curve, i, scale, segments[count]);
        times[count++] = curve.GetKey(i + 1).time;
    }
    if (trailing)
    {
        ConstantSegment(curve.GetKey(n - 1).value * scale, segments[count]);
        times[count++] = kPolyLastSegmentEnd;
    }
    // When the last key lies exactly at 1 there is no flat end piece, so the last cubic's end is
    // moved out here instead.
    times[count - 1] = kPolyLastSegmentEnd;
    segmentCount = count;
    return true;
}

// Segment ends are inclusive, so a time equal to a key belongs to the segment before it. The
// result is -1 past the last end.
int PolynomialCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= times[i])
            return i;
    return -1;
}

float PolynomialCurve::Evaluate(float t) const
{
    const int i = FindSegment(t);
    // A time beyond the last end extrapolates the last segment.
    const int s = i < 0 ? segmentCount - 1 : i;
    return OptimizedPolynomialCurve::EvalSegment(segments[s], t - SegmentStart(s));
}

// Stores the area under the curve before each segment, so a later evaluation needs just one
// segment. It reads plain coefficients, so both integration methods call it before they divide.
// The last segment's stretched end never enters a sum.
void GenerateIntegrationCache(PolynomialCurve& curve)
{
    curve.integrationCache[0] = 0.0f;
    for (int i = 1; i < curve.segmentCount; ++i)
    {
        const float* s = curve.segments[i - 1];
        const float start = i - 1 == 0 ? 0.0f : curve.times[i - 2];
        const float L = curve.times[i - 1] - start;
        curve.integrationCache[i] =
            curve.integrationCache[i - 1] + L * (s[3] + L * (s[2] / 2.0f + L * (s[1] / 3.0f + L * s[0] / 4.0f)));
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
    {
        segments[i][0] /= 4.0f;
        segments[i][1] /= 3.0f;
        segments[i][2] /= 2.0f;
    }
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    const float* s = segments[i];
    return integrationCache[i] + x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

void PolynomialCurve::DoubleIntegrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
    {
        segments[i][0] /= 20.0f;
        segments[i][1] /= 12.0f;
        segments[i][2] /= 6.0f;
        segments[i][3] /= 2.0f;
    }
    // This second cache holds the double integral at each segment's start: the earlier total, the
    // first integral carried over length L, and the segment's own part. It uses the divided
    // coefficients, so it must follow the loop above. For a constant 2 with a segment ending at
    // 0.5, the next entry is 0 + 0 + 0.25 * 1 = 0.25.
    doubleIntegrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float* s = segments[i - 1];
        const float L = std::max(0.0f, times[i - 1] - SegmentStart(i - 1));
        doubleIntegrationCache[i] = doubleIntegrationCache[i - 1] + integrationCache[i - 1] * L +
                                    L * L * (s[3] + L * (s[2] + L * (s[1] + L * s[0])));
    }
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    const float* s = segments[i];
    // Continuing that example, integrationCache is 1 for the second segment, and t = 1 gives 0.25
    // + 1 * 0.5 + 0.25 * 1 = 1.
    return doubleIntegrationCache[i] + integrationCache[i] * x + x * x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    for (int i = 0; i < segmentCount; ++i)
    {
        // The last segment runs past 1 only so that t = 1 falls inside it.
        const float end = std::min(times[i], 1.0f);
        WidenByIntegratedSegment(range, segments[i], end - SegmentStart(i), integrationCache[i]);
    }
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampledDoubleIntegratedRange(*this);
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxIntegrated() const
{
    return UnionRange(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return UnionRange(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxIntegrated() const
{
    return UnionRange(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return UnionRange(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated());
}

// In the states with a single curve, min is built from the max keys too, so the union of both
// ranges is just that curve's range.
void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale,
                 short minMaxState)
{
    polyCurves.max.BuildCurve(editorCurves.max, scale);
    const bool pair = minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants;
    polyCurves.min.BuildCurve(pair ? editorCurves.min : editorCurves.max, scale);
}

MinMaxCurve::MinMaxCurve()
{
    SetPolynomialCurveToValue(editorCurves.max, polyCurves.max, 1.0f);
    SetPolynomialCurveToValue(editorCurves.min, polyCurves.min, 0.0f);
}

// Multiplies the scalar into both curves, so it has to run again after a change to the scalar, the
// state or the keys. Both curves must fit the two-segment form; otherwise the integrated range
// methods build the general form from the editor curves.
void MinMaxCurve::BuildOptimized()
{
    const bool pair = minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants;
    const AnimationCurveTpl<float>& minSource = pair ? editorCurves.min : editorCurves.max;
    isOptimizedCurve = polyCurves.max.BuildOptimizedCurve(editorCurves.max, scalar) &&
                       polyCurves.min.BuildOptimizedCurve(minSource, scalar);
}

namespace
{
bool CurveKeysAreFinite(const AnimationCurveTpl<float>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const AnimationCurveTpl<float>::Keyframe& key = curve.GetKey(i);
        if (!std::isfinite(key.time) || !std::isfinite(key.value) || !std::isfinite(key.inSlope) ||
            !std::isfinite(key.outSlope))
            return false;
    }
    return true;
}
}  // namespace

namespace
{
// A value that is not a number would pass through the clamp unchanged, which is why the finiteness
// checks come first.
float CurveMagnitudeInRange(float value)
{
    return std::clamp(value, -MinMaxCurve::kMaxMagnitude, MinMaxCurve::kMaxMagnitude);
}

void BoundCurveKeys(AnimationCurveTpl<float>& curve)
{
    for (AnimationCurveTpl<float>::Keyframe& key : curve.GetKeys())
    {
        key.value = CurveMagnitudeInRange(key.value);
        key.inSlope = CurveMagnitudeInRange(key.inSlope);
        key.outSlope = CurveMagnitudeInRange(key.outSlope);
    }
}
}  // namespace

// Brings freshly read settings into range before anything is derived from them. The order matters:
// bad curves are replaced, then keys are bounded, then the caches that depend on the keys are
// dropped, and the optimized curves are rebuilt last with the repaired scalar.
void MinMaxCurve::RepairAfterRead()
{
    if (minMaxState < kMMCScalar || minMaxState > kMMCTwoConstants)
        minMaxState = kMMCScalar;
    scalar = std::isfinite(scalar) ? CurveMagnitudeInRange(scalar) : 0.0f;
    // A key that is not a number would make every particle that reads the
    // curve undefined: such a curve reads as 0 throughout.
    if (!CurveKeysAreFinite(editorCurves.max))
        SetPolynomialCurveToValue(editorCurves.max, polyCurves.max, 0.0f);
    if (!CurveKeysAreFinite(editorCurves.min))
        SetPolynomialCurveToValue(editorCurves.min, polyCurves.min, 0.0f);
    BoundCurveKeys(editorCurves.max);
    BoundCurveKeys(editorCurves.min);
    editorCurves.max.InvalidateCache();
    editorCurves.min.InvalidateCache();
    BuildOptimized();
}

Vector2f MinMaxCurve::FindMinMax() const
{
    // An inverted, infinite range lets the first key value set both ends. The editor curves are
    // unscaled, so the scalar is applied only at the end.
    Vector2f range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    CalculateCurveRangesValue(range, editorCurves.max);
    if (minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants)
        CalculateCurveRangesValue(range, editorCurves.min);
    return Vector2f(range.x * scalar, range.y * scalar);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (isOptimizedCurve)
    {
        // Integration overwrites coefficients, so it works on a copy and the curve itself can
        // still be evaluated.
        MinMaxOptimizedPolyCurves copy = polyCurves;
        copy.Integrate();
        return copy.FindMinMaxIntegrated();
    }
    MinMaxPolyCurves curves;
    BuildCurves(curves, editorCurves, scalar, minMaxState);
    curves.Integrate();
    return curves.FindMinMaxIntegrated();
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (isOptimizedCurve)
    {
        MinMaxOptimizedPolyCurves copy = polyCurves;
        copy.DoubleIntegrate();
        return copy.FindMinMaxDoubleIntegrated();
    }
    MinMaxPolyCurves curves;
    BuildCurves(curves, editorCurves, scalar, minMaxState);
    curves.DoubleIntegrate();
    return curves.FindMinMaxDoubleIntegrated();
}

// Picks the evaluation mode at run time for callers that don't fix it as a template argument.
float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    switch (curve.GetEvalMode())
    {
        case kEMScalar: return Evaluate<kEMScalar>(curve, t, r);
        case kEMOptimized: return Evaluate<kEMOptimized>(curve, t, r);
        case kEMOptimizedMinMax: return Evaluate<kEMOptimizedMinMax>(curve, t, r);
        default: return Evaluate<kEMSlow>(curve, t, r);
    }
}

// Widens the caller's range by the exact extremes of the curve; a curve without keys leaves it
// untouched. Each segment contributes its end value and the points where its slope is zero. For 4x
// - 4x^2 over a length of 1, the slope vanishes at 0.5, where the value is 1.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float s[4];
        HermiteSegment(curve, i, 1.0f, s);
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        const float a3 = 3.0f * s[0];
        const float b2 = 2.0f * s[1];
        const float c = s[2];
        float roots[2];
        int count = 0;
        // Without a cubic term the slope is linear, and the quadratic formula would divide by
        // nearly zero.
        if (std::fabs(a3) < 0.00001f)
        {
            if (std::fabs(b2) > 0.00001f)
                roots[count++] = -c / b2;
        }
        else
        {
            const float disc = b2 * b2 - 4.0f * a3 * c;
            if (disc >= 0.0f)
            {
                const float root = std::sqrt(disc);
                roots[count++] = (-b2 + root) / (2.0f * a3);
                roots[count++] = (-b2 - root) / (2.0f * a3);
            }
        }
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] < length)
                CalculateMinMax(range, OptimizedPolynomialCurve::EvalSegment(s, roots[k]));
        CalculateMinMax(range, OptimizedPolynomialCurve::EvalSegment(s, length));
    }
}

// Returns the scale in x and the offset in y, so that v * x + y maps the range to 0..1. For (2, 6)
// that is 0.25 and -0.5: 2 becomes 0 and 6 becomes 1. The two ends must differ.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return Vector2f(scale, -range.x * scale);
}

// Writes the real roots of ax^3 + bx^2 + cx + d and returns their count. The array needs room for
// three, they are in no promised order, and a repeated root can appear more than once. A nearly
// zero a falls back to the quadratic or linear case.
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d)
{
    if (std::fabs(a) < 0.0001)
    {
        const float qb = static_cast<float>(b), qc = static_cast<float>(c), qd = static_cast<float>(d);
        if (std::fabs(qb) < 0.00001f)
        {
            if (std::fabs(qc) > 0.00001f)
            {
                roots[0] = -qd / qc;
                return 1;
            }
            return 0;
        }
        const float disc = qc * qc - 4.0f * qb * qd;
        if (disc < 0.0f)
            return 0;
        const float root = std::sqrt(disc);
        roots[0] = (root - qc) / (2.0f * qb);
        roots[1] = (-qc - root) / (2.0f * qb);
        return 2;
    }
    // Cardano on x^3 + A x^2 + B x + C, substituted x = y - A / 3.
    const double A = b / a, B = c / a, C = d / a;
    const double p = B - A * A / 3.0;
    const double q = 2.0 * A * A * A / 27.0 - A * B / 3.0 + C;
    const double disc = q * q / 4.0 + p * p * p / 27.0;
    double m;
    // A negative discriminant means three real roots, which the cube root formula reaches only
    // through complex numbers, so a cosine gives one of them. The clamp keeps rounding from
    // pushing acos outside its domain.
    if (disc < 0.0)
    {
        const double r = std::sqrt(-p * p * p / 27.0);
        const double phi = std::acos(std::clamp(-q / (2.0 * r), -1.0, 1.0));
        m = 2.0 * std::cbrt(r) * std::cos(phi / 3.0) - A / 3.0;
    }
    else
    {
        const double s = std::sqrt(disc);
        m = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - A / 3.0;
    }
    // Dividing the cubic by (x - m) leaves a quadratic that holds the other roots. For x^3 - 6x^2
    // + 11x - 6, m is 3 and the rest is x^2 - 3x + 2, with roots 2 and 1.
    roots[0] = static_cast<float>(m);
    const float fa = static_cast<float>(a);
    const float qb = static_cast<float>(m * a + b);
    const float qc = static_cast<float>(m * b + c + m * m * a);
    if (std::fabs(fa) < 0.00001f)
    {
        if (std::fabs(qb) > 0.00001f)
        {
            roots[1] = -qc / qb;
            return 2;
        }
        return 1;
    }
    const float qdisc = qb * qb - 4.0f * fa * qc;
    if (qdisc < 0.0f)
        return 1;
    const float root = std::sqrt(qdisc);
    roots[1] = (root - qb) / (2.0f * fa);
    roots[2] = (-qb - root) / (2.0f * fa);
    return 3;
}
