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
void RegisterLayers()
{
    VX_REGISTER_ENGINE_CLASS(NavMeshLayers, nullptr, nullptr, nullptr);
}

void RegisterSettings()
{
    VX_REGISTER_ENGINE_CLASS(NavMeshSettings, &NavMeshSettings::InitializeClass, nullptr,
                             &NavMeshSettings::CleanupClass);
}

void RegisterMeshAndAgent()
{
    VX_REGISTER_ENGINE_CLASS(NavMesh, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass);
}

void RegisterLinkAndObstacle()
{
    VX_REGISTER_ENGINE_CLASS(OffMeshLink, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, &NavMeshObstacle::CleanupClass);
}

// The module's whole class list, in its own order. The module loader never
// calls it (the engine's class list registers the layer table and the
// scene settings), but it stays the complete list for a loader that would.
void RegisterNavMeshClassesWithContext(ClassRegistrationContext&)
{
    RegisterLayers();
    RegisterMeshAndAgent();
    RegisterSettings();
    RegisterLinkAndObstacle();
}
}

void RegisterNavMeshClasses()
{
    RegisterLayers();
    RegisterSettings();
}

void RegisterNavMeshModuleOnlyClasses()
{
    RegisterMeshAndAgent();
    RegisterLinkAndObstacle();
}

// The navigation script bindings are not part of this engine.
void RegisterNavmeshICallModule() {}

void RegisterModule_Navigation() { RegisterModuleInfo({&RegisterNavMeshClassesWithContext, &RegisterNavmeshICallModule}); }
