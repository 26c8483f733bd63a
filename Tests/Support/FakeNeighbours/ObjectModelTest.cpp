// Bring-up and take-down of the object model for tests.
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Containers/ConstantString.h"

void ObjectModelTest::SetUp()
{
    StartObjectModel(persistentManager, scripting, [this]() { RegisterTestClasses(); });
}

void ObjectModelTest::TearDown()
{
    StopObjectModel();
}

void StartObjectModel(FakePersistentManager& persistentManager, FakeScriptingWrappers& scripting,
                      const std::function<void()>& registerTestClasses)
{
    ConstantStringManager::StaticInitialize();
    EventManager::StaticInitialize();
    BaseObjectManager::StaticInitialize();
    LayerTagManager::StaticInitialize();
    // The engine's start-up and tear-down reach the areas through it, as in
    // the player.
    InstallEngineAreas();
    RegisterAllClasses();
    if (registerTestClasses)
        registerTestClasses();
    // Runs after both registrations, so that the test's own classes are initialised along with the
    // engine's.
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    SetPersistentManagerHook(&persistentManager);
    SetScriptingWrapperHook(&scripting);
}

void StopObjectModel()
{
    // Objects go first, while their classes, the hooks and the managers are still in place.
    DestroyAllObjects();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    Object::CleanupAllClasses();
    SetPersistentManagerHook(nullptr);
    SetScriptingWrapperHook(nullptr);
    LayerTagManager::StaticDestroy();
    BaseObjectManager::StaticDestroy();
    EventManager::StaticDestroy();
    ConstantStringManager::StaticCleanup();
}
