// The sub-emitter references and the birth emissions along each particle.
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

namespace
{
// Resolves the sub-emitter slots and records what birth sub-emitters emit as each particle ages.
// The getters pack live systems to the front of out, which needs room for kSlotsPerType pointers,
// so a system in slot 1 alone lands at index 0. Update works from the prepared data in state
// instead, and its index k also selects the accumulator row that carries each particle's emission
// from step to step.
int PackSubEmitters(const PPtr<ParticleSystem>* slots, ParticleSystem** out)
{
    int count = 0;
    for (int i = 0; i < SubModule::kSlotsPerType; ++i)
        if (ParticleSystem* system = slots[i])
            out[count++] = system;
    return count;
}
}  // namespace

int SubModule::GetSubEmitterPtrsBirth(ParticleSystem** out) const
{
    return PackSubEmitters(birthSubEmitters, out);
}

int SubModule::GetSubEmitterPtrsCollision(ParticleSystem** out) const
{
    return PackSubEmitters(collisionSubEmitters, out);
}

int SubModule::GetSubEmitterPtrsDeath(ParticleSystem** out) const
{
    return PackSubEmitters(deathSubEmitters, out);
}

int SubModule::GetSubEmitterTypeCount(int type) const
{
    ParticleSystem* scratch[kSlotsPerType];
    switch (type)
    {
        case kParticleSystemSubTypeBirth: return GetSubEmitterPtrsBirth(scratch);
        case kParticleSystemSubTypeCollision: return GetSubEmitterPtrsCollision(scratch);
        case kParticleSystemSubTypeDeath: return GetSubEmitterPtrsDeath(scratch);
        default: return 0;
    }
}

void SubModule::Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                       ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    // The smaller count keeps k valid for both the sub-emitter data and the accumulator rows.
    const int count = std::min<int>(static_cast<int>(state.subEmittersBirth.size()), particles.numEmitAccumulators);
    for (int k = 0; k < count; ++k)
    {
        const ParticleSystemSubEmitterData& data = state.subEmittersBirth[k];
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            // Emission is timed from the start of the step, clamped for particles younger than dt.
            // With start lifetime 5, 3.9 left and dt 0.1, from is 1.0; a delay of 0.4 makes t 0.6.
            const float from = std::max(age - dt, 0.0f);
            const float t = from - data.startDelay;
            // A skipped particle keeps its accumulator. There is no wrap-around, so emission stops
            // once t reaches lengthInSec.
            if (t < 0.0f || t >= data.lengthInSec)
                continue;
            ParticleSystemEmissionState es;
            es.emissionGapFraction = 0.0f;
            es.toEmitAccumulator = particles.emitAccumulator[k][i];
            RecordEmit(es, data, roState, state, particles, kParticleSystemSubTypeBirth, k, i, t, dt, data.lengthInSec);
            // Saved per sub-emitter and particle, because es is rebuilt on each pass and the
            // remainder would otherwise be lost.
            particles.emitAccumulator[k][i] = es.toEmitAccumulator;
        }
    }
}
