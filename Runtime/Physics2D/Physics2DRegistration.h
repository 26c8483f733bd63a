// The 2D physics area's registration: the build's own class list holds the
// settings and the abstract collider base only (so the 2D world exists in
// every run); the module's list holds every 2D class.
#pragma once

// Physics2DSettings and Collider2D.
void RegisterPhysics2DBuildClasses();
// The 2D classes only the module's list holds (bodies, concrete colliders,
// joints, the material): for programs that run 2D physics in full.
void RegisterPhysics2DModuleOnlyClasses();
// Every 2D class.
void RegisterPhysics2DClasses();
void RegisterPhysics2DICallModule();
void RegisterModule_Physics2D();
