// Game objects and components made from script code: a new game object
// with a Transform, and a component added by its script type (an engine
// class found by the type's name, or a script component).
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A new active game object with a Transform, named "New Game Object" when
// the name is null.
Vexel::GameObject& MonoCreateGameObject(const char* name);

// The new component's wrapper, or null: a type without a script class
// gives null silently; a refused addition logs the engine's reason.
ScriptingObjectPtr MonoAddComponentWithType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType);
