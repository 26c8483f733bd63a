// InitialModule: every system's always-applied module. It gives new
// particles their start state, applies gravity each step and clears the
// per-step values the later modules accumulate.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"

struct ParticleSystemParticles;
struct InitialStartValues;

struct InitialModule
{
    bool enabled = true;
    MinMaxCurve lifetime;
    MinMaxCurve speed;
    MinMaxGradient color;
    MinMaxCurve size;
    MinMaxCurve rotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    uint32_t maxNumParticles = 1000;
    Rand random;

    InitialModule();

    static const char* GetTypeString() { return "InitialModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(lifetime, "startLifetime");
        transfer.Transfer(speed, "startSpeed");
        transfer.Transfer(color, "startColor");
        transfer.Transfer(size, "startSize");
        transfer.Transfer(rotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
               ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t fromIndex, float t);
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const;
    // Appends the still-living particles of one recorded emission.
    void GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, const ParticleSystemEmitReplay& record);
    Vector3f GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const;

private:
    // One draw of the generator: the fraction and byte every start value
    // of a particle shares.
    InitialStartValues DrawStartValues(float tn);
};
