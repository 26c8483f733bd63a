// The terrain area's classes and its entry in the module table.
#include "Runtime/Terrain/TerrainRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"

void RegisterTerrainClasses()
{
    VX_REGISTER_ENGINE_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass);
}

void RegisterTreeClass()
{
    VX_REGISTER_ENGINE_CLASS(Tree, &Tree::InitializeClass, nullptr, &Tree::CleanupClass);
}

namespace
{
// The module table keeps its class list without calling it: the build's
// class registration list registers the terrain data.
void RegisterTerrainClassesWithContext(ClassRegistrationContext&) {}
}

// The script-facing terrain functions are in the stripped list.
void RegisterTerrainICallModule() {}

void RegisterModule_Terrain() { RegisterModuleInfo({&RegisterTerrainClassesWithContext, &RegisterTerrainICallModule}); }
