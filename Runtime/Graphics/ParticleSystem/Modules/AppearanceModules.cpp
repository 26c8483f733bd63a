// Rotation, size, colour and texture sheet modules.
#include "Runtime/Graphics/ParticleSystem/Modules/AppearanceModules.h"

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// Evaluates each module's curve or gradient per particle and adds, multiplies or tints the result
// into an array. The over-lifetime modules and their by-speed partners share one helper and differ
// in the parameter they pass: normalised age, or speed taken through the module's range. Random
// choices come from the particle's own seed plus a constant of the module, so nothing is stored
// between calls and a particle gets the same choice again on each call. The differing constants
// keep one module's choice from repeating another's.
const uint32_t kRotationModuleRandomOffset = 0x6AED452Eu;
const uint32_t kRotationBySpeedModuleRandomOffset = 0xDEC4AEA1u;
const uint32_t kSizeModuleRandomOffset = 0x8D2C8431u;
const uint32_t kSizeBySpeedModuleRandomOffset = 0xF3857F6Fu;
const uint32_t kColorModuleRandomOffset = 1494990940u;
const uint32_t kColorBySpeedModuleRandomOffset = 1089181156u;
const uint32_t kUVModuleFrameRandomOffset = 0x13740583u;
const uint32_t kUVModuleRowRandomOffset = 0xAF502044u;

// Negative and undefined factors hide the particle instead of flipping it.
float SizeFactor(float v)
{
    // A comparison with NaN is false, so NaN gives 0 just as -0.5 does.
    return v > 0.0f ? v : 0.0f;
}

// Adds rather than assigns, so rotation over lifetime and by speed build up in the same array. The
// array is touched only while the particle buffer reports that it uses rotational speed.
template <class Param>
void AddRotationalSpeed(const MinMaxCurve& curve, ParticleSystemParticles& particles, size_t from, size_t to,
                        uint32_t randomOffset, Param param)
{
    if (!particles.usesRotationalSpeed || from >= to)
        return;
    ForEachCurveValue(curve, particles, from, to, randomOffset, param,
                      [&](size_t i, float v) { particles.rotationalSpeed[i] += v; });
}

// Works on sizes the caller has already filled in, so the two size modules combine: a size of 2
// with factors 0.5 and 3 becomes 3. Once a factor is 0, a later module cannot bring the size back.
template <class Param>
void MultiplySizes(const MinMaxCurve& curve, const ParticleSystemParticles& particles, float* size, size_t from,
                   size_t to, uint32_t randomOffset, Param param)
{
    ForEachCurveValue(curve, particles, from, to, randomOffset, param,
                      [&](size_t i, float v) { size[i] *= SizeFactor(v); });
}

// Tints colours[i] by the gradient at the 16-bit time of param(i).
template <class Param>
void TintColors(const MinMaxGradient& gradient, const ParticleSystemParticles& particles, ColorRGBA32* colors,
                size_t from, size_t to, uint32_t randomOffset, Param param)
{
    // The gradients are baked once before the loop, so that the per-particle work is just a
    // lookup.
    OptimizedMinMaxGradient baked;
    gradient.InitializeOptimized(baked);
    const MinMaxGradientEvalMode mode = gradient.GetEvalMode();
    for (size_t i = from; i < to; ++i)
    {
        Rand rand(particles.randomSeed[i] + randomOffset);
        const uint8_t b = Rand::GetByteFromInt(rand.Get());
        ColorRGBA32 c;
        if (mode == kGEMGradient)
            c = EvaluateOptimizedGradient(baked.max, NormalizedToWord(param(i)));
        else if (mode == kGEMGradientMinMax)
        {
            // Both gradients are read at the same time value; the random byte b then sets the mix
            // between the two colours.
            const unsigned t16 = NormalizedToWord(param(i));
            c = ColorLerpBytes(EvaluateOptimizedGradient(baked.min, t16), EvaluateOptimizedGradient(baked.max, t16), b);
        }
        else if (gradient.minMaxState == kMMGRandomBetweenTwoColors)
            c = ColorLerpBytes(gradient.minColor, gradient.maxColor, b);
        else
            c = gradient.maxColor;
        // The incoming colour is an input as well, so the caller must have filled colors before
        // this call.
        colors[i] = ColorTint(colors[i], c);
    }
}
}  // namespace

void RotationModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&,
                            ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    AddRotationalSpeed(curve, particles, fromIndex, toIndex, kRotationModuleRandomOffset, AgeParameter{particles});
}

// Jumps straight to the rotation at the current age instead of stepping, and covers the whole
// buffer. It uses the same random offset as Update.
void RotationModule::UpdateProcedural(const ParticleSystemState&, ParticleSystemParticles& particles) const
{
    const IntegratedCurvePair integrated(curve, false);
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float f = GenerateRandom(particles.randomSeed[i] + kRotationModuleRandomOffset);
        // The integral runs over normalised age, so the start lifetime scales it back to time. A
        // constant speed of 90 with a lifetime of 4 at half age integrates to 45, and 45 * 4 =
        // 180, the same as 90 over 2 time units.
        particles.rotation[i] += particles.startLifetime[i] * integrated.Evaluate(NormalizedAge(particles, i), f);
    }
}

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, const ParticleSystemState&,
                                   ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    AddRotationalSpeed(curve, particles, fromIndex, toIndex, kRotationBySpeedModuleRandomOffset,
                       SpeedParameter(particles, range));
}

void SizeModule::Update(const ParticleSystemParticles& particles, float* size, size_t fromIndex, size_t toIndex) const
{
    MultiplySizes(curve, particles, size, fromIndex, toIndex, kSizeModuleRandomOffset, AgeParameter{particles});
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& particles, float* size, size_t fromIndex,
                               size_t toIndex) const
{
    MultiplySizes(curve, particles, size, fromIndex, toIndex, kSizeBySpeedModuleRandomOffset,
                  SpeedParameter(particles, range));
}

void ColorModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                         size_t toIndex) const
{
    TintColors(gradient, particles, colors, fromIndex, toIndex, kColorModuleRandomOffset, AgeParameter{particles});
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                                size_t toIndex) const
{
    TintColors(gradient, particles, colors, fromIndex, toIndex, kColorBySpeedModuleRandomOffset,
               SpeedParameter(particles, range));
}

void UVModule::Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t fromIndex,
                      size_t toIndex) const
{
    // Animation types other than 0 and 1 leave the caller's sheetIndex values as they were.
    if (animationType != 0 && animationType != 1)
        return;
    const float tiles = static_cast<float>(tilesX * tilesY);
    // This comes to 1 / tilesY, the part of the sheet one row takes: 0.5 for a 4 by 2 sheet. Row 1
    // then starts at 0.5 * floor(2 * 0.5) = 0.5.
    const float rowShare = (1.0f / tiles) * static_cast<float>(tilesX);
    const float fixedRowStart =
        rowShare * std::floor(static_cast<float>(tilesY) * (rowShare * static_cast<float>(rowIndex)));
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles, i);
        const float f = GenerateRandom(particles.randomSeed[i] + kUVModuleFrameRandomOffset);
        const float x = cycles * EvaluateStartValue(frameOverTime, t, f);
        // Keeps the fractional part so that the animation repeats: 2 cycles at a curve value of
        // 0.75 give 1.5, hence phase 0.5. A whole number wraps to 0.
        const float phase = x - std::floor(x);
        if (animationType == 0)
        {
            sheetIndex[i] = phase;
            continue;
        }
        float rowStart = fixedRowStart;
        // The row is drawn from the seed with its own offset, so a particle stays in one row while
        // its frame advances.
        if (randomRow)
            rowStart = rowShare * std::floor(static_cast<float>(tilesY) *
                                             GenerateRandom(particles.randomSeed[i] + kUVModuleRowRandomOffset));
        // Runs from the start of the row to its end; with a row start of 0.5, a share of 0.5 and
        // phase 0.5 the result is 0.75.
        sheetIndex[i] = (1.0f - phase) * rowStart + phase * (rowStart + rowShare);
    }
}
