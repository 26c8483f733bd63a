// The 3D physics area's registration: the build's own class list holds the
// manager and the abstract collider base; the rest of the 3D classes are
// registered by programs that run 3D physics in full.
#pragma once

// PhysicsManager, Collider and TerrainCollider.
void RegisterDynamicsBuildClasses();
// Bodies, concrete colliders, the constant force and the material.
void RegisterDynamicsModuleOnlyClasses();
// Every 3D class.
void RegisterDynamicsClasses();
// The physics natives are registered with the rest of the script-facing
// functions: the module's own pass has nothing to add.
void RegisterPhysicsICallModule();
// Records the module's two entry points in the engine's module table.
void RegisterModule_Physics();
