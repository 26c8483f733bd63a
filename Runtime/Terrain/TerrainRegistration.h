// The terrain area's classes and its entry in the module table.
#pragma once

void RegisterTerrainClasses();
void RegisterTerrainICallModule();
void RegisterModule_Terrain();
