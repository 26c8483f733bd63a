// The navigation area's registration: its classes (the layer table and the
// scene settings with the engine's; the mesh asset, the agent, the
// off-mesh link and the obstacle, which no scene of the game holds, for
// code that makes them) and its module record.
#pragma once

void RegisterNavMeshClasses();
void RegisterNavMeshModuleOnlyClasses();
void RegisterNavmeshICallModule();
void RegisterModule_Navigation();
