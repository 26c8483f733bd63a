// The native functions behind VexelEngine.GameObject that the registry
// enters under "VexelEngine.GameObject::...". Every body but the creation
// and Find takes the game object through GetReference: a null or destroyed
// game object raises the null-reference exception.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

typedef ReadOnlyScriptingObjectOfType<Vexel::GameObject> ICallGameObject;

// Makes the engine game object and connects the script object to it.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ICallString name);
ScriptingObjectPtr GameObject_CUSTOM_Find(ICallString name);
ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ICallGameObject self);
ScriptingObjectPtr GameObject_Get_Custom_PropAnimation(ICallGameObject self);
ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ICallGameObject self);
int GameObject_Get_Custom_PropLayer(ICallGameObject self);
void GameObject_Set_Custom_PropLayer(ICallGameObject self, int value);
void GameObject_CUSTOM_SetActive(ICallGameObject self, bool value);
bool GameObject_Get_Custom_PropActiveSelf(ICallGameObject self);
bool GameObject_Get_Custom_PropActiveInHierarchy(ICallGameObject self);
void GameObject_Set_Custom_PropIsStatic(ICallGameObject self, bool value);
ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ICallGameObject self, ScriptingObjectPtr componentType);
ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ICallGameObject self, ScriptingObjectPtr type);
void GameObject_CUSTOM_GetComponentsForListInternal(ICallGameObject self, ScriptingObjectPtr searchType,
                                                    ScriptingObjectPtr elementType, bool recursive,
                                                    bool includeInactive, bool reverse, ScriptingObjectPtr resultList);
// The options are not used; whether anything received it is not reported.
void GameObject_CUSTOM_SendMessage(ICallGameObject self, ICallString methodName, ScriptingObjectPtr value,
                                   int options);
