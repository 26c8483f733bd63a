// GetComponent and GetComponents for scripts: the components of a game
// object (and for the list forms of its children or parents) that match a
// script type standing for an engine class, a script class or an interface.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
// Method 0 matches engine class ids (derived classes too, except for
// Camera and Animation); method 1 matches the script class of script
// components (derived classes and implemented interfaces too).
struct ComponentSearch
{
    int method = 1;
    int classID = -1;
    ScriptingClassPtr klass = nullptr;
};
ComponentSearch DetermineSearchMethod(ScriptingClassPtr klass);
bool ComponentMatchesSearch(const ComponentSearch& search, const Vexel::GameObject& gameObject, int index);

typedef dynamic_array<Vexel::Component*> ComponentList;
}

// The first matching component's wrapper, or null; a null type raises
// "Type cannot be null.". The last flag is not used.
ScriptingObjectPtr ScriptingGetComponentOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType,
                                               bool generateError);
ScriptingObjectPtr ScriptingGetComponentOfType(Vexel::GameObject& gameObject, ScriptingClassPtr klass);

// Collects the matching components into out and returns the class of a
// result array: the search class with useSearchTypeAsArrayReturnType, else
// the script class of class id 2 (Component).
ScriptingClassPtr ScriptingGetComponentsOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType,
                                               bool useSearchTypeAsArrayReturnType, bool recursive,
                                               bool includeInactive, bool searchParents,
                                               Scripting::ComponentList& out);
// The same into a script list (System.Collections.Generic.List`1), whose
// item array is reused while it is long enough; a null list raises "The
// results list cannot be null".
void ScriptingGetComponentsOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& searchType,
                                  const ScriptingObjectPtr& elementType, bool recursive, bool includeInactive,
                                  bool searchParents, const ScriptingObjectPtr& list);
