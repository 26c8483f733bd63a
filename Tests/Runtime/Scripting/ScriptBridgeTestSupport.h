// A scene fixture with the script bridge in place: the wrapper hooks
// installed, a script manager with the class-id tables of the engine
// script assembly, the native functions registered, and script components
// given their script instances through the bridge's component hooks (the
// tests here are about the bridge, not about binding a script class).
#pragma once

#include <map>
#include <string>

#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"

class ScriptBridgeTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ComponentRequirements::StaticInitialize();
        Scripting::InstallScriptingWrapperHooks();
        // Wrapper classes come from the script manager's class-id table.
        scriptManager = NewObject<MonoManager>();
        scriptManager->m_AssemblyNames = {"VexelEngine.dll", "Assembly-CSharp.dll", "ScriptingTests.dll"};
        scriptManager->LoadAssemblies();
        scriptManager->RebuildClassIDToScriptingClass();
        RegisterAllInternalCalls();
        Scripting::ScriptComponentHooks hooks;
        hooks.getInstance = &InstanceOf;
        hooks.getClass = &ClassOf;
        hooks.startCoroutine = &RecordCoroutine;
        Scripting::SetScriptComponentHooks(hooks);
        handlesAtStart = vx::GCHandleCount();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        ComponentRequirements::StaticDestroy();
        Instances().clear();
        Classes().clear();
        StartedCoroutines() = 0;
        Scripting::SetScriptComponentHooks(Scripting::ScriptComponentHooks());
        Scripting::UninstallScriptingWrapperHooks();
    }

public:
    // A script component on the game object whose script instance is
    // instance (null: its script failed to load). As a bound script
    // component does, it keeps the instance in its wrapper slot.
    // Its script's class is the instance's, or klass when given (a script
    // whose instance could not be made still has its class).
    MonoBehaviour& AddScript(Vexel::GameObject& go, ScriptingObjectPtr instance, ScriptingClassPtr klass = nullptr)
    {
        MonoBehaviour& script = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&script);
        if (instance)
            script.SetCachedScriptingObject(Scripting::ToEngineWrapper(instance));
        Classes()[&script] = klass != nullptr ? klass : instance ? &instance->GetScriptClass() : nullptr;
        Instances()[&script] = std::move(instance);
        return script;
    }

protected:
    static std::map<Object*, ScriptingObjectPtr>& Instances()
    {
        static std::map<Object*, ScriptingObjectPtr> instances;
        return instances;
    }
    static std::map<Object*, ScriptingClassPtr>& Classes()
    {
        static std::map<Object*, ScriptingClassPtr> classes;
        return classes;
    }
    static int& StartedCoroutines()
    {
        static int started = 0;
        return started;
    }

    int handlesAtStart = 0;
    MonoManager* scriptManager = nullptr;

private:
    static ScriptingObjectPtr InstanceOf(Object& component)
    {
        auto found = Instances().find(&component);
        return found != Instances().end() ? found->second : nullptr;
    }
    static ScriptingClassPtr ClassOf(Object& component)
    {
        auto found = Classes().find(&component);
        return found != Classes().end() ? found->second : nullptr;
    }
    static void RecordCoroutine(Object&, ScriptingObjectPtr, ScriptingMethodPtr) { ++StartedCoroutines(); }
};

// Runs the call and returns the message of the script exception of type E
// it raised ("<none>" when it raised nothing).
template <class E, class F>
std::string RaisedMessage(F call)
{
    try
    {
        call();
    }
    catch (const E& raised)
    {
        return raised.GetMessage().ToUTF8();
    }
    return "<none>";
}
