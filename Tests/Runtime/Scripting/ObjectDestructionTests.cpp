// Destroying objects from scripts (at once, at the next delayed-call pass,
// after a delay), keeping them across level loads, searching the live
// objects of a script type, and the engine class id of a script class.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ObjectDestructionTests
{
namespace
{
namespace VE = VexelEngine;
using namespace ScriptManagerTest;

// A game behaviour that happens to share an engine class's name.
class TransformNamedBehaviour : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(TransformNamedBehaviour, ScriptMonoBehaviour)
};
// The script name Transform differs from the C++ name, while namespace and assembly are those of
// the tests. Matching on the name alone would take this class for the engine's Transform; the
// class id test expects 114 for it.
VX_REGISTER_CLASS_NAMED(TransformNamedBehaviour, "Transform", "Tests", "ScriptingTests.dll") {}

// Gives the type object of T's script class, the form in which the searches take their type
// argument.
template <class T>
ScriptingObjectPtr TypeOf()
{
    return vx::TypeObjectFor(T::StaticScriptClass());
}

// The scene of the bridge tests, with a woken script manager over the
// engine and test assemblies, a time manager and the delayed calls.
class ObjectDestructionTest : public ScriptBridgeTest
{
protected:
    // The base scene comes first because the script manager used here belongs to it. The clock and
    // the delayed calls are then placed in the manager context, so destruction with a delay runs
    // against a time the test sets by hand.
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        manager = scriptManager;
        // The list must be complete before the manager is woken on the next line.
        manager->m_AssemblyNames = {"VexelEngine.dll", "ScriptingTests.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        clock = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, clock);
        delayed = NewObject<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);
        // Level loading state is reached through a global getter and outlasts a single test, so it
        // is reset both here and in TearDown. The test of the keep list relies on starting from an
        // empty one.
        GetLevelLoading().ResetLoadLevel(0);
        // Drops whatever the set-up logged, so that tests can demand an exact number of lines.
        console.lines.clear();
    }
    void TearDown() override
    {
        // Done before the base class takes the scene down, so the reset does not depend on
        // anything the base tears down.
        GetLevelLoading().ResetLoadLevel(0);
        ScriptBridgeTest::TearDown();
    }

    // Gives the script-side reference of an engine object, cast to T. The reference can outlive
    // the engine object, which several tests make use of.
    template <class T = VE::Object>
    vx::Ref<T> Script(Object& object)
    {
        return vx::RefCast<T>(Scripting::ScriptingWrapperFor(&object));
    }
    RecordingBehaviour& Behave(Vexel::GameObject& go, const char* tag)
    {
        RecordingBehaviour& behaviour = AddRecorder<RecordingBehaviour>(go, tag);
        // Enabled outright, so that a later reading of false can be put down to the destruction
        // call.
        behaviour.SetEnabled(true);
        return behaviour;
    }
    // A script component without a game object, as a scriptable object is.
    MonoBehaviour& Loose(ScriptingObjectPtr instance)
    {
        MonoBehaviour& script = *NewObject<MonoBehaviour>();
        // The wrapper has to be taken from the instance before the next line moves the instance
        // into the map. Bind comes last, as it looks the instance up through the component.
        script.SetCachedScriptingObject(Scripting::ToEngineWrapper(instance));
        Instances()[&script] = std::move(instance);
        return Bind(script);
    }
    // A bound script instance carries its component's instance id.
    static MonoBehaviour& Bind(MonoBehaviour& script)
    {
        // A component whose script did not load has no instance, and then there is nothing to
        // carry the id.
        if (ScriptingObjectPtr instance = Scripting::GetScriptComponentInstance(script))
            Scripting::SetInstanceIDOnScriptingWrapper(instance, script.GetInstanceID());
        return script;
    }
    // Asks by id because a C++ reference must not be used once its object is destroyed. Tests
    // therefore note the ids beforehand.
    static bool Alive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }
    // One delayed-call pass of the player loop (2: after Update).
    void Pass(int mask = DelayedCallManager::kRunDynamicFrameRate) { delayed->Update(mask); }
    // The instance ids behind the array, in order.
    static std::vector<int> IDs(const vx::Ref<vx::Array<vx::Ref<VE::Object>>>& found)
    {
        std::vector<int> ids;
        for (int i = 0; i < found->Length(); ++i)
            ids.push_back((*found)[i]->GetInstanceID());
        return ids;
    }

    ScopedLogCapture console;
    MonoManager* manager = nullptr;
    TimeManager* clock = nullptr;
    DelayedCallManager* delayed = nullptr;
};

TEST_F(ObjectDestructionTest, DestroyDisablesNowAndDestroysInTheNextPass)
{
    Vexel::GameObject& root = MakeNode("Root");
    Vexel::GameObject& child = MakeNode("Child", &root);
    Vexel::GameObject& grandchild = MakeNode("Grandchild", &child);
    RecordingBehaviour& rootBehaviour = Behave(root, "root");
    RecordingBehaviour& childBehaviour = Behave(child, "child");
    RecordingBehaviour& grandchildBehaviour = Behave(grandchild, "grandchild");
    // Noted while all four objects live, since the references are of no use after the pass.
    const int ids[] = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID(),
                       grandchildBehaviour.GetInstanceID()};

    // Queues the destruction but disables behaviours at once, on the object itself and on its
    // direct children. The grandchild's behaviour stays enabled until the pass.
    VE::Object::Destroy(Script(root));
    EXPECT_FALSE(rootBehaviour.GetEnabled());
    EXPECT_FALSE(childBehaviour.GetEnabled());
    EXPECT_TRUE(grandchildBehaviour.GetEnabled());  // one level only
    // The start-of-frame pass does not run destructions.
    Pass(4);
    for (int id : ids)
        EXPECT_TRUE(Alive(id)) << id;
    // The default mask is the pass after Update. It takes the whole hierarchy, including the
    // grandchild's behaviour that Destroy had left enabled.
    Pass();
    for (int id : ids)
        EXPECT_FALSE(Alive(id)) << id;
}

TEST_F(ObjectDestructionTest, DestroyOfAComponentLeavesItsGameObject)
{
    Vexel::GameObject& go = MakeNode("Horse");
    RecordingBehaviour& behaviour = Behave(go, "b");
    const int id = behaviour.GetInstanceID();
    VE::Object::Destroy(Script(behaviour));
    EXPECT_FALSE(behaviour.GetEnabled());
    // The two components are the transform and the behaviour; after the pass only the transform is
    // left.
    EXPECT_EQ(2, go.GetComponentCount());  // still there until the pass
    // The fixed-rate pass carries out destructions too, unlike the start-of-frame pass.
    Pass(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(1, go.GetComponentCount());
    EXPECT_TRUE(Alive(go.GetInstanceID()));
}

TEST_F(ObjectDestructionTest, DestroyWithADelayLeavesTheObjectRunningUntilDue)
{
    Vexel::GameObject& go = MakeNode("Horse");
    RecordingBehaviour& behaviour = Behave(go, "b");
    const int id = behaviour.GetInstanceID();
    clock->SetTime(10.0);
    // Due at 10.0 + 2.5 = 12.5. With a delay the behaviour is not disabled at the call but keeps
    // running until it is destroyed.
    VE::Object::Destroy(Script(behaviour), 2.5f);
    // At 12.4 the call still waits and at 12.5 it runs, so the due time itself counts as reached.
    // Both 2.5 and 12.5 are exact in binary, so rounding does not decide the last row.
    const struct
    {
        double time;
        bool alive;
    } steps[] = {{10.0, true}, {12.4, true}, {12.5, false}};
    for (const auto& step : steps)
    {
        // Looked at before the clock moves, and only while the component exists, because behaviour
        // refers to freed memory afterwards.
        if (Alive(id))
        {
            EXPECT_TRUE(behaviour.GetEnabled()) << step.time;
        }
        clock->SetTime(step.time);
        Pass();
        EXPECT_EQ(step.alive, Alive(id)) << step.time;
    }
}

TEST_F(ObjectDestructionTest, DestroyIgnoresNullAndDestroyedAndDestroysTwiceOnce)
{
    Vexel::GameObject& go = MakeNode("Horse");
    vx::Ref<VE::Object> script = Script(go);
    const int id = go.GetInstanceID();
    VE::Object::Destroy(nullptr);
    VE::Object::Destroy(script);
    // Asked again before the pass has run: the object must go once, the queue must end up empty
    // and no message may appear.
    VE::Object::Destroy(script);
    Pass();
    EXPECT_FALSE(Alive(id));
    // The script reference is still there but converts to false, because its engine object is
    // gone.
    EXPECT_FALSE(VE::Object::op_Implicit(script));
    EXPECT_TRUE(delayed->GetCallbacks().empty());
    VE::Object::Destroy(script);  // gone: nothing is queued
    VE::Object::DestroyImmediate(script);
    VE::Object::DestroyImmediate(nullptr);
    EXPECT_TRUE(delayed->GetCallbacks().empty());
    EXPECT_EQ(0, console.Count("multiple times")) << console.Lines().size();
}

TEST_F(ObjectDestructionTest, DestroyImmediateDestroysAtOnceAndTheAssetFlagChangesNothing)
{
    // Each round makes new objects, since the round before has destroyed its own, and expects the
    // same outcome for both values of the flag.
    for (bool allowDestroyingAssets : {false, true})
    {
        Vexel::GameObject& go = MakeNode("Horse");
        Vexel::GameObject& child = MakeNode("Saddle", &go);
        RecordingBehaviour& behaviour = Behave(go, "b");
        TextAsset& asset = *NewObject<TextAsset>();
        const int ids[] = {behaviour.GetInstanceID(), go.GetInstanceID(), child.GetInstanceID(),
                           asset.GetInstanceID()};
        // The component goes first, while its game object lives, to show that the game object
        // stays. Destroying the game object afterwards takes the child along.
        VE::Object::DestroyImmediate(Script(behaviour), allowDestroyingAssets);
        EXPECT_FALSE(Alive(ids[0]));
        EXPECT_TRUE(Alive(ids[1]));
        VE::Object::DestroyImmediate(Script(go), allowDestroyingAssets);
        VE::Object::DestroyImmediate(Script(asset), allowDestroyingAssets);
        for (int id : ids)
            EXPECT_FALSE(Alive(id)) << allowDestroyingAssets << " " << id;
    }
    // The text asset was made at run time and is not persistent, so it goes without a message even
    // when the flag is false.
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(ObjectDestructionTest, RefusedDestructionsLogTheirTextAndKeepTheObject)
{
    const std::string transformText =
        "Can't destroy Transform component of 'Horse'. If you want to destroy the game object, please call "
        "'Destroy' on the game object instead. Destroying the transform component is not allowed.";
    Vexel::GameObject& go = MakeNode("Horse");
    Object& transform = TransformOf(go);
    Object& bundle = *NewObject<AssetBundle>();
    const struct
    {
        Object* object;
        bool delayed;
        std::string text;
    } cases[] = {
        {&transform, false, transformText},
        {&transform, true, transformText},
        {&bundle, false,
         "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset "
         "bundle."},
    };
    // The immediate rows pass true for the asset flag, which does not lift the refusal.
    for (const auto& c : cases)
    {
        // The first two rows expect the same text, so without this the second would count 2.
        console.lines.clear();
        if (c.delayed)
        {
            // The count is taken after the pass, so queuing and refusing together must log the
            // text once, not once each.
            VE::Object::Destroy(Script(*c.object));
            Pass();
        }
        else
            VE::Object::DestroyImmediate(Script(*c.object), true);
        EXPECT_EQ(1, console.Count(c.text)) << c.text;
        // The object must survive for the next row as well, as the transform is used twice.
        EXPECT_TRUE(Alive(c.object->GetInstanceID()));
    }
}

TEST_F(ObjectDestructionTest, DontDestroyOnLoadAppendsEveryCall)
{
    Vexel::GameObject& go = MakeNode("Keeper");
    Vexel::GameObject& gone = MakeNode("Gone");
    // Fetched before the destruction, which gives a reference that is not null but has no engine
    // object behind it.
    vx::Ref<VE::Object> goneScript = Script(gone);
    Vexel::DestroyObjectHighLevel(&gone);

    VE::Object::DontDestroyOnLoad(Script(go));
    VE::Object::DontDestroyOnLoad(Script(go));
    VE::Object::DontDestroyOnLoad(nullptr);
    VE::Object::DontDestroyOnLoad(goneScript);
    const dynamic_array<PPtr<Object>>& keep = GetLevelLoading().GetKeepList();
    // Four calls leave two entries. The null and the destroyed object are skipped, but the
    // repeated one is not, so readers of the list must allow for duplicates.
    ASSERT_EQ(2u, keep.size());
    EXPECT_EQ(go.GetInstanceID(), keep[0].GetInstanceID());
    EXPECT_EQ(go.GetInstanceID(), keep[1].GetInstanceID());
}

TEST_F(ObjectDestructionTest, FindObjectsOfTypeForAnEngineTypeKeepsLiveSceneObjectsInIdOrder)
{
    Vexel::GameObject& first = MakeNode("First");
    Vexel::GameObject& inactive = MakeNode("Inactive", nullptr, false);
    Vexel::GameObject& underInactive = MakeNode("UnderInactive", &inactive);
    Vexel::GameObject& dontSave = MakeNode("DontSave");
    dontSave.SetHideFlags(VE::HideFlags_DontSave);
    Vexel::GameObject& hidden = MakeNode("Hidden");
    hidden.SetHideFlags(VE::HideFlags_HideAndDontSave);
    Vexel::GameObject& asset = MakeNode("Asset");
    // Everything read from a file is persistent.
    asset.SetIsPersistent(true);
    // Persistence is set for each object separately; without this line the asset's transform would
    // turn up in the Transform search.
    TransformOf(asset).SetIsPersistent(true);
    Vexel::GameObject& hideOnly = MakeNode("HideInHierarchy");
    hideOnly.SetHideFlags(VE::HideFlags_HideInHierarchy);
    Vexel::GameObject& last = MakeNode("Last", &first);
    (void)underInactive;

    // Of the eight nodes three remain. Inactive and its child drop out, the child only through its
    // parent, as do the two with a don't-save flag and the persistent one. Hiding in the hierarchy
    // alone does not exclude an object.
    const struct
    {
        ScriptingObjectPtr type;
        std::vector<int> expected;
    } cases[] = {
        {TypeOf<VE::GameObject>(), {first.GetInstanceID(), hideOnly.GetInstanceID(), last.GetInstanceID()}},
        {TypeOf<VE::Transform>(),
         {TransformOf(first).GetInstanceID(), TransformOf(hideOnly).GetInstanceID(),
          TransformOf(last).GetInstanceID()}},
    };
    for (const auto& c : cases)
    {
        std::vector<int> expected = c.expected;
        std::sort(expected.begin(), expected.end());  // run-time ids count down
        vx::Ref<vx::Array<vx::Ref<VE::Object>>> found = VE::Object::FindObjectsOfType(c.type);
        ASSERT_TRUE(found);
        EXPECT_EQ(expected, IDs(found));
        // The single search returns the first element of what the search for all would give, here
        // the lowest id.
        EXPECT_EQ(expected[0], VE::Object::FindObjectOfType(c.type)->GetInstanceID());
    }
    // Hide flags set on the game object reach its transform as well.
    EXPECT_EQ(VE::HideFlags_DontSave, TransformOf(dontSave).GetHideFlags());
    asset.SetIsPersistent(false);
    TransformOf(asset).SetIsPersistent(false);
}

TEST_F(ObjectDestructionTest, FindObjectsOfTypeForAScriptClassKeepsItsInstancesAndScriptableObjects)
{
    Vexel::GameObject& active = MakeNode("Active");
    Vexel::GameObject& inactive = MakeNode("Inactive", nullptr, false);
    // Without Bind the script instance would lack the id that IDs reads back from the results.
    MonoBehaviour& walker = Bind(AddScript(active, vx::New<Walker>()));
    MonoBehaviour& sprinter = Bind(AddScript(active, vx::New<Sprinter>()));
    Bind(AddScript(active, vx::New<Runner>()));
    Bind(AddScript(inactive, vx::New<Walker>()));
    AddScript(active, nullptr);  // its script did not load
    MonoBehaviour& settings = Loose(vx::New<Settings>());
    Loose(vx::New<Walker>());  // a behaviour without a game object

    // A search for Walker also finds the derived Sprinter, which comes first because it was made
    // later and has the lower id. The Walker on the inactive object and the one without a game
    // object are left out, whereas Settings is kept although it has no game object.
    const struct
    {
        ScriptingObjectPtr type;
        std::vector<int> expected;
    } cases[] = {
        {TypeOf<Walker>(), {sprinter.GetInstanceID(), walker.GetInstanceID()}},  // ascending ids
        {TypeOf<Sprinter>(), {sprinter.GetInstanceID()}},
        {TypeOf<Settings>(), {settings.GetInstanceID()}},
        {TypeOf<ScriptScriptableObject>(), {settings.GetInstanceID()}},
        {TypeOf<Painter>(), {}},
    };
    for (const auto& c : cases)
    {
        vx::Ref<vx::Array<vx::Ref<VE::Object>>> found = VE::Object::FindObjectsOfType(c.type);
        // A valid type without matches gives an empty array. Null is the answer for a refused
        // type, as the next test shows.
        ASSERT_TRUE(found);
        EXPECT_EQ(c.expected, IDs(found));
    }
    EXPECT_FALSE(VE::Object::FindObjectOfType(TypeOf<Painter>()));
}

TEST_F(ObjectDestructionTest, FindObjectsOfTypeRefusesTypesThatAreNoEngineObjects)
{
    EXPECT_FALSE(VE::Object::FindObjectsOfType(nullptr));
    EXPECT_FALSE(VE::Object::FindObjectsOfType(TypeOf<NotAScript>()));
    // The single search raises for a refused type where the search for all returns null. The
    // refusal is still logged first, which accounts for the third expected line.
    EXPECT_EQ("", RaisedMessage<vx::NullReferenceException>(
                      [] { VE::Object::FindObjectOfType(TypeOf<ScriptTagManager>()); }));
    const std::vector<std::string> expected = {
        "FindAllObjectsOfType: Invalid Type",
        "FindAllObjectsOfType: The type has to be derived from VexelEngine.Object. Type is NotAScript.",
        "FindAllObjectsOfType: The type has to be derived from VexelEngine.Object. Type is TagManager.",
    };
    // Checked before the loop, which indexes both lists by the same number.
    ASSERT_EQ(expected.size(), console.lines.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Position 0 means that the line starts with the text; anything after it is not compared.
        EXPECT_EQ(0u, console.lines[i].text.find(expected[i])) << console.lines[i].text;
        EXPECT_EQ(LogType_Error, console.lines[i].type);
    }
}

TEST_F(ObjectDestructionTest, ClassIDOfAScriptClass)
{
    // Behaviours and scriptable objects both map to 114, as do classes derived from them, whatever
    // their names. The value -1 stands for a class with no engine object behind it and for null.
    const struct
    {
        ScriptingClassPtr klass;
        int classID;
    } cases[] = {
        {&VE::GameObject::StaticScriptClass(), Vexel::GameObject::kClassID},
        {&VE::Transform::StaticScriptClass(), Transform::kClassID},
        {&VE::Component::StaticScriptClass(), Vexel::Component::kClassID},
        {&ScriptMonoBehaviour::StaticScriptClass(), 114},
        {&Sprinter::StaticScriptClass(), 114},
        {&ScriptScriptableObject::StaticScriptClass(), 114},
        {&Settings::StaticScriptClass(), 114},
        {&TransformNamedBehaviour::StaticScriptClass(), 114},
        {&ScriptTagManager::StaticScriptClass(), -1},
        {&NotAScript::StaticScriptClass(), -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.classID, Scripting::GetClassIDFromScriptingClass(c.klass))
            << (c.klass != nullptr ? c.klass->name : "null");
}
}  // namespace
}  // namespace file_Runtime_Scripting_ObjectDestructionTests
