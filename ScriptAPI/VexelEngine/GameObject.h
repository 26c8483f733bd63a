// VexelEngine.GameObject: creating game objects from scripts, finding them
// by name or path, their transform and common components, layer and active
// state, adding and looking up components, and script messages.
#pragma once

#include "ScriptAPI/VexelEngine/Component.h"

namespace VexelEngine
{
class Transform;

// Values of GameObject.SendMessage's options; the engine accepts them and
// does not act on them.
enum SendMessageOptions : int32_t
{
    SendMessageOptions_RequireReceiver = 0,
    SendMessageOptions_DontRequireReceiver = 1,
};

class GameObject : public Object
{
    VX_SCRIPT_CLASS(GameObject, Object)

    // The script constructors: a new active engine game object with a
    // Transform, connected to this object ("New Game Object" for a null name).
    void Init(vx::String name);
    // Then AddComponent for each type in order; a null array raises the
    // null-reference exception after the game object exists.
    void Init(vx::String name, vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> components);
    static vx::Ref<GameObject> Create(vx::String name);

    // Finds an active game object by name or path ("/Root/Child").
    static vx::Ref<GameObject> Find(vx::String name);

    vx::Ref<Transform> get_transform();
    vx::Ref<Component> get_animation();
    vx::Ref<Component> get_renderer();
    int32_t get_layer();
    // 0-31; other values log an error and change nothing.
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    // Has no effect.
    void set_isStatic(bool value);

    vx::Ref<Component> AddComponent(vx::Ref<vx::ScriptObject> componentType);
    vx::Ref<Component> GetComponent(vx::Ref<vx::ScriptObject> type);
    void SendMessage(vx::String methodName, vx::Ref<vx::ScriptObject> value, int32_t options);

    template <class T>
    vx::Ref<T> AddComponent()
    {
        return vx::RefCast<T>(AddComponent(Component::TypeOf<T>()));
    }
    template <class T>
    vx::Ref<T> GetComponent()
    {
        return vx::RefCast<T>(GetComponent(Component::TypeOf<T>()));
    }
    template <class T>
    void GetComponents(vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsForListInternal(Component::TypeOf<T>(), Component::TypeOf<T>(), false, true, false, results);
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive, vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsForListInternal(Component::TypeOf<T>(), Component::TypeOf<T>(), true, includeInactive, false,
                                     results);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, vx::Ref<vx::List<vx::Ref<T>>> results)
    {
        GetComponentsForListInternal(Component::TypeOf<T>(), Component::TypeOf<T>(), true, includeInactive, true,
                                     results);
    }

private:
    // Component's list forms search through the owner.
    friend class Component;

    void GetComponentsForListInternal(vx::Ref<vx::ScriptObject> searchType, vx::Ref<vx::ScriptObject> elementType,
                                      bool recursive, bool includeInactive, bool reverse,
                                      vx::Ref<vx::ScriptObject> resultList);
    static void Internal_CreateGameObject(vx::Ref<GameObject> mono, vx::String name);
    vx::Ref<Component> Internal_AddComponentWithType(vx::Ref<vx::ScriptObject> componentType);
};
}
