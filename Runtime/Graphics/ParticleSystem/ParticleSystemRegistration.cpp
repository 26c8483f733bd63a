// Hooks the modular particle frame into the player loop's particle steps
// and registers the particle classes.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// The player loop's services hold plain function pointers, so each step is a free function that
// forwards to the class.
void BeginUpdateAllParticleSystemsStep()
{
    ParticleSystem::BeginUpdateAll();
}

void EndUpdateAllParticleSystemsStep()
{
    ParticleSystem::EndUpdateAll();
}

void UpdateAllLegacyParticleSystemsStep()
{
    ParticleEmitter::UpdateAllParticleSystems();
}
}  // namespace

void RegisterParticleSystemClasses()
{
    VX_REGISTER_ENGINE_CLASS(ParticleSystem, nullptr, nullptr, nullptr);
    // InitializeClass is where the renderer hooks RenderMultiple into the batch renderer, so its
    // class needs the callback that ParticleSystem goes without.
    VX_REGISTER_ENGINE_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr);
}

void InstallParticleSystemPlayerLoopServices()
{
    // The services table is shared by the whole player loop; only the three particle slots are
    // written here.
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.BeginUpdateAllParticleSystems = &BeginUpdateAllParticleSystemsStep;
    services.EndUpdateAllParticleSystems = &EndUpdateAllParticleSystemsStep;
    services.UpdateAllLegacyParticleSystems = &UpdateAllLegacyParticleSystemsStep;
}

void UninstallParticleSystemPlayerLoopServices()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    // Frames still in flight finish before the steps go away.
    if (gParticleSystemManager.needSync)
        ParticleSystem::SyncJobs();
    // The slots cleared are exactly those the install function fills, so a step added there must
    // be cleared here too, and after the sync above.
    services.BeginUpdateAllParticleSystems = nullptr;
    services.EndUpdateAllParticleSystems = nullptr;
    services.UpdateAllLegacyParticleSystems = nullptr;
}
