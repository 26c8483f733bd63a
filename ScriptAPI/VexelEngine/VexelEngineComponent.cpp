// Bodies of VexelEngine.Component's native functions.
#include "ScriptAPI/VexelEngine/VexelEngineComponent.h"

#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Component.h"

namespace
{
// The registry links this file; the script class must come with it.
[[maybe_unused]] const vx::ScriptClass& gComponentClass = VexelEngine::Component::StaticScriptClass();

constexpr int kCameraClassID = 20;
// Has the same value as kVexelEngineGameObjectRendererClassID in VexelEngineGameObject.cpp. Both
// go to QueryComponentImplementation, so change them together.
constexpr int kRendererClassID = 25;

// GetReference runs first, so a null or destroyed component raises its own exception before the
// owner is looked at.
Vexel::GameObject& GetGameObjectThrow(ICallComponent& self)
{
    Vexel::GameObject* gameObject = self.GetReference().GetGameObjectPtr();
    // The raise must not return, because the line after it dereferences the pointer.
    if (gameObject == nullptr)
        Scripting::RaiseMonoException("The component is not attached to any game object!");
    return *gameObject;
}
}

ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ICallComponent self)
{
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentTransform());
}

ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ICallComponent self)
{
    // Skips GetGameObjectThrow, so a missing owner reaches the wrapper call as a null pointer.
    return Scripting::ScriptingWrapperFor(self.GetReference().GetGameObjectPtr());
}

ScriptingObjectPtr Component_Get_Custom_PropCamera(ICallComponent self)
{
    // This getter uses the exact-type query and the renderer getter does not. Swapping the two
    // calls would change which components can match.
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentExactTypeImplementation(kCameraClassID));
}

ScriptingObjectPtr Component_Get_Custom_PropRenderer(ICallComponent self)
{
    return Scripting::ScriptingWrapperFor(GetGameObjectThrow(self).QueryComponentImplementation(kRendererClassID));
}

ScriptingObjectPtr Component_CUSTOM_GetComponent(ICallComponent self, ScriptingObjectPtr type)
{
    return ScriptingGetComponentOfType(GetGameObjectThrow(self), type, true);
}

void Component_CUSTOM_GetComponentsForListInternal(ICallComponent self, ScriptingObjectPtr searchType,
                                                   ScriptingObjectPtr elementType, bool recursive,
                                                   bool includeInactive, ScriptingObjectPtr resultList)
{
    // The fixed false sits where the GameObject version passes its reverse argument, so a search
    // started from a component cannot ask for reverse order.
    ScriptingGetComponentsOfType(GetGameObjectThrow(self), searchType, elementType, recursive, includeInactive, false,
                                 resultList);
}
