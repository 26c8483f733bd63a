// The script component as one of the engine's classes: what registering it
// sets up, where its awakes fall when a game object is activated, and how
// the engine's destroy paths tell it before it is freed.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ScriptComponentSceneTests
{
namespace ScriptComponentSceneTest
{
using namespace MonoBehaviourTest;

// An engine component that notes its awakes in the trace.
class NotingComponent : public Vexel::Component
{
    VX_DECLARE_OBJECT(NotingComponent, Vexel::Component, 221, false)
public:
    NotingComponent(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The base class awakes first, so the note is made only once the component's own awake
        // work is done.
        Vexel::Component::AwakeFromLoad(mode);
        Note("component");
    }
};

// Destroys its own component at once from OnDestroy.
Object* gDestroyFromOnDestroy = nullptr;

// The destroy call in OnDestroy is nested inside the one that caused OnDestroy. "back" is noted
// only if the inner call returns, so the trace shows that the script goes on running after it.
class SelfDestroyer : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(SelfDestroyer, ScriptManagerTest::ScriptMonoBehaviour)
    void OnDestroy()
    {
        Note("OnDestroy");
        Vexel::DestroyObjectHighLevel(gDestroyFromOnDestroy, false);
        Note("back");
    }
};
VX_REGISTER_CLASS(SelfDestroyer, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnDestroy);
}

// Two scripts that name themselves when they awake.
class Blanket : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Blanket, ScriptManagerTest::ScriptMonoBehaviour)
    void Awake() { Note("Blanket"); }
};
VX_REGISTER_CLASS(Blanket, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Awake);
}

// Used together with Blanket: each notes its own name, so a trace gives the order in which the two
// awoke.
class Halter : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Halter, ScriptManagerTest::ScriptMonoBehaviour)
    void Awake() { Note("Halter"); }
};
VX_REGISTER_CLASS(Halter, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Awake);
}

// Notes its tag each Update.
class Tagged : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Tagged, ScriptManagerTest::ScriptMonoBehaviour)
public:
    // The tag is a plain C++ member that a test writes through the component's instance, so one
    // class can play several parts. It belongs to the instance: when a component gets a new
    // instance, the tag has to be set again.
    void Update() { Note(tag); }
    std::string tag;
};
VX_REGISTER_CLASS(Tagged, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}

// Inherits Tagged's Update and registers nothing of its own.
class LateTagged : public Tagged
{
    VX_SCRIPT_CLASS(LateTagged, Tagged)
};
// The empty body is enough, as the Update registered by Tagged also serves the derived class.
VX_REGISTER_CLASS(LateTagged, "Tests", "ScriptingTests.dll") {}

// Destroys its own game object in Update, then goes on using itself, as
// scripts do after DestroyImmediate(gameObject): it must still be there.
class SelfVanisher : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(SelfVanisher, ScriptManagerTest::ScriptMonoBehaviour)
    SelfVanisher() { ++live; }
    // Together with the constructor this keeps the number of instances in existence, which lets a
    // test see when the instance is really freed.
    ~SelfVanisher() override { --live; }
    void Update()
    {
        // Until a test sets gVanishing, Update only notes that it ran, so the first pass can go by
        // normally.
        if (gVanishing == nullptr)
            return Note("here");
        Vexel::DestroyObjectHighLevel(gVanishing, false);
        // Reads only static data. If the instance had been freed by the call above, live would be
        // 0 and the trace would say so, without this line touching freed memory. The check needs
        // exactly one SelfVanisher to exist.
        Note(live == 1 ? "still here" : "freed under its own Update");
    }
    // Static, so it outlives a test; the test that sets it must set it back to null.
    static inline ::Object* gVanishing = nullptr;
    static inline int live = 0;
};
VX_REGISTER_CLASS(SelfVanisher, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}

// Notes itself, then does to the scene what its test asks, from inside the
// update pass.
std::function<void()> gDuringUpdate;

class Saboteur : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Saboteur, ScriptManagerTest::ScriptMonoBehaviour)
    void Update()
    {
        // The note comes first and the callback last, because the callback may destroy this very
        // component; nothing of the instance is used after it returns.
        Note("saboteur");
        if (gDuringUpdate)
            gDuringUpdate();
    }
};
VX_REGISTER_CLASS(Saboteur, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Update);
}

class ScriptComponentSceneTest : public MonoBehaviourFixture
{
protected:
    void RegisterTestClasses() override
    {
        MonoBehaviourFixture::RegisterTestClasses();
        // NotingComponent exists only in this file, so it must be registered here before a test
        // can create one with NewObject.
        RegisterInitializeClassCallback(NotingComponent::kClassID, &NotingComponent::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        ComponentRequirements::StaticInitialize();
    }
    void TearDown() override
    {
        // Cleared before the base class tears the scene down. The pointer may name a freed
        // component, and the callback refers to local variables of a test body that has already
        // ended, so neither may be used by a script that still runs.
        gDestroyFromOnDestroy = nullptr;
        gDuringUpdate = nullptr;
        MonoBehaviourFixture::TearDown();
        // Undone in the reverse order of SetUp, so the requirements table is still there while the
        // base class tears down.
        ComponentRequirements::StaticDestroy();
    }

    // Looks the object up by its id, so it can be asked after the object is freed. The id has to
    // be read beforehand, while the pointer is still valid.
    static bool Alive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }

    // A script component bound through a script asset of that order.
    MonoBehaviour& AddOrderedScript(Vexel::GameObject& go, ScriptingClassPtr klass, int32_t order)
    {
        // The order of steps matters: the asset gets its class, then its execution order, then the
        // behaviour is bound to it, and only then does the behaviour join the game object. The
        // component is thus complete when the game object first deals with it.
        MonoScript& script = *NewObject<MonoScript>();
        script.Init(klass);
        script.Rebuild(klass);
        // The execution order enters through Transfer, the way serialized data would set it.
        ExecutionOrderReader reader{order};
        script.Transfer(reader);
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        behaviour.SetScript(PPtr<MonoScript>(&script));
        go.AddComponentInternal(&behaviour);
        return behaviour;
    }
};

ScriptingClassPtr LifecycleClass() { return &Lifecycle::StaticScriptClass(); }

// Shared by a test that expects this message once and one that expects it not at all. The first
// shows that the text matches what the engine logs, without which a count of zero would prove
// nothing.
const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

TEST_F(ScriptComponentSceneTest, TheEngineTableRegistersTheScriptComponentWithItsMessageHandler)
{
    EXPECT_EQ("MonoBehaviour", Object::ClassIDToString(MonoBehaviour::kClassID));
    EXPECT_EQ(Behaviour::kClassID, Object::GetSuperClassID(MonoBehaviour::kClassID));
    EXPECT_EQ(MonoBehaviour::kClassID, Object::StringToClassID("MonoBehaviour"));

    // Its initialisation made it the receiver of every component message.
    MonoBehaviour& behaviour = AddScript(&Listener::StaticScriptClass());
    EXPECT_TRUE(behaviour.GetNeedsPerObjectTypeTree());
    // Drops whatever was noted while the component was set up, so the next trace holds only the
    // message sent here.
    TakeTrace();
    MessageData data;
    behaviour.GetGameObjectPtr()->SendMessageAny(kBecameVisible, data);
    EXPECT_EQ("OnBecameVisible", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, InitialisingTheClassRegistersTheFormerFieldNames)
{
    // The registry is global. The test creates it only if there is none, and then also removes it;
    // one that already existed is left in place for its owner.
    const bool ownsRegistry = GetAllowNameConversions() == nullptr;
    if (ownsRegistry)
        InitializeGlobalNameConversion();
    // Called directly and after the registry is sure to exist, since this call is what enters the
    // names.
    MonoBehaviour::InitializeClass();
    struct Case
    {
        const char* typeName;
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    };
    for (const Case& c : cases)
    {
        // The lookup goes from the type and the new name to the set of old names. Asking with an
        // old name finds nothing, as the check after the loop shows.
        const AllowNameConversions::OldNames* oldNames = GetAllowNameConversions()->Find(c.typeName, c.newName);
        ASSERT_NE(nullptr, oldNames) << c.typeName;
        EXPECT_EQ(1u, oldNames->count(c.oldName)) << c.typeName;
    }
    EXPECT_EQ(nullptr, GetAllowNameConversions()->Find("MonoBehaviour", "m_EditorClassIdentifier"));
    if (ownsRegistry)
        CleanupGlobalNameConversion();
}

TEST_F(ScriptComponentSceneTest, ActivationAwakesTheScriptsAfterEveryOtherComponentOfTheHierarchy)
{
    // The script comes first on the root; the child's component is deeper.
    MonoBehaviour& behaviour = AddScript(LifecycleClass(), false);
    Vexel::GameObject& root = *behaviour.GetGameObjectPtr();
    root.AddComponentInternal(NewObject<NotingComponent>());
    Vexel::GameObject& child = *NewObject<Vexel::GameObject>();
    Transform& rootTransform = *NewObject<Transform>();
    Transform& childTransform = *NewObject<Transform>();
    rootTransform.Reset();
    childTransform.Reset();
    root.AddComponentInternal(&rootTransform);
    child.AddComponentInternal(&childTransform);
    child.AddComponentInternal(NewObject<NotingComponent>());
    childTransform.SetParent(&rootTransform, Transform::kWorldPositionStays);
    // The child is switched on while its root is still inactive. Activating the root then reaches
    // the child too, which is why two "component" notes are expected below.
    child.Activate();
    TakeTrace();  // components added to an inactive object awake at once

    root.Activate();
    // The script was the root's first component and still awakes last, after the component on the
    // child. A script's Awake may therefore count on the other components below the activated
    // object being awake.
    EXPECT_EQ("component component Awake OnEnable", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, DestroyingAtOnceSwitchesOffThenTellsTheScriptThenFreesIt)
{
    struct Case
    {
        const char* name;
        bool active;
        bool enabled;
        const char* trace;
    };
    // OnDisable comes only if the behaviour was enabled and active. The last row is on an inactive
    // object: its script never awoke, so it hears nothing, not even OnDestroy, but the component
    // is freed all the same.
    const Case cases[] = {
        {"enabled on an active object", true, true, "OnDisable OnDestroy"},
        {"disabled on an active object", true, false, "OnDestroy"},
        {"never awoken", false, true, ""},
    };
    for (const Case& c : cases)
    {
        MonoBehaviour& behaviour = AddScript(LifecycleClass(), c.active, c.enabled);
        Vexel::GameObject& go = *behaviour.GetGameObjectPtr();
        // Read before the destroy call, as the reference is dangling afterwards.
        const int instanceID = behaviour.GetInstanceID();
        TakeTrace();

        Vexel::DestroyObjectHighLevel(&behaviour, false);
        EXPECT_EQ(c.trace, TakeTrace()) << c.name;
        EXPECT_FALSE(Alive(instanceID)) << c.name;
        EXPECT_EQ(0, go.GetComponentCount()) << c.name;
    }
    EXPECT_EQ(0, CountMessage(kDestroyedTwice));
}

TEST_F(ScriptComponentSceneTest, DestroyingItselfFromOnDestroyIsRefusedAndItIsFreedOnce)
{
    MonoBehaviour& behaviour = AddScript(&SelfDestroyer::StaticScriptClass());
    Vexel::GameObject& go = *behaviour.GetGameObjectPtr();
    const int instanceID = behaviour.GetInstanceID();
    // Must be set before the destroy call below, because OnDestroy runs inside that call.
    gDestroyFromOnDestroy = &behaviour;

    Vexel::DestroyObjectHighLevel(&behaviour, false);
    EXPECT_EQ("OnDestroy back", TakeTrace());
    // The inner call logs this once and returns without freeing anything; the outer call then
    // finishes. Freeing in the inner call would leave the outer one working on a dead component.
    EXPECT_EQ(1, CountMessage(kDestroyedTwice));
    EXPECT_EQ(0, CountMessage(
                     "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    EXPECT_FALSE(Alive(instanceID));
    EXPECT_EQ(0, go.GetComponentCount());
}

TEST_F(ScriptComponentSceneTest, DestroyFromAScriptDisablesNowAndTellsTheScriptInTheDelayedPass)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    const int instanceID = behaviour.GetInstanceID();
    TakeTrace();

    // Even with a delay of zero the component is not freed in this call: it is disabled now, and
    // OnDestroy and the freeing wait for the next frame.
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&behaviour), 0.0f);
    EXPECT_EQ("OnDisable", TakeTrace());
    EXPECT_TRUE(Alive(instanceID));

    Frame();
    // OnDestroy stands between F| and U|, the place where the notes of Update calls appear in the
    // other traces of this file.
    EXPECT_EQ("S| F| OnDestroy U| L| E|", TakeTrace());
    EXPECT_FALSE(Alive(instanceID));
}

TEST_F(ScriptComponentSceneTest, ACloneOfAScriptComponentRunsTheSameScriptClass)
{
    MonoBehaviour& behaviour = AddScript(LifecycleClass());
    Vexel::GameObject& source = *behaviour.GetGameObjectPtr();
    Transform& transform = *NewObject<Transform>();
    transform.Reset();
    source.AddComponentInternal(&transform);
    TakeTrace();

    Object* clone = InstantiateObject(behaviour, Vector3f(1, 2, 3), Quaternionf::identity());
    // The cast gives null both for a failed clone and for a clone of another type, so the assert
    // below covers either case.
    MonoBehaviour* copy = dynamic_cast<MonoBehaviour*>(clone);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(&behaviour, copy);
    EXPECT_EQ(LifecycleClass(), copy->GetClass());
    EXPECT_TRUE(copy->GetInstance());
    // The source's own notes were taken before cloning, so these two come from the copy, which
    // awakes within the InstantiateObject call.
    EXPECT_EQ("Awake OnEnable", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, ClonedScriptsAwakeInTheirScriptsExecutionOrder)
{
    Vexel::GameObject& source = *NewObject<Vexel::GameObject>();
    Transform& transform = *NewObject<Transform>();
    transform.Reset();
    source.AddComponentInternal(&transform);
    // By descending instance id alone the blanket's copy would come first;
    // its script's later order puts it after the halter's.
    AddOrderedScript(source, &Blanket::StaticScriptClass(), 10);
    AddOrderedScript(source, &Halter::StaticScriptClass(), 0);
    source.Activate();
    // Drops the awakes of the source itself; only the order among the copies counts.
    TakeTrace();

    ASSERT_NE(nullptr, InstantiateObject(source, Vector3f(0, 0, 0), Quaternionf::identity()));
    EXPECT_EQ("Halter Blanket", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, ABehaviourSwitchedOffOrDestroyedByAnEarlierUpdateIsNotCalledLaterInThatPass)
{
    // What the saboteur, first in the pass, does to the tagged behaviour
    // after it (or to itself); whether the tagged one is then still
    // alive; and the traces of that frame and the next.
    struct Case
    {
        const char* name;
        std::function<void(MonoBehaviour& saboteur, MonoBehaviour& victim)> action;
        bool victimAlive;
        const char* frame;
        const char* next;
    };
    // In the first four rows the victim must already be missing from the frame in which the
    // saboteur acts, not just from the next one. The last row is the opposite case: the saboteur
    // removes itself during its own call, and the pass must still go on to the victim, which then
    // runs alone in the next frame.
    const Case cases[] = {
        {"destroyed at once", [](MonoBehaviour&, MonoBehaviour& victim) { Vexel::DestroyObjectHighLevel(&victim); },
         false, "S| F| saboteur U| L| E|", "S| F| saboteur U| L| E|"},
        {"destroyed from a script", [](MonoBehaviour&, MonoBehaviour& victim)
         { Scripting::DestroyObjectFromScripting(PPtr<Object>(&victim), 0.0f); },
         false, "S| F| saboteur U| L| E|", "S| F| saboteur U| L| E|"},
        {"disabled", [](MonoBehaviour&, MonoBehaviour& victim) { victim.SetEnabled(false); }, true,
         "S| F| saboteur U| L| E|", "S| F| saboteur U| L| E|"},
        {"game object deactivated",
         [](MonoBehaviour&, MonoBehaviour& victim) { victim.GetGameObjectPtr()->Deactivate(Vexel::kNormalDeactivate); },
         true, "S| F| saboteur U| L| E|", "S| F| saboteur U| L| E|"},
        {"saboteur destroys itself", [](MonoBehaviour& self, MonoBehaviour&) { Vexel::DestroyObjectHighLevel(&self); },
         true, "S| F| saboteur victim U| L| E|", "S| F| victim U| L| E|"},
    };
    for (const Case& c : cases)
    {
        // Created first so that it runs first in the pass; acting on a behaviour that had already
        // been updated would show nothing.
        MonoBehaviour& saboteur = AddScript(&Saboteur::StaticScriptClass());
        MonoBehaviour& victim = AddScript(&Tagged::StaticScriptClass());
        static_cast<Tagged*>(victim.GetInstance().Get())->tag = "victim";
        const int victimID = victim.GetInstanceID();
        // Holding the instance keeps it available after its component is freed, for the comparison
        // with null at the end.
        const ScriptingObjectPtr victimInstance = victim.GetInstance();
        // Taken as ids now, because the action may free either component and the references could
        // then no longer lead to the game objects.
        const int gameObjectIDs[] = {saboteur.GetGameObjectPtr()->GetInstanceID(),
                                     victim.GetGameObjectPtr()->GetInstanceID()};
        // A frame without interference first, to show that both behaviours are in the pass and in
        // which order.
        Frame();
        EXPECT_EQ("S| F| saboteur victim U| L| E|", TakeTrace()) << c.name;

        bool acted = false;
        // The callback runs in each of the saboteur's updates, but the action may run only once:
        // in the second frame the victim may already be freed. The flag is a local of the test, so
        // setting it is fine even when the action destroyed the saboteur.
        gDuringUpdate = [&]() {
            if (!acted)
                c.action(saboteur, victim);
            acted = true;
        };
        Frame();
        EXPECT_EQ(c.frame, TakeTrace()) << c.name;
        Frame();
        EXPECT_EQ(c.next, TakeTrace()) << c.name;
        // The callback refers to locals of this round of the loop and must not outlive it.
        gDuringUpdate = nullptr;

        EXPECT_EQ(c.victimAlive, Alive(victimID)) << c.name;
        // A destroyed behaviour's script instance reads as null to scripts.
        EXPECT_EQ(!c.victimAlive, Scripting::CompareBaseObjects(victimInstance, ScriptingObjectPtr())) << c.name;
        // Destroying a component leaves its game object behind. Both are removed here so that the
        // next case's traces hold only its own two scripts.
        for (int gameObjectID : gameObjectIDs)
            Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(gameObjectID));
    }
}

TEST_F(ScriptComponentSceneTest, AnUpdateThatDestroysItsOwnGameObjectKeepsItsInstanceUntilThePassEnds)
{
    MonoBehaviour& vanisher = AddScript(&SelfVanisher::StaticScriptClass());
    MonoBehaviour& after = AddScript(&Tagged::StaticScriptClass());
    static_cast<Tagged*>(after.GetInstance().Get())->tag = "after";
    const int instanceID = vanisher.GetInstanceID();
    // The first pass starts them; the second is the usual one.
    Frame();
    EXPECT_EQ("S| F| here after U| L| E|", TakeTrace());
    // Set only after a normal first pass, so that the destruction happens in a pass where both
    // behaviours are already running.
    SelfVanisher::gVanishing = vanisher.GetGameObjectPtr();
    Frame();
    SelfVanisher::gVanishing = nullptr;
    // "after" shows that the pass goes on past a behaviour whose whole game object disappeared in
    // the middle of it.
    EXPECT_EQ("S| F| still here after U| L| E|", TakeTrace());
    EXPECT_FALSE(Alive(instanceID));
    // The instance was still there during its Update and is gone once the frame is over, so the
    // pass delays the freeing and does not leak the instance.
    EXPECT_EQ(0, SelfVanisher::live);
    Frame();
    EXPECT_EQ("S| F| after U| L| E|", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, AnUpdateComesFromTheClassBoundWhenTheComponentLastJoinedItsLists)
{
    // Update inherited from a base class that registers it.
    MonoBehaviour& behaviour = AddScript(&LateTagged::StaticScriptClass());
    static_cast<Tagged*>(behaviour.GetInstance().Get())->tag = "inherited";
    Frame();
    EXPECT_EQ("S| F| inherited U| L| E|", TakeTrace());

    // Another class bound while the component is enabled: the next pass
    // calls the new instance's Update.
    behaviour.SetClass(&Tagged::StaticScriptClass());
    // Binding another class made a new instance, whose tag is still empty. "rebound" in the trace
    // thus also shows that the old instance is no longer called.
    static_cast<Tagged*>(behaviour.GetInstance().Get())->tag = "rebound";
    Frame();
    EXPECT_EQ("S| F| rebound U| L| E|", TakeTrace());

    // Disabled and enabled again: bound anew.
    behaviour.SetClass(&Saboteur::StaticScriptClass());
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    Frame();
    // gDuringUpdate is empty in this test, so Saboteur only notes itself.
    EXPECT_EQ("S| F| saboteur U| L| E|", TakeTrace());
}

TEST_F(ScriptComponentSceneTest, AScriptComponentIsNamedByItsScriptClassInMessages)
{
    // Script components share one engine class, so the script class's name is used, with
    // "(Script)" after it. Other components go by their engine class name, as the next line shows
    // with one that is on no game object.
    EXPECT_EQ("Lifecycle (Script)", Vexel::GetComponentOrScriptName(AddScript(LifecycleClass(), false)));
    EXPECT_EQ("NotingComponent", Vexel::GetComponentOrScriptName(*NewObject<NotingComponent>()));
}
}  // namespace ScriptComponentSceneTest
}  // namespace file_Runtime_Scripting_ScriptComponentSceneTests
