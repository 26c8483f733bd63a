// Continuous emission carries the fraction of a particle over to the next
// step, so a rate below one particle a step still emits at that rate.
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rate with the random weight fixed at 1 (the upper curve or
// constant); negative and undefined rates emit nothing.
float EmissionRateAt(const MinMaxCurve& rate, float tn)
{
    const float v = Evaluate(rate, tn, 1.0f);
    return v > 0.0f ? v : 0.0f;
}

// More than any particle buffer can take; a damaged rate must not turn
// into an undefined integer conversion.
const double kMaxEmitPerStep = 4294967295.0;
}  // namespace

void EmissionModule::Emit(ParticleSystemEmissionState& emissionState, unsigned long& particlesToEmit,
                          unsigned long& numContinuous, const ParticleSystemEmissionData& emissionData,
                          const Vector3f& velocity, float fromT, float toT, float dt, float length)
{
    float amount;
    float a = std::max(0.0f, fromT);
    float b = std::max(0.0f, toT);
    if (emissionData.type == kEmissionTypeDistance)
        amount = Magnitude(velocity) * dt * EmissionRateAt(emissionData.rate, toT / length);
    else if (b >= a)
        amount = (b - a) * EmissionRateAt(emissionData.rate, b / length);
    else
        amount = b * EmissionRateAt(emissionData.rate, b / length) + (length - a) * EmissionRateAt(emissionData.rate, 1.0f);
    if (!(amount >= 0.0f))
        amount = 0.0f;
    // An infinite amount (a speed whose square overflows) would leave a
    // fraction of infinity minus itself, not a number, to every later step.
    amount = std::min(amount, static_cast<float>(kMaxEmitPerStep));

    emissionState.emissionGapFraction = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    const double carried = std::isfinite(emissionState.toEmitAccumulator) ? emissionState.toEmitAccumulator : 0.0;
    const double sum = static_cast<double>(amount) + carried;
    const double whole = std::min(std::floor(sum), kMaxEmitPerStep);
    emissionState.toEmitAccumulator = static_cast<float>(sum - std::floor(sum));
    numContinuous = particlesToEmit = static_cast<unsigned long>(whole);

    if (emissionData.type != kEmissionTypeTime)
        return;
    const int bursts = std::min<int>(emissionData.burstCount, ParticleSystemEmissionData::kMaxNumBursts);
    if (b < a)
    {
        for (int i = 0; i < bursts; ++i)
            if (emissionData.burstTime[i] >= 0.0f && emissionData.burstTime[i] < b)
                particlesToEmit += emissionData.burstParticleCount[i];
        b = length + 0.0001f;
    }
    for (int i = 0; i < bursts; ++i)
        if (emissionData.burstTime[i] >= a && emissionData.burstTime[i] < b)
            particlesToEmit += emissionData.burstParticleCount[i];
}
