// Game objects and components made from script code.
#include "Runtime/Scripting/ScriptingGameObjectUtility.h"

#include <string>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

// MonoBehaviour is looked up again on each call. When that lookup finds nothing the answer is
// false, so the class is then added by its name like an engine class.
bool IsScriptComponentClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr monoBehaviour = scripting_class_from_fullname("VexelEngine.dll", "VexelEngine", "MonoBehaviour");
    return monoBehaviour != nullptr && klass->IsSubclassOf(*monoBehaviour);
}
}

Vexel::GameObject& MonoCreateGameObject(const char* name)
{
    return Vexel::CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", static_cast<const char*>(nullptr));
}

ScriptingObjectPtr MonoAddComponentWithType(Vexel::GameObject& gameObject, const ScriptingObjectPtr& systemType)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
        return nullptr;
    // The id is taken before the addition so that the failure path can ask whether the game object
    // still exists without touching the reference. If the id no longer resolves, the message is
    // logged with context 0.
    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    Vexel::Component* component = nullptr;
    if (IsScriptComponentClass(klass))
    {
        // A script added by type gets its class's script asset (made on the
        // first addition), which the component is then bound through.
        if (MonoScriptManager::FindRuntimeScript(klass) == nullptr)
            CreateMonoScriptFromScriptingType(klass);
        // The class travels with the fixed id 114, since script components share that one id. The
        // other branch passes no class and resolves the bare class name to an id, so the namespace
        // plays no part there.
        component = Vexel::AddComponent(gameObject, kMonoBehaviourClassID, klass, &error);
    }
    else
        component = Vexel::AddComponent(gameObject, Object::StringToClassID(klass->name), nullptr, &error);
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    const int context = Object::IDToPointerNoThreadCheck(gameObjectID) != nullptr ? gameObjectID : 0;
    DebugStringToFile(error.c_str(), 0, "", __LINE__, kLogModeLog, context);
    return nullptr;
}
