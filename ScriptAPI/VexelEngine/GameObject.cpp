// VexelEngine.GameObject: members and their native calls.
#include "ScriptAPI/VexelEngine/GameObject.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/VexelEngineGameObject.h"

namespace VexelEngine
{
namespace
{
// Instance natives take the object as a ScriptingObjectPtr, so each instance call below wraps its
// raw this pointer here first.
ScriptingObjectPtr GameObjectSelf(GameObject* self) { return ScriptingObjectPtr(self); }
}

// Makes a counted reference from this, so some other reference must already hold the object, as
// Create's local does; otherwise dropping the temporary could release the object during its own
// construction.
void GameObject::Init(vx::String name) { Internal_CreateGameObject(vx::Ref<GameObject>(this), name); }

// Nothing is rolled back if a later step raises: with types {A, B}, a failure on B leaves the game
// object and A in place.
void GameObject::Init(vx::String name, vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> components)
{
    Init(name);
    // Going through operator-> is what makes a null array raise here, after Init has run. The
    // by-value parameter keeps the array alive while the loop runs, even if script code drops its
    // own reference.
    for (const vx::Ref<vx::ScriptObject>& type : *components.operator->())
        AddComponent(type);
}

// The C++ counterpart of the one-argument script constructor: until Init returns, the new script
// object has no engine game object behind it.
vx::Ref<GameObject> GameObject::Create(vx::String name)
{
    vx::Ref<GameObject> created = vx::New<GameObject>();
    created->Init(name);
    return created;
}

// Static, so the object travels as an ordinary argument and appears in the signature text.
// Instance entries leave self out: set_layer's text lists only System.Int32, though its call
// passes two arguments.
void GameObject::Internal_CreateGameObject(vx::Ref<GameObject> mono, vx::String name)
{
    // The text selects the native and decltype supplies only its type, so a change to one must be
    // matched in the other by hand. A null name is passed on without a check.
    VX_ICALL("VexelEngine.GameObject::Internal_CreateGameObject(VexelEngine.GameObject,System.String)",
             decltype(&GameObject_CUSTOM_Internal_CreateGameObject))(mono, ICallString(name.Object()));
}

vx::Ref<GameObject> GameObject::Find(vx::String name)
{
    return vx::RefCast<GameObject>(VX_ICALL("VexelEngine.GameObject::Find(System.String)",
                                            decltype(&GameObject_CUSTOM_Find))(ICallString(name.Object())));
}

vx::Ref<Transform> GameObject::get_transform()
{
    return vx::RefCast<Transform>(VX_ICALL("VexelEngine.GameObject::get_transform()",
                                           decltype(&GameObject_Get_Custom_PropTransform))(GameObjectSelf(this)));
}

// Typed as the Component base, as is get_renderer, so a caller needing the concrete class must
// cast the result.
vx::Ref<Component> GameObject::get_animation()
{
    return vx::RefCast<Component>(VX_ICALL("VexelEngine.GameObject::get_animation()",
                                           decltype(&GameObject_Get_Custom_PropAnimation))(GameObjectSelf(this)));
}

vx::Ref<Component> GameObject::get_renderer()
{
    return vx::RefCast<Component>(VX_ICALL("VexelEngine.GameObject::get_renderer()",
                                           decltype(&GameObject_Get_Custom_PropRenderer))(GameObjectSelf(this)));
}

int32_t GameObject::get_layer()
{
    return VX_ICALL("VexelEngine.GameObject::get_layer()", decltype(&GameObject_Get_Custom_PropLayer))(GameObjectSelf(this));
}

// No range check happens on this side: 32 crosses unchanged and is refused behind the call.
void GameObject::set_layer(int32_t value)
{
    VX_ICALL("VexelEngine.GameObject::set_layer(System.Int32)", decltype(&GameObject_Set_Custom_PropLayer))(
        GameObjectSelf(this), value);
}

void GameObject::SetActive(bool value)
{
    VX_ICALL("VexelEngine.GameObject::SetActive(System.Boolean)", decltype(&GameObject_CUSTOM_SetActive))(
        GameObjectSelf(this), value);
}

bool GameObject::get_activeSelf()
{
    return VX_ICALL("VexelEngine.GameObject::get_activeSelf()", decltype(&GameObject_Get_Custom_PropActiveSelf))(
        GameObjectSelf(this));
}

bool GameObject::get_activeInHierarchy()
{
    return VX_ICALL("VexelEngine.GameObject::get_activeInHierarchy()",
                    decltype(&GameObject_Get_Custom_PropActiveInHierarchy))(GameObjectSelf(this));
}

void GameObject::set_isStatic(bool value)
{
    VX_ICALL("VexelEngine.GameObject::set_isStatic(System.Boolean)", decltype(&GameObject_Set_Custom_PropIsStatic))(
        GameObjectSelf(this), value);
}

// The header's AddComponent<T>() and the component-array constructor both come through this
// overload.
vx::Ref<Component> GameObject::AddComponent(vx::Ref<vx::ScriptObject> componentType)
{
    return Internal_AddComponentWithType(componentType);
}

vx::Ref<Component> GameObject::Internal_AddComponentWithType(vx::Ref<vx::ScriptObject> componentType)
{
    return vx::RefCast<Component>(VX_ICALL("VexelEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                                           decltype(&GameObject_CUSTOM_Internal_AddComponentWithType))(
        GameObjectSelf(this), componentType));
}

vx::Ref<Component> GameObject::GetComponent(vx::Ref<vx::ScriptObject> type)
{
    return vx::RefCast<Component>(VX_ICALL("VexelEngine.GameObject::GetComponent(System.Type)",
                                           decltype(&GameObject_CUSTOM_GetComponent))(GameObjectSelf(this), type));
}

// Results arrive in resultList, not as a return value. The header's templates choose the search
// with the flags: recursive false for this object alone, recursive true for children, and
// recursive plus reverse for parents. The list crosses as a plain object, so the compiler cannot
// check its element type; those templates keep it consistent by using one T for both types and the
// list.
void GameObject::GetComponentsForListInternal(vx::Ref<vx::ScriptObject> searchType,
                                              vx::Ref<vx::ScriptObject> elementType, bool recursive,
                                              bool includeInactive, bool reverse, vx::Ref<vx::ScriptObject> resultList)
{
    VX_ICALL("VexelEngine.GameObject::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,"
             "System.Boolean,System.Boolean,System.Object)",
             decltype(&GameObject_CUSTOM_GetComponentsForListInternal))(GameObjectSelf(this), searchType, elementType, recursive,
                                                                        includeInactive, reverse, resultList);
}

void GameObject::SendMessage(vx::String methodName, vx::Ref<vx::ScriptObject> value, int32_t options)
{
    // The text names the enum while the argument is an int32_t; the two agree because
    // SendMessageOptions has int32_t as its fixed underlying type.
    VX_ICALL("VexelEngine.GameObject::SendMessage(System.String,System.Object,VexelEngine.SendMessageOptions)",
             decltype(&GameObject_CUSTOM_SendMessage))(GameObjectSelf(this), ICallString(methodName.Object()), value, options);
}

VX_REGISTER_CLASS(GameObject, "VexelEngine", "VexelEngine.dll")
{
    // Both constructors register as ".ctor" and differ only in their parameters, so the casts are
    // needed to pick which Init each entry means.
    builder.template Method<static_cast<void (GameObject::*)(vx::String)>(&GameObject::Init)>(".ctor");
    builder.template Method<static_cast<void (GameObject::*)(vx::String, vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>>)>(
        &GameObject::Init)>(".ctor");
    VX_METHOD(Find);
    VX_METHOD(get_transform);
    VX_METHOD(get_animation);
    VX_METHOD(get_renderer);
    VX_METHOD(get_layer);
    VX_METHOD(set_layer);
    VX_METHOD(SetActive);
    VX_METHOD(get_activeSelf);
    VX_METHOD(get_activeInHierarchy);
    VX_METHOD(set_isStatic);
    // The explicit signature is needed because the header also declares a template with this name,
    // which leaves a bare member address ambiguous. GetComponent needs it for the same reason.
    VX_OVERLOAD(AddComponent, vx::Ref<Component> (GameObject::*)(vx::Ref<vx::ScriptObject>));
    VX_OVERLOAD(GetComponent, vx::Ref<Component> (GameObject::*)(vx::Ref<vx::ScriptObject>));
    VX_METHOD(SendMessage);
}
}
