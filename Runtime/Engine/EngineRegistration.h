// The top of the engine: what registers every area and starts them. The
// player, the tools and the test programs that run the whole engine call
// these; a program that tests one area calls that area's own registration
// (RegisterCoreClasses, RegisterShaderClasses, ...) instead.
#pragma once

// Every area's classes, in class id order as the registry keeps them.
void RegisterAllClasses();
// Installs the areas' side of the engine's start-up and tear-down
// (IEngineAreas); the engine does not start without it. Idempotent.
void InstallEngineAreas();
