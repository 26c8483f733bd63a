// Evaluation of the audio source's distance curves.
#include "Runtime/Audio/AudioCurve.h"

#include <algorithm>
#include <cmath>

// Inserts curve keys by time and interpolates between neighbours with cubic Hermite segments.
// Evaluate first folds a time outside the keys back into their range by that side's wrap mode.
// EvaluateClamp then answers the empty, single-key and out-of-range cases, so EvaluateInside can
// count on at least two keys.
void AudioCurve::AddKey(float time, float value, float inSlope, float outSlope)
{
    AudioCurveKey key;
    key.time = time;
    key.value = value;
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    // A key at an existing time goes after its equals, which makes a step there.
    auto at = std::upper_bound(m_Curve.begin(), m_Curve.end(), time,
                               [](float t, const AudioCurveKey& k) { return t < k.time; });
    m_Curve.insert(at, key);
}

float AudioCurve::EvaluateInside(float t) const
{
    // The segment holding t (keys sorted by time; loaded data may not be,
    // then the first key after t decides and nothing reads out of range).
    size_t right = 1;
    while (right + 1 < m_Curve.size() && m_Curve[right].time <= t)
        ++right;
    const AudioCurveKey& l = m_Curve[right - 1];
    const AudioCurveKey& r = m_Curve[right];
    const float dx = r.time - l.time;
    // An infinite slope makes a step: the left value holds until the next key.
    if (std::isinf(l.outSlope) || std::isinf(r.inSlope))
        return l.value;
    if (!(dx > 0))
        return l.value;
    const float u = (t - l.time) / dx;
    const float m1 = l.outSlope * dx, m2 = r.inSlope * dx;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * l.value + h10 * m1 + h01 * r.value + h11 * m2;
}

float AudioCurve::EvaluateClamp(float t) const
{
    if (m_Curve.empty())
        return 0;
    if (m_Curve.size() == 1 || !(t > m_Curve.front().time))
        return m_Curve.front().value;
    if (t >= m_Curve.back().time)
        return m_Curve.back().value;
    return EvaluateInside(t);
}

float AudioCurve::Evaluate(float t) const
{
    if (m_Curve.empty())
        return 0;
    if (m_Curve.size() == 1 || !std::isfinite(t))
        return m_Curve.front().value;
    const float begin = m_Curve.front().time, end = m_Curve.back().time;
    const float length = end - begin;
    if ((t < begin || t >= end) && length > 0)
    {
        const int mode = t < begin ? m_PreInfinity : m_PostInfinity;
        // With keys from 1 to 3, time 6 becomes 1 + (5 - 2 * 2) = 2.
        if (mode == kRepeat)
            t = begin + (t - begin - length * std::floor((t - begin) / length));
        else if (mode == kPingPong)
        {
            // With keys from 0 to 2, time 3 gives cycle 3 and folds back to 1.
            const float cycle = std::fmod(std::fabs(t - begin), 2 * length);
            t = begin + (cycle > length ? 2 * length - cycle : cycle);
        }
    }
    return EvaluateClamp(t);
}
