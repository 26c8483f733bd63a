// The colour arithmetic of the particle modules, all in integers so that
// results stay inside 0..255 and match from one machine to the next.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <algorithm>

namespace
{
// Weight runs from 0, giving a, to 256, giving b exactly. Flooring makes falling channels move
// first: 10 towards 9 at weight 1 is -1 >> 8 = -1, so 9, while 9 towards 10 stays 9.
uint8_t LerpByte(uint8_t a, uint8_t b, int weight)
{
    // An arithmetic shift floors the signed product, as the rule asks.
    return static_cast<uint8_t>(a + (((static_cast<int>(b) - static_cast<int>(a)) * weight) >> 8));
}

// Finds the pair of keys around t and returns the weight between them, 0..256; index comes back as
// the right-hand key. Needs at least two keys with ascending times.
unsigned GradientSpanWeight(const uint16_t* times, int count, unsigned t, int& index)
{
    // Clamping keeps the subtraction below from wrapping and holds the end colours outside the
    // keys.
    const unsigned clamped = std::clamp<unsigned>(t, times[0], times[count - 1]);
    index = 1;
    while (index < count - 1 && times[index] < clamped)
        ++index;
    // Two keys at the same time would otherwise divide by zero.
    const unsigned span = std::max<int>(static_cast<int>(times[index]) - times[index - 1], 1);
    // The largest product, 65535 * 65536, still fits 32 bits. With keys at 0 and 65535, t = 32768
    // gives 32768 >> 8 = 128.
    return ((clamped - times[index - 1]) * 65536u / span) >> 8;
}
}  // namespace

ColorRGBA32 ColorLerpBytes(ColorRGBA32 c0, ColorRGBA32 c1, int weight)
{
    return ColorRGBA32(LerpByte(c0.r, c1.r, weight), LerpByte(c0.g, c1.g, weight), LerpByte(c0.b, c1.b, weight),
                       LerpByte(c0.a, c1.a, weight));
}

ColorRGBA32 ColorTint(ColorRGBA32 p, ColorRGBA32 c)
{
    // The product is taken as int, so it can't overflow a byte: 200 tinted by 127 is 200 * 128 >>
    // 8 = 100.
    const auto tint = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * (b + 1)) >> 8); };
    return ColorRGBA32(tint(p.r, c.r), tint(p.g, c.g), tint(p.b, c.b), tint(p.a, c.a));
}

ColorRGBA32 EvaluateGradient(const GradientNEW& gradient, unsigned t16)
{
    // White stands wherever there are too few keys to form a span.
    ColorRGBA32 result(255, 255, 255, 255);
    // Counts come from stored data; never index past the eight keys.
    const int colorKeys = std::min<int>(gradient.m_NumColorKeys, GradientNEW::kMaxNumKeys);
    const int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, GradientNEW::kMaxNumKeys);
    if (colorKeys >= 2)
    {
        int i;
        const unsigned w = GradientSpanWeight(gradient.m_ColorTimes, colorKeys, t16, i);
        result = ColorLerpBytes(gradient.m_Keys[i - 1], gradient.m_Keys[i], static_cast<int>(w));
    }
    // Alpha has its own key times, so this replaces the alpha that the colour pass blended in.
    if (alphaKeys >= 2)
    {
        int i;
        const unsigned w = GradientSpanWeight(gradient.m_AlphaTimes, alphaKeys, t16, i);
        result.a = LerpByte(gradient.m_Keys[i - 1].a, gradient.m_Keys[i].a, static_cast<int>(w));
    }
    return result;
}

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, unsigned t16)
{
    // The minimum is taken while unsigned, so a huge count can't turn negative in the cast.
    const int count = static_cast<int>(std::min<uint32_t>(gradient.count, 16u));
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    const unsigned t = std::clamp<unsigned>(t16, gradient.times[0], gradient.times[count - 1]);
    int i = 1;
    while (i < count - 1 && gradient.times[i] < t)
        ++i;
    // inverseSpans[i] belongs to the span ending at key i and replaces the division; the product
    // needs 64 bits.
    const unsigned w =
        static_cast<unsigned>((static_cast<uint64_t>(t - gradient.times[i - 1]) * gradient.inverseSpans[i]) >> 16);
    // A weight above 256 would overshoot the right-hand key.
    return ColorLerpBytes(ColorRGBA32(gradient.colors[i - 1]), ColorRGBA32(gradient.colors[i]),
                          static_cast<int>(std::min(w, 256u)));
}

ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float x, uint8_t b)
{
    // Both gradients are read at the same time and b picks the mix, 0 being the minimum gradient.
    const unsigned t16 = NormalizedToWord(x);
    return ColorLerpBytes(EvaluateGradient(gradient.minGradient, t16), EvaluateGradient(gradient.maxGradient, t16), b);
}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& out) const
{
    maxGradient.InitializeOptimized(out.max);
    // In the other states out.min is left untouched.
    if (minMaxState == kMMGRandomBetweenTwoGradients)
        minGradient.InitializeOptimized(out.min);
}
