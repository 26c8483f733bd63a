// The terrain area's classes and its entry in the module table.
#pragma once

// The classes scene data creates: the terrain data.
void RegisterTerrainClasses();
// The free-standing tree: not among the classes scene data or scripts can
// create; code that makes one registers it.
void RegisterTreeClass();
void RegisterTerrainICallModule();
void RegisterModule_Terrain();
