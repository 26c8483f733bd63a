#include "Runtime/Scripting/ScriptingRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptComponents.h"
#include "Runtime/Scripting/ScriptingManager.h"

void RegisterScriptingClasses()
{
    VX_REGISTER_ENGINE_CLASS(MonoManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(MonoScript, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
    // Script components exist from here on: the core's object model reaches
    // their script side through the interface.
    InstallScriptComponents();
}
