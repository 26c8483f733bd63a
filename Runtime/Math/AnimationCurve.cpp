// Curve evaluation: segment caches, the key search, stepped segments and
// the wrap modes.
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a time into a curve value by finding the keys on either side, expanding their segment into
// cubic coefficients and evaluating those. Evaluate and EvaluateClamp first try the segment kept
// from an earlier call; on a miss inside the keys they search from its index, refill it and read
// it. The caches are mutable and written by const methods without a lock, so threads sharing a
// curve must coordinate. The search relies on keys in ascending time, and a change to the keys
// must be followed by InvalidateCache, or old coefficients keep answering.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Per-component access, so one segment formula serves all three types.
template <class T>
struct CurveComponents;
template <>
struct CurveComponents<float>
{
    static constexpr int kCount = 1;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};
template <>
struct CurveComponents<Vector3f>
{
    static constexpr int kCount = 3;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};
template <>
struct CurveComponents<Quaternionf>
{
    static constexpr int kCount = 4;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

template <class T>
T Zero()
{
    // A default-initialised float has no defined value, so the components are written one by one.
    T value;
    for (int i = 0; i < CurveComponents<T>::kCount; ++i)
        CurveComponents<T>::Get(value, i) = 0.0f;
    return value;
}

// A stepped segment holds the left key's value. Vectors step per
// component; a rotation steps as a whole when any of its eight tangents
// marks a step, since its components are meaningless apart.
template <class T>
void ApplyStep(T (&coeff)[4], const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    typedef CurveComponents<T> C;
    bool any = false;
    bool stepped[4] = {false, false, false, false};
    for (int i = 0; i < C::kCount; ++i)
    {
        // Only positive infinity marks a step, and one side is enough: the left key's outSlope or
        // the right key's inSlope.
        stepped[i] = C::Get(lhs.outSlope, i) == kInfinity || C::Get(rhs.inSlope, i) == kInfinity;
        any = any || stepped[i];
    }
    for (int i = 0; i < C::kCount; ++i)
    {
        const bool step = std::is_same_v<T, Quaternionf> ? any : stepped[i];
        if (!step)
            continue;
        // The terms must be overwritten, since an infinite tangent has left infinities or NaN in
        // them, which even a distance of zero would turn into NaN.
        C::Get(coeff[0], i) = 0.0f;
        C::Get(coeff[1], i) = 0.0f;
        C::Get(coeff[2], i) = 0.0f;
        C::Get(coeff[3], i) = C::Get(lhs.value, i);
    }
}

// Floor, unlike truncation, wraps times left of the origin forwards: Repeat(-1, 4) is -1 - 4 * -1
// = 3. The span must be above zero, which both callers check first.
float Repeat(float x, float span) { return x - span * std::floor(x / span); }
}

// Zero tangents make the key flat, so two such neighbours ease into each other instead of joining
// in a straight line.
template <class T>
KeyframeTpl<T>::KeyframeTpl(float t, const T& v) : time(t), value(v), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template <class T>
AnimationCurveTpl<T>::Cache::Cache()
{
    for (T& c : coeff)
        c = Zero<T>();
}

template <class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t) const
{
    typedef CurveComponents<T> C;
    const float d = t - cache.time;
    T result;
    for (int i = 0; i < C::kCount; ++i)
        C::Get(result, i) = ((C::Get(cache.coeff[0], i) * d + C::Get(cache.coeff[1], i)) * d +
                             C::Get(cache.coeff[2], i)) * d + C::Get(cache.coeff[3], i);
    return result;
}

// Stores a constant as a cubic whose upper terms are zero, so times outside the keys pass through
// the same cache test. The index is left alone and still serves as the next search's hint.
template <class T>
void AnimationCurveTpl<T>::SetClampedCache(Cache& cache, float start, float end, const T& value) const
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}

// Keys (0, 0) and (2, 4) with zero tangents give dx = 2, dv = 4 and coefficients -1, 3, 0, 0; at d
// = 2 that is ((-2 + 3) * 2) * 2 = 4. timeOffset moves the cached range to the caller's unwrapped
// time without changing the shape.
template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    typedef CurveComponents<T> C;
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    // Both indices name the same key at the curve's end; the floor avoids dividing by zero there,
    // and d = 0 then yields the key's value.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float length = 1.0f / (dx * dx);
    for (int i = 0; i < C::kCount; ++i)
    {
        const float m1 = C::Get(l.outSlope, i) * dx;
        const float m2 = C::Get(r.inSlope, i) * dx;
        const float dv = C::Get(r.value, i) - C::Get(l.value, i);
        C::Get(cache.coeff[0], i) = ((m1 + m2 - dv - dv) * length) / dx;
        C::Get(cache.coeff[1], i) = (3.0f * dv - m1 - m1 - m2) * length;
        C::Get(cache.coeff[2], i) = C::Get(l.outSlope, i);
        C::Get(cache.coeff[3], i) = C::Get(l.value, i);
    }
    ApplyStep(cache.coeff, l, r);
}

// Tries the cached index first, up to three segments forwards or three keys backwards, which suits
// small time steps; larger jumps fall through to a binary search.
template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = static_cast<int>(m_Curve.size());
    int i = cache.index;
    // The index can outlive the keys it was taken from, so it is checked against the current
    // count.
    if (i != -1 && i < n)
    {
        if (m_Curve[i].time < t)
        {
            for (int k = 0; k < 3; ++k)
            {
                const int j = i + k + 1;
                if (j < n && m_Curve[j].time > t)
                {
                    lhs = i + k;
                    rhs = std::min(j, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
            {
                if (i >= 0 && m_Curve[i].time <= t)
                {
                    lhs = i;
                    rhs = std::min(i + 1, n - 1);
                    return;
                }
                --i;
            }
        }
    }
    // Upper bound: the first key whose time is above t.
    int first = 0;
    int count = n;
    while (count > 0)
    {
        const int half = count / 2;
        const int mid = first + half;
        if (m_Curve[mid].time <= t)
        {
            first = mid + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    // Before the first key lhs is -1, which callers must handle before indexing; from the last key
    // on, both indices name that key.
    lhs = first - 1;
    rhs = std::min(first, n - 1);
}

// Maps a time into the key range; the curve must have a key. NaN goes to the first key.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float a = m_Curve.front().time;
    const float b = m_Curve.back().time;
    if (t >= a && t <= b)
        return t;
    if (!std::isfinite(t))
        return t > 0.0f ? b : a;
    const int mode = t < a ? m_PreInfinity : m_PostInfinity;
    const float span = b - a;
    // A curve spanning no time has nothing to repeat: it holds its ends.
    if (mode == kCurveClamp || span <= 0.0f)
        return t < a ? a : b;
    const float x = t - a;
    if (mode == kCurvePingPong)
    {
        // With a = 0 and span = 2, t = 3 gives r = 1 and time 1 on the way back, while t = 5 gives
        // r = -1 and time 1 going forwards.
        const float r = x - 2.0f * span * std::floor(x / (2.0f * span)) - span;
        return a + (span - std::fabs(r));
    }
    return a + Repeat(x, span);
}

template <>
void AnimationCurveTpl<float>::EvaluateWithoutCache(float t, float& output) const
{
    if (m_Curve.size() < 2)
    {
        output = m_Curve.empty() ? 0.0f : m_Curve[0].value;
        return;
    }
    const float w = WrapTime(t);
    int lhs = 0;
    int rhs = 0;
    // The cache is only read here, for its index as a search hint.
    FindIndexForSampling(m_Cache, w, lhs, rhs);
    if (lhs < 0)
        lhs = 0;
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    const float dx = r.time - l.time;
    float u = 0.0f;
    float m1 = 0.0f;
    float m2 = 0.0f;
    // At the last key l and r are the same, so dx is 0; u stays 0 and the formula reduces to
    // l.value.
    if (dx != 0.0f)
    {
        u = (w - l.time) / dx;
        m1 = l.outSlope * dx;
        m2 = r.inSlope * dx;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    output = l.value * (2 * u3 - 3 * u2 + 1) + m1 * (u3 - 2 * u2 + u) + m2 * (u3 - u2) + r.value * (3 * u2 - 2 * u3);
    if (l.outSlope == kInfinity || r.inSlope == kInfinity)
        output = l.value;
}

template <>
float AnimationCurveTpl<float>::Evaluate(float t) const
{
    // An invalidated cache starts at infinity, so no time passes both tests; NaN fails them too.
    if (t >= m_Cache.time && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);
    const int n = static_cast<int>(m_Curve.size());
    if (n < 2)
        return n == 1 ? m_Curve[0].value : 0.0f;
    // A time that is not a number has no segment and an infinite one cannot
    // be wrapped: they read the key they point to, and leave the cache be.
    if (!std::isfinite(t))
        return t > 0.0f ? m_Curve.back().value : m_Curve.front().value;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    int mode;
    // The last key's own time already counts as outside: under repeat it wraps to the first key.
    if (t >= last)
        mode = m_PostInfinity;
    else if (t < first)
        mode = m_PreInfinity;
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
        return EvaluateCache(m_Cache, t);
    }
    const float span = last - first;
    if (mode == kCurveClamp || span <= 0.0f)
    {
        // The left range starts 1000 before t, so playback moving further back still hits the
        // cache; t = -5 with a first key at 0 covers -1005 up to 0.
        if (t >= last)
            SetClampedCache(m_Cache, last, kInfinity, m_Curve.back().value);
        else
            SetClampedCache(m_Cache, t - 1000.0f, first, m_Curve.front().value);
        return m_Cache.coeff[3];
    }
    if (mode == kCurveRepeat)
    {
        // With keys from 0 to 2, t = 5 wraps to 1 and the offset 4 caches the segment in unwrapped
        // time, so later samples of this pass hit it directly.
        const float wrapped = first + Repeat(t - first, span);
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
        return EvaluateCache(m_Cache, t);
    }
    // Ping-pong runs alternate passes backwards, which a cached segment shifted by an offset
    // cannot express, so the value is computed afresh.
    float value = 0.0f;
    EvaluateWithoutCache(t, value);
    return value;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    if (t >= m_ClampCache.time && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);
    if (m_Curve.empty())
        return Zero<T>();
    if (std::isnan(t))
        return m_Curve.front().value;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    // The comparison is strict: the last key's own time goes through the search, which also serves
    // a curve with a single key.
    if (t > last)
        SetClampedCache(m_ClampCache, last, kInfinity, m_Curve.back().value);
    else if (t < first)
        SetClampedCache(m_ClampCache, t - 1000.0f, first, m_Curve.front().value);
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, std::max(lhs, 0), rhs, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

// The binary search needs sorted keys. The caches are dropped even when the key is refused.
template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = static_cast<int>(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

template <class T>
void AnimationCurveTpl<T>::Sort()
{
    InvalidateCache();
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    InvalidateCache();
}

// The scale must be positive: a negative one would reverse the key order, which is not re-sorted.
// Doubling the time halves a slope of 3 to 1.5, while an infinite slope stays infinite and keeps
// its step.
void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeys())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
// Evaluate and EvaluateWithoutCache are defined for float alone, so the other two instantiations
// do not contain them.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
