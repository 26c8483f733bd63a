// Bring-up and take-down of the engine for the tools.
#include "Tools/DataBuilder/ToolEngine.h"

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

ScopedToolEngine::ScopedToolEngine()
{
    RuntimeInitialize();
    // Loading and clean-up reach the areas' caches through it.
    InstallEngineAreas();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Vexel::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
    // Behaviours are written with their script fields, which refer to
    // engine objects through their wrappers and may call native functions.
    Scripting::InstallScriptingWrapperHooks();
    RegisterAllInternalCalls();
}

ScopedToolEngine::~ScopedToolEngine()
{
    DestroyAllObjects();
    Scripting::UninstallScriptingWrapperHooks();
    Object::CleanupAllClasses();
    RuntimeCleanup();
}
