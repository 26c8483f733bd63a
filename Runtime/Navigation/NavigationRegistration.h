// The navigation area's registration: its classes (the layer table, the
// mesh asset, the scene settings, the agent, the off-mesh link and the
// obstacle) and its module record.
#pragma once

void RegisterNavMeshClasses();
void RegisterNavmeshICallModule();
void RegisterModule_Navigation();
