// The navigation module: its class list and its entry point in the module
// table.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAsset.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationRegistration.h"
#include "Runtime/Navigation/OffMeshLink.h"

namespace
{
// The module table keeps its class list without calling it.
void RegisterNavMeshClassesWithContext(ClassRegistrationContext&) {}
}

void RegisterNavMeshClasses()
{
    VX_REGISTER_ENGINE_CLASS(NavMeshLayers, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NavMeshSettings, &NavMeshSettings::InitializeClass, nullptr,
                             &NavMeshSettings::CleanupClass);
}

void RegisterNavMeshModuleOnlyClasses()
{
    VX_REGISTER_ENGINE_CLASS(NavMesh, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(OffMeshLink, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, &NavMeshObstacle::CleanupClass);
}

// The navigation script bindings are not part of this engine.
void RegisterNavmeshICallModule() {}

void RegisterModule_Navigation() { RegisterModuleInfo({&RegisterNavMeshClassesWithContext, &RegisterNavmeshICallModule}); }
