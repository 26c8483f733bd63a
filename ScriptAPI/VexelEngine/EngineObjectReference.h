// What the event classes need of the engine's script class Object: the
// class itself (the default parameter and argument type of persistent
// calls) and the engine-null test of a script reference.
#pragma once

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace VexelEngine
{
// The script class of the engine's Object. Until the script manager
// installs it, System.Object stands in.
const vx::ScriptClass& EngineObjectScriptClass();
void SetEngineObjectScriptClass(const vx::ScriptClass* klass);

// True when the reference is a script wrapper whose engine object is alive:
// bound to its object, or its instance id still finds one. A null
// reference, an object that is not a wrapper and a destroyed object are
// all null here.
bool IsLiveEngineObject(const vx::ScriptObject* object);
}
