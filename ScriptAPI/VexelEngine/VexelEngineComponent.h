// The native functions behind VexelEngine.Component that the registry
// enters under "VexelEngine.Component::...". Each takes the component
// through GetReference first (null-reference exception for a null or
// destroyed component); those that need the owner raise VexelException
// "The component is not attached to any game object!" without one.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

typedef ReadOnlyScriptingObjectOfType<Vexel::Component> ICallComponent;

ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ICallComponent self);
// Null, not an exception, without owner.
ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ICallComponent self);
ScriptingObjectPtr Component_Get_Custom_PropCamera(ICallComponent self);
ScriptingObjectPtr Component_Get_Custom_PropRenderer(ICallComponent self);
ScriptingObjectPtr Component_CUSTOM_GetComponent(ICallComponent self, ScriptingObjectPtr type);
void Component_CUSTOM_GetComponentsForListInternal(ICallComponent self, ScriptingObjectPtr searchType,
                                                   ScriptingObjectPtr elementType, bool recursive,
                                                   bool includeInactive, ScriptingObjectPtr resultList);
