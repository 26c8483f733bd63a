// Bodies of VexelEngine.GameObject's native functions.
#include "ScriptAPI/VexelEngine/VexelEngineGameObject.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingGameObjectUtility.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingMessage.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

namespace
{
// The registry links this file; the script class must come with it.
[[maybe_unused]] const vx::ScriptClass& gGameObjectClass = VexelEngine::GameObject::StaticScriptClass();

constexpr int kAnimationClassID = 111;
// Goes to the same query as kRendererClassID in VexelEngineComponent.cpp. The two constants have
// to stay equal for component.renderer and gameObject.renderer to agree.
constexpr int kVexelEngineGameObjectRendererClassID = 25;
}

// The script object exists before the engine object does. Here the engine object is made first and
// then tied to self, so self has no engine object until the last line has run.
void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr self, ICallString name)
{
    // Kept in a local so that the pointer from c_str() stays valid for the whole creation call.
    const std::string utf8 = name.AsUTF8();
    // The IsNull test keeps a null name apart from an empty one: null goes on as a null pointer,
    // "" as a pointer to an empty string.
    Vexel::GameObject& gameObject = MonoCreateGameObject(name.IsNull() ? nullptr : utf8.c_str());
    Scripting::ConnectScriptingWrapperToObject(self, &gameObject);
}

ScriptingObjectPtr GameObject_CUSTOM_Find(ICallString name)
{
    // The temporary string lives until the end of this statement, which is long enough for the
    // lookup.
    Transform* transform = FindActiveTransformWithPath(name.AsUTF8().c_str());
    // When no transform is found the result is null and no exception is raised. The test also
    // keeps GetGameObjectPtr from being called on a null transform.
    return transform != nullptr ? Scripting::ScriptingWrapperFor(transform->GetGameObjectPtr()) : nullptr;
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ICallGameObject self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentTransform());
}

ScriptingObjectPtr GameObject_Get_Custom_PropAnimation(ICallGameObject self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentExactTypeImplementation(kAnimationClassID));
}

ScriptingObjectPtr GameObject_Get_Custom_PropRenderer(ICallGameObject self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().QueryComponentImplementation(kVexelEngineGameObjectRendererClassID));
}

int GameObject_Get_Custom_PropLayer(ICallGameObject self) { return self.GetReference().GetLayer(); }

void GameObject_Set_Custom_PropLayer(ICallGameObject self, int value) { self.GetReference().SetLayer(value); }

// Writes the object's own flag, the one PropActiveSelf reads back. PropActiveInHierarchy asks
// IsActive instead, so the two getters can give different answers for one object.
void GameObject_CUSTOM_SetActive(ICallGameObject self, bool value) { self.GetReference().SetSelfActive(value); }

bool GameObject_Get_Custom_PropActiveSelf(ICallGameObject self) { return self.GetReference().IsSelfActive(); }

bool GameObject_Get_Custom_PropActiveInHierarchy(ICallGameObject self) { return self.GetReference().IsActive(); }

void GameObject_Set_Custom_PropIsStatic(ICallGameObject self, bool value)
{
    self.GetReference().SetIsStaticDeprecated(value);
}

ScriptingObjectPtr GameObject_CUSTOM_Internal_AddComponentWithType(ICallGameObject self, ScriptingObjectPtr componentType)
{
    return MonoAddComponentWithType(self.GetReference(), componentType);
}

ScriptingObjectPtr GameObject_CUSTOM_GetComponent(ICallGameObject self, ScriptingObjectPtr type)
{
    return ScriptingGetComponentOfType(self.GetReference(), type, true);
}

void GameObject_CUSTOM_GetComponentsForListInternal(ICallGameObject self, ScriptingObjectPtr searchType,
                                                    ScriptingObjectPtr elementType, bool recursive,
                                                    bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    ScriptingGetComponentsOfType(self.GetReference(), searchType, elementType, recursive, includeInactive, reverse,
                                 resultList);
}

void GameObject_CUSTOM_SendMessage(ICallGameObject self, ICallString methodName, ScriptingObjectPtr value, int)
{
    // Resolved in a statement of its own, so a null or destroyed game object raises before the
    // method name is converted.
    Vexel::GameObject& gameObject = self.GetReference();
    Scripting::SendScriptingMessage(gameObject, methodName.AsUTF8().c_str(), value);
}
