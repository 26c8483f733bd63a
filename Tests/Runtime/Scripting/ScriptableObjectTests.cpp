// Scriptable objects made by the script component: by script name, by
// type and by the script constructor; their wake-up on creation (Awake and
// OnEnable, never the edit-time Reset in a playing world), and the notice
// they get before they are unloaded.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

namespace ScriptableObjectTest
{
using MonoBehaviourTest::Note;
using ScriptManagerTest::ScriptScriptableObject;

class Ledger : public ScriptScriptableObject
{
    VX_SCRIPT_CLASS(Ledger, ScriptScriptableObject)
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Reset() { Note("Reset"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDisableINTERNAL() { Note("OnDisableINTERNAL"); }
    void OnDestroy() { Note("OnDestroy"); }
};

// Its OnDisable cuts the link to its engine object, as destroying it from
// a script does.
class Vanisher : public ScriptScriptableObject
{
    VX_SCRIPT_CLASS(Vanisher, ScriptScriptableObject)
    void OnDisable()
    {
        Note("OnDisable");
        m_VexelRuntimeReferenceData.cachedPtr = nullptr;
    }
    void OnDisableINTERNAL() { Note("OnDisableINTERNAL"); }
};

// Never given a script asset.
class Almanac : public ScriptScriptableObject
{
    VX_SCRIPT_CLASS(Almanac, ScriptScriptableObject)
    void OnEnable() { Note("OnEnable"); }
    void OnDisable() { Note("OnDisable"); }
};

// A script component class with the same callbacks.
class LedgerBehaviour : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(LedgerBehaviour, ScriptManagerTest::ScriptMonoBehaviour)
    void Reset() { Note("Reset"); }
    void OnDisable() { Note("OnDisable"); }
};

VX_REGISTER_CLASS(Ledger, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(Reset);
    VX_METHOD(OnDisable);
    VX_METHOD(OnDisableINTERNAL);
    VX_METHOD(OnDestroy);
}
VX_REGISTER_CLASS(Vanisher, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnDisable);
    VX_METHOD(OnDisableINTERNAL);
}
VX_REGISTER_CLASS(Almanac, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}
VX_REGISTER_CLASS(LedgerBehaviour, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Reset);
    VX_METHOD(OnDisable);
}

class ScriptableObjectFixture : public MonoBehaviourTest::MonoBehaviourFixture
{
protected:
    // The script component behind a scriptable object's instance.
    static MonoBehaviour* ComponentOf(const ScriptingObjectPtr& instance)
    {
        Object* object = Object::IDToPointerNoThreadCheck(Scripting::GetInstanceIDFromScriptingWrapper(instance));
        return dynamic_cast<MonoBehaviour*>(object);
    }
    static ScriptingObjectPtr TypeOf(const vx::ScriptClass& klass) { return vx::TypeObjectFor(klass); }
};

TEST_F(ScriptableObjectFixture, EveryWayOfMakingOneGivesABoundComponentWithoutGameObject)
{
    MonoScript* script = CreateMonoScriptFromScriptingType(&Ledger::StaticScriptClass());
    ScriptingObjectPtr byConstructor = vx::New<Ledger>();
    ScriptingObjectPtr almanacByConstructor = vx::New<Almanac>();
    entries.clear();
    const struct
    {
        const char* name;
        std::function<ScriptingObjectPtr()> make;
        const vx::ScriptClass& klass;
        // The script asset it is bound to: the class's run-time script when
        // it has one.
        MonoScript* script;
        const char* trace;
        int warnings;
    } cases[] = {
        {"by name", [] { return Scripting::CreateScriptableObject("Ledger"); }, Ledger::StaticScriptClass(), script,
         "Awake OnEnable", 0},
        {"by type", [] { return Scripting::CreateScriptableObjectWithType(TypeOf(Ledger::StaticScriptClass())); },
         Ledger::StaticScriptClass(), script, "Awake OnEnable", 0},
        {"by constructor",
         [&] {
             Scripting::CreateEngineScriptableObject(byConstructor);
             return byConstructor;
         },
         Ledger::StaticScriptClass(), script, "Awake OnEnable", 1},
        {"by type without a script asset",
         [] { return Scripting::CreateScriptableObjectWithType(TypeOf(Almanac::StaticScriptClass())); },
         Almanac::StaticScriptClass(), nullptr, "OnEnable", 0},
        {"by constructor without a script asset",
         [&] {
             Scripting::CreateEngineScriptableObject(almanacByConstructor);
             return almanacByConstructor;
         },
         Almanac::StaticScriptClass(), nullptr, "OnEnable", 1},
    };
    for (const auto& c : cases)
    {
        TakeTrace();
        entries.clear();
        ScriptingObjectPtr instance = c.make();
        ASSERT_TRUE(instance) << c.name;
        EXPECT_EQ(&c.klass, scripting_object_get_class(instance)) << c.name;
        MonoBehaviour* component = ComponentOf(instance);
        ASSERT_NE(nullptr, component) << c.name;
        EXPECT_LT(component->GetInstanceID(), 0) << c.name;  // a run-time object
        EXPECT_EQ(nullptr, component->GetGameObjectPtr()) << c.name;
        EXPECT_EQ(instance.Get(), component->GetInstance().Get()) << c.name;
        EXPECT_EQ(component, Scripting::GetCachedPtrFromScriptingWrapper(instance)) << c.name;
        EXPECT_EQ(kScriptTypeScriptableObjectDerived, component->GetScriptType()) << c.name;
        EXPECT_EQ(c.script, static_cast<MonoScript*>(component->GetScript())) << c.name;
        // Woken as an object made by code; Reset is for edit time only.
        EXPECT_EQ(c.trace, TakeTrace()) << c.name;
        EXPECT_EQ(c.warnings, CountContaining("must be instantiated using the ScriptableObject.CreateInstance"))
            << c.name;
    }
}

TEST_F(ScriptableObjectFixture, AClassThatCannotBeBoundGivesNoInstance)
{
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(TypeOf(ScriptManagerTest::NotAScript::StaticScriptClass())));
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(TypeOf(ScriptManagerTest::AbstractWalker::StaticScriptClass())));
    EXPECT_EQ(0, CountContaining("couldn't be created"));

    // A run-time script asset of a class that is no script class is refused
    // by name, without a context object.
    CreateMonoScriptFromScriptingType(&ScriptManagerTest::NotAScript::StaticScriptClass());
    entries.clear();
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(TypeOf(ScriptManagerTest::NotAScript::StaticScriptClass())));
    EXPECT_EQ(1, CountMessage("Instance of NotAScript couldn't be created. The the script class needs to derive from "
                              "ScriptableObject."));
    for (const auto& entry : entries)
    {
        if (entry.message.rfind("Instance of", 0) == 0)
        {
            EXPECT_EQ(LogType_Error, entry.type);
        }
    }
    EXPECT_EQ("", TakeTrace());
}

TEST_F(ScriptableObjectFixture, SmartResetDoesNotCallResetInAPlayingWorld)
{
    ASSERT_TRUE(IsWorldPlaying());
    MonoBehaviour& behaviour = AddScript(&LedgerBehaviour::StaticScriptClass());
    TakeTrace();
    behaviour.SmartReset();
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(behaviour);
    EXPECT_EQ("", TakeTrace());
    // The method is there to be called by name: only the world's state
    // keeps it from running.
    EXPECT_TRUE(behaviour.CallMethodInactive("Reset"));
    EXPECT_EQ("Reset", TakeTrace());
}

TEST_F(ScriptableObjectFixture, UnloadNoticeRunsOnDisableOfScriptableObjectsOnly)
{
    CreateMonoScriptFromScriptingType(&Ledger::StaticScriptClass());
    CreateMonoScriptFromScriptingType(&Vanisher::StaticScriptClass());
    CreateMonoScriptFromScriptingType(&LedgerBehaviour::StaticScriptClass());

    // With its script: OnDisable, then OnDisableINTERNAL while alive.
    MonoBehaviour& ledger = *ComponentOf(Scripting::CreateScriptableObject("Ledger"));
    TakeTrace();
    EXPECT_TRUE(ledger.WillUnloadScriptableObject());
    EXPECT_EQ("OnDisable OnDisableINTERNAL", TakeTrace());

    // An instance that does not survive its OnDisable gets nothing more.
    MonoBehaviour& vanisher = *ComponentOf(Scripting::CreateScriptableObject("Vanisher"));
    TakeTrace();
    EXPECT_FALSE(vanisher.WillUnloadScriptableObject());
    EXPECT_EQ("OnDisable", TakeTrace());

    // Without a script asset nothing is called.
    MonoBehaviour& byType =
        *ComponentOf(Scripting::CreateScriptableObjectWithType(TypeOf(Almanac::StaticScriptClass())));
    TakeTrace();
    EXPECT_TRUE(byType.WillUnloadScriptableObject());
    EXPECT_EQ("", TakeTrace());

    // A script component is no scriptable object.
    MonoBehaviour& behaviour = AddScript(&LedgerBehaviour::StaticScriptClass());
    behaviour.SetScript(PPtr<MonoScript>(MonoScriptManager::FindRuntimeScript("LedgerBehaviour")));
    TakeTrace();
    EXPECT_TRUE(behaviour.WillUnloadScriptableObject());
    EXPECT_EQ("", TakeTrace());
}
}  // namespace ScriptableObjectTest
