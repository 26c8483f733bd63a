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
    entries.clear();
    const struct
    {
        const char* name;
        std::function<ScriptingObjectPtr()> make;
        bool boundToScript;
        int warnings;
    } cases[] = {
        {"by name", [] { return Scripting::CreateScriptableObject("Ledger"); }, true, 0},
        {"by type", [] { return Scripting::CreateScriptableObjectWithType(TypeOf(Ledger::StaticScriptClass())); },
         false, 0},
        {"by constructor",
         [&] {
             Scripting::CreateEngineScriptableObject(byConstructor);
             return byConstructor;
         },
         false, 1},
    };
    for (const auto& c : cases)
    {
        TakeTrace();
        entries.clear();
        ScriptingObjectPtr instance = c.make();
        ASSERT_TRUE(instance) << c.name;
        EXPECT_EQ(&Ledger::StaticScriptClass(), scripting_object_get_class(instance)) << c.name;
        MonoBehaviour* component = ComponentOf(instance);
        ASSERT_NE(nullptr, component) << c.name;
        EXPECT_LT(component->GetInstanceID(), 0) << c.name;  // a run-time object
        EXPECT_EQ(nullptr, component->GetGameObjectPtr()) << c.name;
        EXPECT_EQ(instance.Get(), component->GetInstance().Get()) << c.name;
        EXPECT_EQ(component, Scripting::GetCachedPtrFromScriptingWrapper(instance)) << c.name;
        EXPECT_EQ(kScriptTypeScriptableObjectDerived, component->GetScriptType()) << c.name;
        EXPECT_EQ(c.boundToScript ? script->GetInstanceID() : 0, component->GetScript().GetInstanceID()) << c.name;
        // Woken as an object made by code; Reset is for edit time only.
        EXPECT_EQ("Awake OnEnable", TakeTrace()) << c.name;
        EXPECT_EQ(c.warnings, CountContaining("must be instantiated using the ScriptableObject.CreateInstance"))
            << c.name;
    }
}

TEST_F(ScriptableObjectFixture, AClassThatCannotBeBoundGivesNoInstance)
{
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(TypeOf(ScriptManagerTest::NotAScript::StaticScriptClass())));
    EXPECT_FALSE(Scripting::CreateScriptableObjectWithType(TypeOf(ScriptManagerTest::AbstractWalker::StaticScriptClass())));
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

    // Without a script asset (made by type) nothing is called.
    MonoBehaviour& byType =
        *ComponentOf(Scripting::CreateScriptableObjectWithType(TypeOf(Ledger::StaticScriptClass())));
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
