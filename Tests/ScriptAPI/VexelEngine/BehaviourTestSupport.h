// A scene with real script components for the tests of the script-facing
// behaviour and coroutine API: the script manager woken over the engine
// and test assemblies, the native functions registered, a hand-moved clock
// with the delayed-call manager, and a frame driver.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "Tests/Runtime/BaseClasses/FakeGameClock.h"
#include "Tests/Runtime/Scripting/BehaviourServices.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace BehaviourApiTest
{
// What scripts did, as space-separated words.
inline std::string& Trace()
{
    static std::string trace;
    return trace;
}
inline void Note(const std::string& word)
{
    Trace() += (Trace().empty() ? "" : " ") + word;
}
inline std::string TakeTrace() { return std::exchange(Trace(), std::string()); }

// "<script class full name>: <message>" of the script exception the call
// raised, "<none>" when it raised nothing.
template <class F>
std::string Raised(F call)
{
    try
    {
        call();
    }
    catch (const vx::Exception& raised)
    {
        return raised.GetScriptClass().FullName() + ": " + raised.GetMessage().ToUTF8();
    }
    return "<none>";
}

class BehaviourFixture : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterInitializeClassCallback(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass,
                                        &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
        RegisterInitializeClassCallback(FakeGameClock::kClassID, &FakeGameClock::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }

    void SetUp() override
    {
        Trace().clear();
        ObjectModelTest::SetUp();
        ComponentRequirements::StaticInitialize();
        Vexel::GameObject::InitializeMessageIdentifiers();
        MonoManager* manager = NewObject<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll", "ScriptAPITests.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        StartBehaviourServices(clock, delayedCalls);
        log.lines.clear();
    }

    void TearDown() override
    {
        ObjectModelTest::TearDown();
        // Instances that held themselves or each other go with their objects.
        vx::CollectCycles();
        ComponentRequirements::StaticDestroy();
        Scripting::UninstallScriptingWrapperHooks();
        Trace().clear();
    }

    // A game object named "Horse" (inactive unless activate) with a script
    // component of T, enabled or not in its data; its script instance.
    template <class T>
    vx::Ref<T> AddScript(bool activate = true, bool enabled = true)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("Horse");
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        behaviour.SetClass(&T::StaticScriptClass());
        behaviour.SetEnabled(enabled);
        go.AddComponentInternal(&behaviour);
        if (activate)
            go.Activate();
        return vx::RefCast<T>(behaviour.GetInstance());
    }

    static MonoBehaviour& Engine(const vx::Ref<VexelEngine::MonoBehaviour>& script)
    {
        return *static_cast<MonoBehaviour*>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(script)));
    }

    // One frame of a second with one fixed step: each behaviour pass with
    // the delayed-call pass that follows it.
    void Frame()
    {
        ++clock->frame;
        clock->time += 1.0;
        delayedCalls->Update(DelayedCallManager::kRunStartupFrame);
        GetFixedBehaviourManager().Update();
        delayedCalls->Update(DelayedCallManager::kRunFixedFrameRate);
        GetBehaviourManager().Update();
        delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
        delayedCalls->Update(DelayedCallManager::kEndOfFrame);
    }

    ScopedLogCapture log;
    FakeGameClock* clock = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
};
}
