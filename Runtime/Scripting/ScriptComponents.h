// The script bridge's side of components: what adding a script component
// checks, installed for the core as its IScriptComponents.
#pragma once

#include "Runtime/Misc/GameObjectUtility.h"

// Installs the script side of components (IScriptComponents); idempotent.
void InstallScriptComponents();

namespace Vexel
{
// The class nearest to MonoBehaviour on the scripting class's chain of
// bases that declares DisallowMultipleComponent itself, or null.
ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr scriptingClass);
// False when the game object holds a script component whose class is the
// disallowing class of scriptingClass or derives from it; then
// disallowing and existing name the two classes.
bool CanAddScript(const GameObject& gameObject, ScriptingClassPtr scriptingClass, ScriptingClassPtr& disallowing,
                  ScriptingClassPtr& existing);
// True when the component's scripting class (its script's class, or the
// script class of its engine class) and klass are set and the former is
// klass or derives from it.
bool IsComponentSubclassOfMonoClass(const Component& component, ScriptingClassPtr klass);
// The game object's first component derived from classID; for script
// components (114) the first one whose script instance exists and whose
// class is the script's class or derives from it, null without a script or
// its class.
Component* GetComponentWithScript(const GameObject& gameObject, int classID, const MonoScript* script);
}  // namespace Vexel
