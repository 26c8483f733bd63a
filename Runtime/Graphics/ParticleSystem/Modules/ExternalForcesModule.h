// ExternalForcesModule: the scene's wind zones push a system's particles.
// Once a frame, on the main thread, the active zones are copied into a
// cache of the system's state (placement, mode, radius and the pulsed
// strength); each simulation step of that frame applies the cache on
// whatever thread simulates the system, never the zones themselves.
#pragma once

#include <cstddef>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"

struct ParticleSystemParticles;

struct CachedWindZone
{
    Vector3f position;
    // The zone's local z axis with the transform's scale, not normalised.
    Vector3f direction;
    int mode = 0;
    float radius = 0.0f;
    float strength = 0.0f;
};

struct ExternalForcesModule
{
    bool enabled = false;
    float multiplier = 1.0f;

    static const char* GetTypeString() { return "ExternalForcesModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(multiplier, "multiplier");
    }

    // The cache at the time since the level loaded.
    static void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state);
    static void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, float time);
    static void FreeCache(ParticleSystemState& state);
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const;
};

void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& point,
                           const Vector3f& direction, float unused, float strength, float dt);
void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& centre,
                      float radius, float strength, float dt);
