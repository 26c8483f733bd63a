// The engine half of the Resources and AssetBundle native functions: path
// lookups in the resource table, built-in resources and bundles, and the
// script bridge's answers these lookups need (an engine object's script
// object, a game object's component of a script type, a script type's
// engine class id). Written with the runtime's own types only, so that
// both the engine's and the scripting layer's sources can include it.
#pragma once

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"

class Object;
class AssetBundle;
namespace Vexel
{
class GameObject;
}

// Until the script bridge installs them, no engine object has a script
// object and no script type an engine class id.
struct ResourceScriptingLookups
{
    // Made on first request; null when the object has none.
    vx::Ref<vx::ScriptObject> (*wrapperFor)(Object& object) = nullptr;
    vx::Ref<vx::ScriptObject> (*componentOfType)(Vexel::GameObject& gameObject, const vx::ScriptClass& type) = nullptr;
    // -1 when the script type stands for no engine class.
    int (*engineClassIDOf)(const vx::ScriptClass& type) = nullptr;
};
void SetResourceScriptingLookups(const ResourceScriptingLookups& lookups);

vx::Ref<vx::ScriptObject> ScriptingWrapperForResource(Object& object);
// The object's script object when it is of the type, else, for a game
// object, its component of the type; null when neither.
vx::Ref<vx::ScriptObject> ScriptObjectOfTypeFor(Object& object, const vx::ScriptClass& type, bool searchComponents);
int ScriptTypeToEngineClassID(const vx::ScriptClass& type);

// Every live object of the resource table stored under the path with its
// letters A to Z lower-cased, in table order, each after its dependencies
// are loaded, until visit returns true.
void VisitResourcesAtPath(const std::string& path, const std::function<bool(Object&)>& visit);
// The built-in resource of the class id and exact name, or null.
Object* FindBuiltinResource(int classID, const std::string& name);
// The bundle that an engine object pointer stands for, or null.
AssetBundle* AsAssetBundle(void* engineObject);
// LoadNamedObjectFromAssetBundle with a script type test.
Object* LoadFromAssetBundle(AssetBundle& bundle, const std::string& name, const vx::ScriptClass& type);
