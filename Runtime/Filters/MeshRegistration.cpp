/*
 * Registers the mesh, filter and renderer classes with their class-wide callbacks, and puts the
 * skinned mesh update into the player loop's service table or takes it out again, using the
 * wrapper's address to recognise its own entry.
 */
#include "Runtime/Filters/MeshRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/PlayerLoop.h"

void RegisterMeshClasses()
{
    VX_REGISTER_ENGINE_CLASS(Mesh, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(MeshFilter, &MeshFilter::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr,
                      &SkinnedMeshRenderer::CleanupClass);
}

namespace
{
// Gives the service slot a function without arguments by fixing the update mode to kUpdateNormal.
void UpdateAllSkinnedMeshesStep() { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal); }
}

void InstallSkinnedMeshPlayerLoopServices()
{
    GetPlayerLoopServices().UpdateAllSkinnedMeshes = &UpdateAllSkinnedMeshesStep;
}

void UninstallSkinnedMeshPlayerLoopServices()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    // Clears the slot only while it still holds this step, so a function put there by other code
    // stays.
    if (services.UpdateAllSkinnedMeshes == &UpdateAllSkinnedMeshesStep)
        services.UpdateAllSkinnedMeshes = nullptr;
}
