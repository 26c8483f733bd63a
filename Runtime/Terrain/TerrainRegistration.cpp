// The terrain area's classes.
#include "Runtime/Terrain/TerrainRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Terrain/TerrainData.h"

void RegisterTerrainClasses() { VX_REGISTER_ENGINE_CLASS(TerrainData, &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass); }
