// VexelEngine.Component: the script-facing base of everything attached to
// a game object: its owner, the owner's transform and common components,
// and component lookup on the owner (and its children).
#pragma once

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/SystemType.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
class GameObject;
class Transform;

class Component : public Object
{
    VX_SCRIPT_CLASS(Component, Object)

    // A component without owner raises VexelException; gameObject then
    // gives null instead.
    vx::Ref<Transform> get_transform();
    vx::Ref<GameObject> get_gameObject();
    vx::Ref<Component> get_camera();
    vx::Ref<Component> get_renderer();

    vx::Ref<Component> GetComponent(vx::Ref<vx::ScriptObject> type);
    void GetComponents(vx::Ref<vx::ScriptObject> type, vx::Ref<vx::ScriptObject> results);

    template <class T>
    vx::Ref<T> GetComponent()
    {
        return vx::RefCast<T>(GetComponent(TypeOf<T>()));
    }
    template <class T>
    void GetComponents(vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsForListInternal(TypeOf<T>(), TypeOf<T>(), false, true, results);
    }
    template <class T>
    void GetComponentsInChildren(vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    // Through gameObject: a component without owner raises the
    // null-reference exception.
    template <class T>
    void GetComponentsInChildren(bool includeInactive, vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsInChildrenOfOwner(TypeOf<T>(), includeInactive, results);
    }

    // The script type object of a script class.
    template <class T>
    static vx::Ref<vx::ScriptObject> TypeOf()
    {
        return vx::TypeObjectFor(T::StaticScriptClass());
    }

private:
    vx::Ref<Transform> InternalGetTransform();
    vx::Ref<GameObject> InternalGetGameObject();
    void GetComponentsForListInternal(vx::Ref<vx::ScriptObject> searchType, vx::Ref<vx::ScriptObject> elementType,
                                      bool recursive, bool includeInactive, vx::Ref<vx::ScriptObject> resultList);
    void GetComponentsInChildrenOfOwner(vx::Ref<vx::ScriptObject> type, bool includeInactive,
                                        vx::Ref<vx::ScriptObject> resultList);
};
}
