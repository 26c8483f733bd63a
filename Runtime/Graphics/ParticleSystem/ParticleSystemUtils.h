// Helpers the modules share: the matrix between a module's space and the
// simulation space, a particle's normalised age, and the one evaluation
// mode that serves a module's three per-axis curves.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Math/Matrix4x4.h"

// With the two spaces differing: localToWorld when the system is in world
// space (the module's values are local), else its inverse; true then. The
// identity and false when they agree.
bool GetTransformationMatrix(Matrix4x4f& out, bool isSystemInWorld, bool isCurveInWorld,
                             const Matrix4x4f& localToWorld);
bool GetTransformationMatrices(Matrix4x4f& out, Matrix4x4f& outInverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld);

// The general 3D inverse, or the zero matrix when there is none.
Matrix4x4f InverseOrZero(const Matrix4x4f& m);

inline float NormalizedAge(const ParticleSystemParticles& particles, size_t i)
{
    return (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
}

// Scalar when all three are; the random pair of optimized curves when all
// are optimized and random; one optimized curve when all are optimized;
// else the keyframed curves.
ParticleSystemCurveEvalMode GetThreeCurveEvalMode(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z);

// The three per-particle fractions of one use: three draws of one seeding.
inline void ThreeRandomFractions(float out[3], uint32_t seed)
{
    Rand rand(seed);
    out[0] = rand.GetFloat();
    out[1] = rand.GetFloat();
    out[2] = rand.GetFloat();
}

// Calls body(i, value) for every particle of [from, to) with the three
// curves' value at its age, evaluated in the mode chosen once for the call.
template <ParticleSystemCurveEvalMode mode, class Body>
inline void ForEachThreeCurveValueTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                                      const ParticleSystemParticles& particles, size_t from, size_t to,
                                      uint32_t randomOffset, Body body)
{
    for (size_t i = from; i < to; ++i)
    {
        float f[3] = {0.0f, 0.0f, 0.0f};
        float t = 0.0f;
        if constexpr (mode != kEMScalar)
            t = NormalizedAge(particles, i);
        if constexpr (mode == kEMOptimizedMinMax || mode == kEMSlow)
            ThreeRandomFractions(f, particles.randomSeed[i] + randomOffset);
        body(i, Vector3f(Evaluate<mode>(x, t, f[0]), Evaluate<mode>(y, t, f[1]), Evaluate<mode>(z, t, f[2])));
    }
}

template <class Body>
inline void ForEachThreeCurveValue(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                                   const ParticleSystemParticles& particles, size_t from, size_t to,
                                   uint32_t randomOffset, Body body)
{
    switch (GetThreeCurveEvalMode(x, y, z))
    {
        case kEMScalar: ForEachThreeCurveValueTpl<kEMScalar>(x, y, z, particles, from, to, randomOffset, body); break;
        case kEMOptimized:
            ForEachThreeCurveValueTpl<kEMOptimized>(x, y, z, particles, from, to, randomOffset, body);
            break;
        case kEMOptimizedMinMax:
            ForEachThreeCurveValueTpl<kEMOptimizedMinMax>(x, y, z, particles, from, to, randomOffset, body);
            break;
        default: ForEachThreeCurveValueTpl<kEMSlow>(x, y, z, particles, from, to, randomOffset, body); break;
    }
}

// Calls body(i, value) for every particle of [from, to) with one curve's
// value at param(i) (the normalised age, or a mapped speed) and the first
// fraction of seed + randomOffset.
template <ParticleSystemCurveEvalMode mode, class Param, class Body>
inline void ForEachCurveValueTpl(const MinMaxCurve& curve, const ParticleSystemParticles& particles, size_t from,
                                 size_t to, uint32_t randomOffset, Param param, Body body)
{
    for (size_t i = from; i < to; ++i)
    {
        float t = 0.0f, r = 0.0f;
        if constexpr (mode != kEMScalar)
            t = param(i);
        if constexpr (mode == kEMOptimizedMinMax || mode == kEMSlow)
            r = GenerateRandom(particles.randomSeed[i] + randomOffset);
        body(i, Evaluate<mode>(curve, t, r));
    }
}

template <class Param, class Body>
inline void ForEachCurveValue(const MinMaxCurve& curve, const ParticleSystemParticles& particles, size_t from,
                              size_t to, uint32_t randomOffset, Param param, Body body)
{
    switch (curve.GetEvalMode())
    {
        case kEMScalar: ForEachCurveValueTpl<kEMScalar>(curve, particles, from, to, randomOffset, param, body); break;
        case kEMOptimized:
            ForEachCurveValueTpl<kEMOptimized>(curve, particles, from, to, randomOffset, param, body);
            break;
        case kEMOptimizedMinMax:
            ForEachCurveValueTpl<kEMOptimizedMinMax>(curve, particles, from, to, randomOffset, param, body);
            break;
        default: ForEachCurveValueTpl<kEMSlow>(curve, particles, from, to, randomOffset, param, body); break;
    }
}

// The normalised age of particle i, as a parameter for ForEachCurveValue.
struct AgeParameter
{
    const ParticleSystemParticles& particles;
    float operator()(size_t i) const { return NormalizedAge(particles, i); }
};

// The particle's total speed mapped from a range onto [0, 1]; values that
// are not at least 0 (NaN included) read the start of the curve.
struct SpeedParameter
{
    SpeedParameter(const ParticleSystemParticles& p, const Vector2f& range)
        : particles(p), offsetScale(CalculateInverseLerpOffsetScale(range))
    {
    }
    float operator()(size_t i) const
    {
        const float t = offsetScale.y + offsetScale.x * Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
        if (!(t >= 0.0f))
            return 0.0f;
        return t > 1.0f ? 1.0f : t;
    }
    const ParticleSystemParticles& particles;
    Vector2f offsetScale;
};

// A curve pair integrated once (or twice) for the procedural path, from
// the optimized form when the curve has it, else built from the keyframed
// curves; value(t, f) = f * max(t) + (1 - f) * min(t).
class IntegratedCurvePair
{
public:
    IntegratedCurvePair(const MinMaxCurve& curve, bool twice);
    float Evaluate(float t, float f) const;

private:
    bool m_Optimized;
    bool m_Twice;
    MinMaxOptimizedPolyCurves m_OptimizedCurves;
    MinMaxPolyCurves m_Curves;
};

// The box a displacement of the three curves' integral (or double
// integral) reaches over maxLifetime seconds, in the emitter's space.
void CalculateIntegratedBounds(MinMaxAABB& bounds, const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                               bool twice, bool inWorldSpace, const Matrix4x4f& localToWorld, float maxLifetime);
