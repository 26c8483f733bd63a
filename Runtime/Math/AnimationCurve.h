// The keyframed curve: keys sorted by time with a value and an in and out
// tangent each, cubic Hermite segments between keys, and a wrap mode for
// each side outside the keys. It exists for float, Vector3f and
// Quaternionf values. Evaluation keeps the cubic of the segment it last
// used (one cache for wrapped and one for clamped evaluation), so that
// playback moving forward in small steps costs a range test and a Horner
// polynomial per sample.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Wrap modes of a curve's two sides; any other value evaluates as repeat
// without the cache.
enum CurveWrapMode
{
    kCurvePingPong = 0,
    kCurveRepeat = 1,
    kCurveClamp = 2,
};

template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float t, const T& v);

    static const char* GetTypeString() { return "Keyframe"; }
    // The stored form is exactly the key's memory: floats only, no padding.
    static constexpr bool kTransferAsPlainData = true;
    // In type trees a vector or rotation member is marked as a vector node.
    static constexpr uint32_t kMemberMetaFlags = std::is_same_v<T, float> ? 0u : 0x200000u;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", kMemberMetaFlags);
        transfer.Transfer(inSlope, "inSlope", kMemberMetaFlags);
        transfer.Transfer(outSlope, "outSlope", kMemberMetaFlags);
    }
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;

    // One cached segment: valid for start <= t < end; the value is
    // ((c0·d + c1)·d + c2)·d + c3 with d = t − start.
    struct Cache
    {
        int index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4];

        Cache();
        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
        }
    };

    AnimationCurveTpl() = default;

    // Wrap modes applied; writes the evaluation cache (float only).
    float Evaluate(float t) const;
    // Wrap modes applied, computed from the keys; writes no cache.
    void EvaluateWithoutCache(float t, float& output) const;
    float WrapTime(float t) const;
    // Clamped to the key range; the curve must have a key. A rotation
    // curve answers the raw per-component polynomial, not normalised.
    T EvaluateClamp(float t) const;

    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // (+infinity, −infinity) without keys.
    std::pair<float, float> GetRange() const;

    // The sorted insertion index, or −1 when a key has that time already.
    int AddKey(const Keyframe& key);
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // Every change to the keys ends with InvalidateCache.
    std::vector<Keyframe>& GetKeys() { return m_Curve; }
    const std::vector<Keyframe>& GetKeys() const { return m_Curve; }
    void Assign(const Keyframe* begin, const Keyframe* end)
    {
        m_Curve.assign(begin, end);
        InvalidateCache();
    }
    // Sorts by ascending time (equal times in no particular order).
    void Sort();

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int mode)
    {
        m_PreInfinity = mode;
        InvalidateCache();
    }
    void SetPostInfinity(int mode)
    {
        m_PostInfinity = mode;
        InvalidateCache();
    }

    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    T EvaluateCache(const Cache& cache, float t) const;
    void SetClampedCache(Cache& cache, float start, float end, const T& value) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    std::vector<Keyframe> m_Curve;
    int m_PreInfinity = kCurveClamp;
    int m_PostInfinity = kCurveClamp;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// Stretches the curve in time: times multiplied, tangents divided.
void ScaleCurveTime(AnimationCurve& curve, float scale);

template <>
float AnimationCurveTpl<float>::Evaluate(float t) const;
template <>
void AnimationCurveTpl<float>::EvaluateWithoutCache(float t, float& output) const;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
