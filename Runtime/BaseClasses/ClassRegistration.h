// An area's registration of its classes. Each area's library offers one
// Register<Area>Classes function made of these lines; the core registers
// only its own classes (RegisterCoreClasses), and the top of the engine
// (Runtime/Engine/EngineRegistration.h) calls every area's.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// One line: the class, then its initialise, post-initialise and clean-up
// hooks (nullptr for none). The hooks run in class id order, whatever the
// order of the lines or of the areas.
#define VX_REGISTER_ENGINE_CLASS(Class, initialize, postInitialize, cleanup) \
    RegisterInitializeClassCallback(Class::kClassID, &Class::RegisterClass, initialize, postInitialize, cleanup)

// The core's own classes.
void RegisterCoreClasses();
