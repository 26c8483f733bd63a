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
