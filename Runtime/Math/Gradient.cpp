// Gradient construction, repair after reading and baking into the
// optimized table. Evaluation is integer arithmetic on 8-bit channels with
// an 8-bit blend fraction, so baked tables are the same on every platform.
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Key counts come from serialized data and public fields; never index past
// the key arrays whatever they say.
int KeysInUse(uint8_t count)
{
    return std::min<int>(count, GradientNEW::kMaxNumKeys);
}

// Index k >= 1 of the first key whose time is at least t (the last key in
// use when none is), and the blend fraction 0 to 256 from key k-1 to k.
void FindSpan(const uint16_t* times, int count, unsigned t, int& k, int& fraction)
{
    const unsigned first = times[0];
    const unsigned last = times[count - 1];
    const unsigned clamped = std::min(std::max(t, first), last);

    k = 1;
    while (k < count - 1 && times[k] < clamped)
        ++k;

    int64_t span = static_cast<int64_t>(times[k]) - times[k - 1];
    if (span == 0)
        span = 1;
    const int64_t offset = static_cast<int64_t>(clamped) - times[k - 1];
    fraction = static_cast<int>((offset * 65536 / span) / 256);
}

// from + (to - from) * fraction / 256, rounded towards minus infinity (an
// arithmetic shift of the signed product).
uint8_t Blend(uint8_t from, uint8_t to, int fraction)
{
    return static_cast<uint8_t>(from + (((to - from) * fraction) >> 8));
}

ColorRGBA32 EvaluateAtTime(const GradientNEW& gradient, unsigned time)
{
    double f = time / 65535.0;
    if (f < 0.0)
        f = 0.0;
    const unsigned t = f > 1.0 ? 65535u : static_cast<unsigned>(f * 65535.0 + 0.5);

    ColorRGBA32 result(255, 255, 255, 255);
    const int colorKeys = KeysInUse(gradient.m_NumColorKeys);
    if (colorKeys >= 2)
    {
        int k, fraction;
        FindSpan(gradient.m_ColorTimes, colorKeys, t, k, fraction);
        const ColorRGBA32& from = gradient.m_Keys[k - 1];
        const ColorRGBA32& to = gradient.m_Keys[k];
        result = ColorRGBA32(Blend(from.r, to.r, fraction), Blend(from.g, to.g, fraction),
                             Blend(from.b, to.b, fraction), Blend(from.a, to.a, fraction));
    }

    const int alphaKeys = KeysInUse(gradient.m_NumAlphaKeys);
    if (alphaKeys >= 2)
    {
        int k, fraction;
        FindSpan(gradient.m_AlphaTimes, alphaKeys, t, k, fraction);
        result.a = Blend(gradient.m_Keys[k - 1].a, gradient.m_Keys[k].a, fraction);
    }
    return result;
}
}

GradientNEW::GradientNEW()
{
    std::memset(m_Keys, 0, sizeof(m_Keys));
    std::memset(m_ColorTimes, 0, sizeof(m_ColorTimes));
    std::memset(m_AlphaTimes, 0, sizeof(m_AlphaTimes));
    m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = m_AlphaTimes[1] = 65535;
    m_NumColorKeys = m_NumAlphaKeys = 2;
}

void GradientNEW::RepairKeyCounts()
{
    if (m_NumColorKeys > kMaxNumKeys)
    {
        ErrorString("Gradient has more than 8 colour keys; only the first 8 are kept");
        m_NumColorKeys = kMaxNumKeys;
    }
    if (m_NumAlphaKeys > kMaxNumKeys)
    {
        ErrorString("Gradient has more than 8 alpha keys; only the first 8 are kept");
        m_NumAlphaKeys = kMaxNumKeys;
    }
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    uint32_t times[2 * kMaxNumKeys];
    int count = 0;
    for (int i = 0; i < KeysInUse(m_NumColorKeys); ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < KeysInUse(m_NumAlphaKeys); ++i)
        times[count++] = m_AlphaTimes[i];

    // Drop repeated times: a later duplicate is overwritten by the last
    // entry, which is then looked at in its place.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }
    std::sort(times, times + count);

    for (int i = 0; i < count; ++i)
    {
        out.times[i] = times[i];
        out.colors[i] = EvaluateAtTime(*this, times[i]).GetUInt32();
    }
    for (int i = 1; i < count; ++i)
    {
        uint32_t span = times[i] - times[i - 1];
        out.inverseSpans[i] = 16777216u / (span == 0 ? 1u : span) + 1u;
    }
    out.count = static_cast<uint32_t>(count);
}
