/*
 * Registers the legacy particle classes with the engine, each with its own start-up and clean-up
 * callbacks where it has them.
 */
#include "Runtime/Filters/Particles/LegacyParticleRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"

void RegisterLegacyParticleClasses()
{
    VX_REGISTER_ENGINE_CLASS(ParticleEmitter, &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass);
    // These callbacks add and remove the reseeding after a level load; without them the emitter's
    // draws would run on from one level into the next.
    VX_REGISTER_ENGINE_CLASS(EllipsoidParticleEmitter, &EllipsoidParticleEmitter::InitializeClass, nullptr,
                             &EllipsoidParticleEmitter::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(ParticleAnimator, &ParticleAnimator::InitializeClass, nullptr,
                             &ParticleAnimator::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(ParticleRenderer, nullptr, nullptr, nullptr);
}
