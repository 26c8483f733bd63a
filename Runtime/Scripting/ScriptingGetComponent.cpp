// Component lookup for scripts.
#include "Runtime/Scripting/ScriptingGetComponent.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace Scripting
{
namespace
{
constexpr int kComponentClassID = 2;
constexpr int kCameraClassID = 20;
constexpr int kAnimationClassID = 111;
constexpr int kMonoBehaviourClassID = 114;

// Appends to out without clearing it, which lets the two walks below gather several game objects
// into one list. The activity test covers the game object as a whole, so an inactive one adds
// either all its matches or none.
void CollectFromGameObject(const ComponentSearch& search, const Vexel::GameObject& gameObject, bool includeInactive,
                           ComponentList& out)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!ComponentMatchesSearch(search, gameObject, i))
            continue;
        // An engine class match is decided from the class id alone, so a matching slot can still
        // hold no component. Dropping it here keeps null pointers out of the list.
        Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // The first addition reserves room for ten.
        if (out.capacity() == 0)
            out.reserve(10);
        out.push_back(component);
    }
}

Transform* TransformOf(const Vexel::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentTransform());
}

// Depth first, parent before children; an inactive game object adds
// nothing itself but its children are still visited. A child slot of
// damaged data may resolve to nothing or to a transform with another
// parent (which could lead the walk in a circle): skipped.
void CollectFromChildren(const ComponentSearch& search, const Vexel::GameObject& gameObject, bool includeInactive,
                         ComponentList& out)
{
    CollectFromGameObject(search, gameObject, includeInactive, out);
    Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child == nullptr || child->GetParent() != transform)
            continue;
        // A child transform without a game object ends its branch, because the recursion needs a
        // game object to continue from.
        if (Vexel::GameObject* childObject = child->GetGameObjectPtr())
            CollectFromChildren(search, *childObject, includeInactive, out);
    }
}

// Starts with the game object itself and climbs, so nearer matches come first. An inactive
// ancestor may add nothing, but the climb goes on past it. It ends at the first missing transform,
// parent or parent game object.
void CollectFromParents(const ComponentSearch& search, const Vexel::GameObject& gameObject, bool includeInactive,
                        ComponentList& out)
{
    for (const Vexel::GameObject* current = &gameObject; current != nullptr;)
    {
        CollectFromGameObject(search, *current, includeInactive, out);
        Transform* transform = TransformOf(*current);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}
}

// The class id picks the method: a class that maps to 20 is searched by id (method 0), while one
// that maps to -1 is searched by script class (method 1). The class is stored in both cases but
// read only by method 1.
ComponentSearch DetermineSearchMethod(ScriptingClassPtr klass)
{
    ComponentSearch search;
    search.klass = klass;
    search.classID = ClassIDForScriptingClass(klass);
    search.method = search.classID == -1 ? 1 : 0;
    return search;
}

bool ComponentMatchesSearch(const ComponentSearch& search, const Vexel::GameObject& gameObject, int index)
{
    const int classID = gameObject.GetComponentClassIDAtIndex(index);
    if (search.method == 0)
    {
        if (classID == search.classID)
            return true;
        // An equal id has already returned true, so a search for 20 or 111 ends here for any other
        // component. A search for 2 goes on to the derivation test and can match components with
        // other ids.
        if (search.classID == kCameraClassID || search.classID == kAnimationClassID)
            return false;
        return Object::IsDerivedFromClassID(classID, search.classID);
    }
    // The id test comes first so that engine components are rejected before their pointer is
    // fetched. The null test protects the dereference of the search class below.
    if (classID != kMonoBehaviourClassID || search.klass == nullptr)
        return false;
    Vexel::Component* component = gameObject.GetComponentPtrAtIndex(index);
    if (component == nullptr)
        return false;
    // By the script's class: a component whose instance could not be made
    // still matches, and gives null where it stands.
    ScriptingClassPtr scriptClass = GetScriptComponentClass(*component);
    return scriptClass != nullptr && scriptClass->IsSubclassOf(*search.klass);
}
}

// Slots are tried in index order and the first usable match wins. Whether the game object is
// active is not considered, unlike in the list forms.
ScriptingObjectPtr ScriptingGetComponentOfType(Vexel::GameObject& gameObject, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    const Scripting::ComponentSearch search = Scripting::DetermineSearchMethod(klass);
    // An entry whose component did not load reads as null: the search goes
    // on to the next match.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Scripting::ComponentMatchesSearch(search, gameObject, i))
            if (Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i))
                return Scripting::ScriptingWrapperFor(component);
    return nullptr;
}

ScriptingObjectPtr ScriptingGetComponentOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType,
                                               bool)
{
    if (!systemType)
        Scripting::RaiseArgumentException("Type cannot be null.");
    // Only a null type raises. A type object that yields no class reaches the other overload as a
    // null class and gives null.
    return ScriptingGetComponentOfType(gameObject, scripting_class_from_systemtypeinstance(systemType));
}

// When the type yields no class, the result is null and out is left as it was. searchParents
// counts only together with recursive: with recursive false, just this game object is searched
// whatever searchParents says.
ScriptingClassPtr ScriptingGetComponentsOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType,
                                               bool useSearchTypeAsArrayReturnType, bool recursive,
                                               bool includeInactive, bool searchParents,
                                               Scripting::ComponentList& out)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
        return nullptr;
    const Scripting::ComponentSearch search = Scripting::DetermineSearchMethod(klass);
    if (!recursive)
        Scripting::CollectFromGameObject(search, gameObject, includeInactive, out);
    else if (searchParents)
        Scripting::CollectFromParents(search, gameObject, includeInactive, out);
    else
        Scripting::CollectFromChildren(search, gameObject, includeInactive, out);
    // The flag affects only the returned class, not which components were collected.
    return useSearchTypeAsArrayReturnType ? klass : Scripting::ClassIDToScriptingClass(Scripting::kComponentClassID);
}

void ScriptingGetComponentsOfType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& searchType,
                                  const ScriptingObjectPtr& elementType, bool recursive, bool includeInactive,
                                  bool searchParents, const ScriptingObjectPtr& list)
{
    if (!list)
        Scripting::RaiseArgumentException("The results list cannot be null");
    Scripting::ComponentList results(kMemTempAlloc);
    // The returned class is not needed here. A search type without a class leaves results empty,
    // so the list ends up with size 0 and no error is raised for it.
    ScriptingGetComponentsOfType(gameObject, searchType, true, recursive, includeInactive, searchParents, results);

    // The list is recognised by its three field names, not by its class. All three are checked
    // before anything is written, so an object without them is left unchanged.
    ScriptingClassPtr listClass = &list->GetScriptClass();
    ScriptingFieldPtr sizeField = scripting_class_get_field_from_name(listClass, "_size");
    ScriptingFieldPtr itemsField = scripting_class_get_field_from_name(listClass, "_items");
    // Raising _version by one after the fill is how List`1 enumerators notice that the list
    // changed while they were running.
    ScriptingFieldPtr versionField = scripting_class_get_field_from_name(listClass, "_version");
    if (sizeField == nullptr || itemsField == nullptr || versionField == nullptr)
        Scripting::RaiseArgumentException("The results list is not a list");
    void* listInstance = static_cast<vx::ScriptObject*>(list.Get());
    // The item array is an array of references whatever its element class.
    ScriptingArrayPtr& items = *static_cast<ScriptingArrayPtr*>(itemsField->address(listInstance));

    const int count = static_cast<int>(results.size());
    // items refers to the list's own field, so assigning it replaces the array inside the list.
    // With 3 results an array of 10 is kept, while an array of 2 gives way to a new one of 3. Old
    // elements need no copying, because the loop below overwrites every slot.
    if (GetScriptingArraySize(items) < count)
        items = scripting_array_new(scripting_class_from_systemtypeinstance(elementType), sizeof(ScriptingObjectPtr),
                                    count);
    // A list that never held an item has no array yet: with nothing found
    // it needs none.
    if (!items && count > 0)
        Scripting::RaiseArgumentException("The list element type is not a class");
    // Read again because the array may just have been replaced. The loop runs to the array's
    // length, not to count: with 3 results in an array of 10, slots 0 to 2 get wrappers and 3 to 9
    // get null. Without that, the unused tail would keep objects from an earlier fill reachable.
    const int length = GetScriptingArraySize(items);
    for (int i = 0; i < length; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(items, i,
                                                      i < count ? Scripting::ScriptingWrapperFor(results[i]) : nullptr);
    *static_cast<int32_t*>(sizeField->address(listInstance)) = count;
    *static_cast<int32_t*>(versionField->address(listInstance)) += 1;
}
