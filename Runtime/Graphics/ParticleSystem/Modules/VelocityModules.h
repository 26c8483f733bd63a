// The modules that change a particle's motion each step: velocity over
// lifetime (adds to the per-step animated velocity), force over lifetime
// (accelerates the particle's own velocity) and the velocity limit (damps
// the total velocity towards a limit).
#pragma once

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"

// Declares three motion modules that share one pattern: an enabled flag the owner tests before
// calling, curves for the values, an Update over the particles from fromIndex up to but not
// including toIndex, and a Transfer that passes the settings by name. The velocity and force
// modules also have a procedural form, which works on particles rebuilt from their age, and a
// bounds estimate for that form. The clamp module has only the stepwise form. Within a step the
// owner runs velocity, then force, then clamp, so the limit sees what the other two added.
struct ParticleSystemParticles;

struct VelocityModule
{
    bool enabled = false;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;

    VelocityModule();
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const;
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    // The caller adds the result to its own box corner by corner, so it holds a displacement over
    // maxLifetime and not a place in the world.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;

    static const char* GetTypeString() { return "VelocityModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

struct ForceModule
{
    bool enabled = false;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    Rand random;

    ForceModule();
    // Takes dt because a force changes velocity in proportion to time. A newborn particle is
    // updated with only the part of the step it has lived.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt);
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& particles) const;
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;

    static const char* GetTypeString() { return "ForceModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

struct ClampVelocityModule
{
    bool enabled = false;
    MinMaxCurve x, y, z;
    MinMaxCurve magnitude;
    bool inWorldSpace = false;
    bool separateAxes = false;
    // RepairSettings in the particle system holds this between 0 and 1, and a value that is not
    // finite becomes 1.
    float dampen = 1.0f;

    // Has no dt: the damping goes by the number of calls, not by their length.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "ClampVelocityModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(separateAxes, "separateAxes");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};
