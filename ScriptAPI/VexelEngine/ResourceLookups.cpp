// Engine-side lookups of the Resources and AssetBundle native functions.
#include "ScriptAPI/VexelEngine/ResourceLookups.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
// The bridge's own wrappers, component lookup and class-id table unless a
// caller installs others.
ResourceScriptingLookups MakeBridgeLookups()
{
    // The lambdas capture nothing and mainly turn the references used here into the pointers that
    // the bridge functions take.
    ResourceScriptingLookups lookups;
    lookups.wrapperFor = [](Object& object) { return Scripting::ScriptingWrapperFor(&object); };
    lookups.componentOfType = [](Vexel::GameObject& gameObject, const vx::ScriptClass& type) {
        return ScriptingGetComponentOfType(gameObject, &type);
    };
    lookups.engineClassIDOf = [](const vx::ScriptClass& type) { return Scripting::ClassIDForScriptingClass(&type); };
    return lookups;
}

ResourceScriptingLookups gLookups = MakeBridgeLookups();

// Changes A to Z only and leaves other bytes alone, so the result doesn't depend on the locale and
// UTF-8 sequences survive: "UI/Icon" becomes "ui/icon".
std::string LowerCaseASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}
}

// Replaces all three lookups together. A member left null switches off that lookup, and the
// functions below then answer with null or -1.
void SetResourceScriptingLookups(const ResourceScriptingLookups& lookups) { gLookups = lookups; }

vx::Ref<vx::ScriptObject> ScriptingWrapperForResource(Object& object)
{
    return gLookups.wrapperFor != nullptr ? gLookups.wrapperFor(object) : nullptr;
}

vx::Ref<vx::ScriptObject> ScriptObjectOfTypeFor(Object& object, const vx::ScriptClass& type, bool searchComponents)
{
    vx::Ref<vx::ScriptObject> wrapper = ScriptingWrapperForResource(object);
    if (!wrapper)
        return nullptr;
    // The object's own wrapper is preferred; components are searched only when it doesn't fit the
    // type, the caller asked for it and the object is a GameObject. An object without a wrapper
    // ends the search earlier.
    if (wrapper->GetScriptClass().IsSubclassOf(type))
        return wrapper;
    if (searchComponents && gLookups.componentOfType != nullptr)
        if (Vexel::GameObject* gameObject = dynamic_cast<Vexel::GameObject*>(&object))
            return gLookups.componentOfType(*gameObject, type);
    return nullptr;
}

int ScriptTypeToEngineClassID(const vx::ScriptClass& type)
{
    return gLookups.engineClassIDOf != nullptr ? gLookups.engineClassIDOf(type) : -1;
}

void VisitResourcesAtPath(const std::string& path, const std::function<bool(Object&)>& visit)
{
    // Until the first data file is loaded there is no resource table.
    auto* resources = static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
    if (resources == nullptr)
        return;
    // The lookup uses the lowercased path, so callers may pass any ASCII case. Several objects can
    // share one path, hence a range.
    const ResourceManager::range range = resources->GetPathRange(LowerCaseASCII(path));
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;
        if (object == nullptr)
            continue;
        // Dependencies are preloaded before the visitor sees the object. A visitor returning true
        // ends the walk, so later entries aren't preloaded.
        resources->PreloadDependencies(object->GetInstanceID());
        if (visit(*object))
            return;
    }
}

Object* FindBuiltinResource(int classID, const std::string& name)
{
    return GetBuiltinResourceManager().GetResource(classID, name);
}

// The void pointer must have come from an Object pointer, as the static_cast can't check it. The
// dynamic_cast then gives null for other kinds of object.
AssetBundle* AsAssetBundle(void* engineObject) { return dynamic_cast<AssetBundle*>(static_cast<Object*>(engineObject)); }

Object* LoadFromAssetBundle(AssetBundle& bundle, const std::string& name, const vx::ScriptClass& type)
{
    // The predicate accepts an object by its own wrapper's type. Unlike ScriptObjectOfTypeFor, it
    // doesn't look at a GameObject's components.
    return LoadNamedObjectFromAssetBundle(bundle, name, [&](Object& object) {
        const vx::Ref<vx::ScriptObject> wrapper = ScriptingWrapperForResource(object);
        return wrapper && wrapper->GetScriptClass().IsSubclassOf(type);
    });
}
