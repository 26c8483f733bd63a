// Bring-up and take-down of the engine for the tools.
#include "Tools/DataBuilder/ToolEngine.h"

#include <vector>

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
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Object::kClassID, &objects, true);
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
    Object::CleanupAllClasses();
    RuntimeCleanup();
}
