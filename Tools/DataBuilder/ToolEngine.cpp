// Bring-up and take-down of the engine for the tools.
#include "Tools/DataBuilder/ToolEngine.h"

#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

ScopedToolEngine::ScopedToolEngine()
{
    RuntimeInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Vexel::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
}

ScopedToolEngine::~ScopedToolEngine()
{
    DestroyAllObjects();
    Object::CleanupAllClasses();
    RuntimeCleanup();
}
