// EmissionModule: how many particles a step emits, continuously over time
// or distance plus the bursts whose time falls in the step.
#pragma once

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"

// Keeps the emission settings, serialises them and turns one time step into a particle count. Emit
// is static and works on the settings and emission state passed to it, so the fraction carried
// between steps lives in that state and not in the module. Bursts are added on top of the
// continuous count, so numContinuous tells how many of particlesToEmit came from the rate.
struct EmissionModule
{
    bool enabled = true;
    ParticleSystemEmissionData emissionData;

    static const char* GetTypeString() { return "EmissionModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kTimeNames[ParticleSystemEmissionData::kMaxNumBursts] = {"time0", "time1",
                                                                                         "time2", "time3"};
        static const char* const kCountNames[ParticleSystemEmissionData::kMaxNumBursts] = {"cnt0", "cnt1", "cnt2",
                                                                                          "cnt3"};
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(emissionData.type, "m_Type");
        transfer.Transfer(emissionData.rate, "rate");
        for (int i = 0; i < ParticleSystemEmissionData::kMaxNumBursts; ++i)
            transfer.Transfer(emissionData.burstTime[i], kTimeNames[i]);
        for (int i = 0; i < ParticleSystemEmissionData::kMaxNumBursts; ++i)
            transfer.Transfer(emissionData.burstParticleCount[i], kCountNames[i]);
        // Every burst slot is transferred whatever this count says; Emit caps the count at
        // kMaxNumBursts before indexing.
        transfer.Transfer(emissionData.burstCount, "m_BurstCount");
        transfer.Align();
    }

    static void Emit(ParticleSystemEmissionState& emissionState, unsigned long& particlesToEmit,
                     unsigned long& numContinuous, const ParticleSystemEmissionData& emissionData,
                     const Vector3f& velocity, float fromT, float toT, float dt, float length);
};
