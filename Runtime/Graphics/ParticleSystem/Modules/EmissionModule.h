// EmissionModule: how many particles a step emits, continuously over time
// or distance plus the bursts whose time falls in the step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"

struct EmissionModule
{
    bool enabled = true;
    ParticleSystemEmissionData emissionData;

    static void Emit(ParticleSystemEmissionState& emissionState, unsigned long& particlesToEmit,
                     unsigned long& numContinuous, const ParticleSystemEmissionData& emissionData,
                     const Vector3f& velocity, float fromT, float toT, float dt, float length);
};
