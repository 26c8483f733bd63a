// MinMaxGradient: a particle colour as a constant, a gradient, or a random
// blend between two of either; and the 16-bit-time colour arithmetic the
// modules share (byte lerp, tint, baked-gradient evaluation).
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomBetweenTwoColors = 2,
    kMMGRandomBetweenTwoGradients = 3,
};

enum MinMaxGradientEvalMode
{
    kGEMGradient = 0,
    kGEMGradientMinMax = 1,
    kGEMSlow = 2,
};

struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;
};

struct MinMaxGradient
{
    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor{255, 255, 255, 255};
    ColorRGBA32 maxColor{255, 255, 255, 255};
    int16_t minMaxState = kMMGColor;

    void InitializeOptimized(OptimizedMinMaxGradient& out) const;
    MinMaxGradientEvalMode GetEvalMode() const
    {
        if (minMaxState == kMMGGradient)
            return kGEMGradient;
        if (minMaxState == kMMGRandomBetweenTwoGradients)
            return kGEMGradientMinMax;
        return kGEMSlow;
    }

    static const char* GetTypeString() { return "MinMaxGradient"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        uint32_t minRGBA = minColor.GetUInt32(), maxRGBA = maxColor.GetUInt32();
        transfer.Transfer(minRGBA, "minColor");
        transfer.Transfer(maxRGBA, "maxColor");
        minColor = ColorRGBA32(minRGBA);
        maxColor = ColorRGBA32(maxRGBA);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        // A state that names none of the four kinds reads as the colour.
        if (transfer.IsReading() && (minMaxState < kMMGColor || minMaxState > kMMGRandomBetweenTwoGradients))
            minMaxState = kMMGColor;
    }
};

// 65535 beyond 1, else max(x, 0) scaled to 16 bits and rounded.
inline unsigned NormalizedToWord(float x)
{
    if (x > 1.0f)
        return 65535u;
    // NaN ages (a zero start lifetime) read the gradient's start.
    if (!(x > 0.0f))
        return 0u;
    return static_cast<unsigned>(x * 65535.0f + 0.5f);
}

// Per channel c0 + floor((c1 - c0) w / 256), w in 0..256.
ColorRGBA32 ColorLerpBytes(ColorRGBA32 c0, ColorRGBA32 c1, int weight);
// Per channel floor(p (c + 1) / 256): 255 keeps p, 0 clears it.
ColorRGBA32 ColorTint(ColorRGBA32 p, ColorRGBA32 c);
// The gradient evaluated directly from its keys at a 16-bit time.
ColorRGBA32 EvaluateGradient(const GradientNEW& gradient, unsigned t16);
ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, unsigned t16);
ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float x, uint8_t b);
