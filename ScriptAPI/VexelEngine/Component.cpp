// VexelEngine.Component: members and their native calls.
#include "ScriptAPI/VexelEngine/Component.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/VexelEngineComponent.h"

namespace VexelEngine
{
namespace
{
ScriptingObjectPtr ComponentSelf(Component* self) { return ScriptingObjectPtr(self); }
}

vx::Ref<Transform> Component::get_transform() { return InternalGetTransform(); }
vx::Ref<GameObject> Component::get_gameObject() { return InternalGetGameObject(); }

vx::Ref<Transform> Component::InternalGetTransform()
{
    return vx::RefCast<Transform>(VX_ICALL("VexelEngine.Component::InternalGetTransform()",
                                           decltype(&Component_CUSTOM_InternalGetTransform))(ComponentSelf(this)));
}

vx::Ref<GameObject> Component::InternalGetGameObject()
{
    return vx::RefCast<GameObject>(VX_ICALL("VexelEngine.Component::InternalGetGameObject()",
                                            decltype(&Component_CUSTOM_InternalGetGameObject))(ComponentSelf(this)));
}

vx::Ref<Component> Component::get_camera()
{
    return vx::RefCast<Component>(
        VX_ICALL("VexelEngine.Component::get_camera()", decltype(&Component_Get_Custom_PropCamera))(ComponentSelf(this)));
}

vx::Ref<Component> Component::get_renderer()
{
    return vx::RefCast<Component>(
        VX_ICALL("VexelEngine.Component::get_renderer()", decltype(&Component_Get_Custom_PropRenderer))(ComponentSelf(this)));
}

vx::Ref<Component> Component::GetComponent(vx::Ref<vx::ScriptObject> type)
{
    return vx::RefCast<Component>(VX_ICALL("VexelEngine.Component::GetComponent(System.Type)",
                                           decltype(&Component_CUSTOM_GetComponent))(ComponentSelf(this), type));
}

void Component::GetComponentsForListInternal(vx::Ref<vx::ScriptObject> searchType,
                                             vx::Ref<vx::ScriptObject> elementType, bool recursive,
                                             bool includeInactive, vx::Ref<vx::ScriptObject> resultList)
{
    VX_ICALL("VexelEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,"
             "System.Boolean,System.Object)",
             decltype(&Component_CUSTOM_GetComponentsForListInternal))(ComponentSelf(this), searchType, elementType, recursive,
                                                                       includeInactive, resultList);
}

void Component::GetComponents(vx::Ref<vx::ScriptObject> type, vx::Ref<vx::ScriptObject> results)
{
    GetComponentsForListInternal(type, TypeOf<Component>(), false, true, results);
}

void Component::GetComponentsInChildrenOfOwner(vx::Ref<vx::ScriptObject> type, bool includeInactive,
                                               vx::Ref<vx::ScriptObject> resultList)
{
    get_gameObject()->GetComponentsForListInternal(type, type, true, includeInactive, false, resultList);
}

VX_REGISTER_CLASS(Component, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(get_transform);
    VX_METHOD(get_gameObject);
    VX_METHOD(get_camera);
    VX_METHOD(get_renderer);
    VX_OVERLOAD(GetComponent, vx::Ref<Component> (Component::*)(vx::Ref<vx::ScriptObject>));
    VX_OVERLOAD(GetComponents, void (Component::*)(vx::Ref<vx::ScriptObject>, vx::Ref<vx::ScriptObject>));
}
}
