// What script components need around them in a test, set up as start-up
// does: the wrapper hooks, the native functions, the engine classes and
// the game objects' message handlers initialised, a hand-moved clock as the
// time manager and a delayed-call manager.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"

inline void StartBehaviourServices(FakeGameClock*& clock, DelayedCallManager*& delayedCalls)
{
    Scripting::InstallScriptingWrapperHooks();
    RegisterAllInternalCalls();
    Object::CallInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
    clock = static_cast<FakeGameClock*>(
        Object::Produce(FakeGameClock::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
    delayedCalls = static_cast<DelayedCallManager*>(
        Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayedCalls);
}
