// Game objects and components made from script code.
#include "Runtime/Scripting/ScriptingGameObjectUtility.h"

#include <string>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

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
    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    // A script component's script asset comes from the script manager once
    // it exists; the engine's AddComponent takes the script class as it is.
    Vexel::Component* component =
        IsScriptComponentClass(klass)
            ? Vexel::AddComponent(gameObject, kMonoBehaviourClassID, klass, &error)
            : Vexel::AddComponent(gameObject, Object::StringToClassID(klass->name), nullptr, &error);
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    const int context = Object::IDToPointerNoThreadCheck(gameObjectID) != nullptr ? gameObjectID : 0;
    DebugStringToFile(error.c_str(), 0, "", __LINE__, kLogModeLog, context);
    return nullptr;
}
