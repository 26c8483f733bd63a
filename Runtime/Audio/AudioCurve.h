// The float curves an audio source reads by distance (roll-off, pan level,
// spread): keys with tangents, cubic Hermite segments, wrap modes outside
// the keys; stored as "AnimationCurve" (the keys, then the two wrap
// modes). The source only evaluates them; the animation system's own
// curve takes this place once it exists.
#pragma once

#include <cstdint>
#include <vector>

struct AudioCurveKey
{
    float time = 0;
    float value = 0;
    float inSlope = 0;
    float outSlope = 0;

    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

class AudioCurve
{
public:
    // Wrap modes outside the keys.
    enum
    {
        kRepeat = 1,
        kClamp = 2,
        kPingPong = 4,
    };

    static const char* GetTypeString() { return "AnimationCurve"; }

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const AudioCurveKey& GetKey(int index) const { return m_Curve[index]; }
    void AddKey(float time, float value, float inSlope = 0, float outSlope = 0);
    void RemoveAllKeys() { m_Curve.clear(); }
    void SetKeyValue(int index, float value) { m_Curve[index].value = value; }
    // The curve at t, its wrap modes applied beyond the keys; 0 without keys.
    float Evaluate(float t) const;
    // The curve at t clamped into the keys' time range.
    float EvaluateClamp(float t) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

private:
    float EvaluateInside(float t) const;

    std::vector<AudioCurveKey> m_Curve;
    int32_t m_PreInfinity = kClamp;
    int32_t m_PostInfinity = kClamp;
};
