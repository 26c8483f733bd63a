// Script wrappers of engine objects: made once and kept, bound under the
// creation lock, unbound when the object dies, chosen by the nearest class
// with a script class; method lookup by name with search filters.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

namespace
{
// Together with the derived class below, this gives the lookup test one name that is overloaded
// and redeclared, one inherited instance method and one inherited static method. The tests look
// these methods up without calling them, so the return values are not checked.
class LookupBase : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(LookupBase, vx::ScriptObject)
    int32_t Speak() { return 1; }
    int32_t Shared(int32_t value) { return value; }
    static int32_t BaseOnly() { return 2; }
};

class LookupDerived : public LookupBase
{
    VX_SCRIPT_CLASS(LookupDerived, LookupBase)
    static int32_t Speak(int32_t value) { return value; }
    int32_t Speak() { return 3; }
};

VX_REGISTER_CLASS(LookupBase, "WrapperTests", "Assembly-CSharp.dll")
{
    VX_METHOD(Speak);
    VX_METHOD(Shared);
    VX_METHOD(BaseOnly);
}

VX_REGISTER_CLASS(LookupDerived, "WrapperTests", "Assembly-CSharp.dll")
{
    // The order matters: the static overload comes first, so an unfiltered search for Speak ends
    // there. The signature is spelled out because the name alone is ambiguous; a static method
    // takes a plain function pointer type, an instance method a member pointer type.
    VX_OVERLOAD(Speak, int32_t (*)(int32_t));
    VX_OVERLOAD(Speak, int32_t (LookupDerived::*)());
}

class ScriptingObjectWrapperTest : public ScriptBridgeTest
{
};

// Turns a missing wrapper into the word null, so the case tables can list it like a class name.
std::string ClassNameOf(const ScriptingObjectPtr& wrapper)
{
    return wrapper ? wrapper->GetScriptClass().FullName() : std::string("null");
}

TEST_F(ScriptingObjectWrapperTest, StartUpInstallsTheWrapperHooks)
{
    // The hooks are removed and seen to be empty first, so finding them afterwards proves that the
    // start-up call installed them.
    Scripting::UninstallScriptingWrapperHooks();
    ASSERT_EQ(nullptr, GetScriptingWrapperHook());
    ASSERT_EQ(nullptr, GetGarbageCollectorScriptingHook());
    // No two classes of this program share a name.
    EXPECT_TRUE(InitializeScriptingBackend());
    EXPECT_NE(nullptr, GetScriptingWrapperHook());
    // The unused-asset collection gets the script heap walk too.
    EXPECT_NE(nullptr, GetGarbageCollectorScriptingHook());
    // Just the collection hook is taken out again. The wrapper hook stays in place for the check
    // that follows.
    Scripting::UninstallGarbageCollectorScriptingHook();
    Vexel::GameObject& go = MakeNode("Node");
    EXPECT_TRUE(Scripting::ScriptingWrapperFor(&go));
}

TEST_F(ScriptingObjectWrapperTest, TheSameWrapperComesBackAndOutlivesItsObjectWithItsId)
{
    Vexel::GameObject& go = MakeNode("Fence");
    Transform& transform = TransformOf(go);
    // Read while the transform is alive, because the reference to it is dangling after the game
    // object is destroyed.
    const int id = transform.GetInstanceID();

    ScriptingObjectPtr first = Scripting::ScriptingWrapperFor(&transform);
    ScriptingObjectPtr second = Scripting::ScriptingWrapperFor(&transform);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first.Get(), Scripting::GetScriptingWrapperForInstanceID(id).Get());
    EXPECT_EQ(&transform, Scripting::GetCachedPtrFromScriptingWrapper(first));
    EXPECT_EQ(id, Scripting::GetInstanceIDFromScriptingWrapper(first));
    // Three requests for a wrapper, two by object and one by id, have added a single handle.
    EXPECT_EQ(handlesAtStart + 1, vx::GCHandleCount());

    Vexel::DestroyObjectHighLevel(&go);
    // The test still holds the wrapper, so the script object survives. It has lost its pointer to
    // the engine object but keeps the id, while the handle that kept it bound is released.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(first));
    EXPECT_EQ(id, Scripting::GetInstanceIDFromScriptingWrapper(first));
    EXPECT_EQ(handlesAtStart, vx::GCHandleCount());
    EXPECT_FALSE(Scripting::GetScriptingWrapperForInstanceID(id));
}

TEST_F(ScriptingObjectWrapperTest, TheWrapperClassIsTheNearestClassWithAScriptClass)
{
    Vexel::GameObject& go = MakeNode("Node");
    RecordingComponent& plain = AddRecorder<RecordingComponent>(go, "plain");
    DerivedRecordingComponent& derived = AddRecorder<DerivedRecordingComponent>(go, "derived");
    RecordingBehaviour& behaviour = AddRecorder<RecordingBehaviour>(go, "behaviour");
    MonoBehaviour& script = AddScript(go, vx::New<LookupBase>());
    MonoBehaviour& unloaded = AddScript(go, nullptr);
    struct Case
    {
        Object* object;
        const char* expected;
    };
    // The two recording components have no script class of their own and fall back to Component,
    // the recording behaviour to Behaviour. A script component gives the class of its script
    // object instead. One whose script did not load has no object to give, so it is null, like a
    // null engine object.
    const Case cases[] = {
        {&go, "VexelEngine.GameObject"},      {&TransformOf(go), "VexelEngine.Transform"},
        {&plain, "VexelEngine.Component"},    {&derived, "VexelEngine.Component"},
        {&behaviour, "VexelEngine.Behaviour"}, {&script, "WrapperTests.LookupBase"},
        {&unloaded, "null"},                  {nullptr, "null"},
    };
    // The row index, worked out from the distance to the start of the table, is printed when a
    // case fails.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClassNameOf(Scripting::ScriptingWrapperFor(c.object))) << (&c - cases);
}

TEST_F(ScriptingObjectWrapperTest, ALateWrapperStaysUnboundAndTheFirstIsKept)
{
    Vexel::GameObject& go = MakeNode("Node");
    ScriptingObjectPtr fresh = scripting_object_new(Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID));
    ScriptingObjectPtr late = scripting_object_new(Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID));

    // Connecting returns the wrapper that is bound, which need not be the one passed in. Here the
    // second call gets the first wrapper back, so a caller has to go on with the returned one: the
    // late wrapper keeps id 0 and a null pointer.
    EXPECT_EQ(fresh.Get(), Scripting::ConnectScriptingWrapperToObject(fresh, &go).Get());
    EXPECT_EQ(fresh.Get(), Scripting::ConnectScriptingWrapperToObject(late, &go).Get());
    EXPECT_EQ(fresh.Get(), Scripting::ScriptingWrapperFor(&go).Get());
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(late));
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(late));
    // The engine object holds the bound wrapper: dropping ours keeps it.
    vx::ScriptObject* bound = fresh.Get();
    const int referencesWithOurs = bound->GetRefCount();
    fresh = nullptr;
    EXPECT_EQ(referencesWithOurs - 1, bound->GetRefCount());
    EXPECT_EQ(bound, Scripting::ScriptingWrapperFor(&go).Get());
}

TEST_F(ScriptingObjectWrapperTest, WrappersByInstanceIdAndComponentShortcut)
{
    Vexel::GameObject& go = MakeNode("Node");
    EXPECT_FALSE(Scripting::GetScriptingWrapperForInstanceID(0));
    // Neither id 0 nor an id that belongs to no object makes a wrapper; both come back as null.
    EXPECT_FALSE(Scripting::GetScriptingWrapperForInstanceID(123456));
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&go).Get(),
              Scripting::GetScriptingWrapperForInstanceID(go.GetInstanceID()).Get());
    // The shortcut returns the very wrapper of the general path, not a second one for the same
    // component.
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&TransformOf(go)).Get(),
              Scripting::GetComponentObjectToScriptingObject(&TransformOf(go), nullptr, -1).Get());
}

TEST_F(ScriptingObjectWrapperTest, ReadOnlyArgumentsBecomePersistentPointersByInstanceId)
{
    Vexel::GameObject& go = MakeNode("Gate");
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&TransformOf(go));
    PPtr<Transform> pointer = ReadOnlyScriptingObjectOfType<Transform>(wrapper);
    EXPECT_EQ(TransformOf(go).GetInstanceID(), pointer.GetInstanceID());
    // The cast is what follows the pointer: it turns the stored id into the live object.
    EXPECT_EQ(&TransformOf(go), static_cast<Transform*>(pointer));
    // A null argument is allowed and becomes id 0.
    PPtr<Transform> none = ReadOnlyScriptingObjectOfType<Transform>(ScriptingObjectPtr());
    EXPECT_EQ(0, none.GetInstanceID());
    // The id stays after the object is gone; following it finds nothing.
    const int id = go.GetInstanceID();
    // The wrapper has to be fetched before the object is destroyed, since it is the one thing left
    // afterwards that still carries the id.
    ScriptingObjectPtr goWrapper = Scripting::ScriptingWrapperFor(&go);
    Vexel::DestroyObjectHighLevel(&go);
    PPtr<Vexel::GameObject> stale = ReadOnlyScriptingObjectOfType<Vexel::GameObject>(goWrapper);
    EXPECT_EQ(id, stale.GetInstanceID());
    EXPECT_EQ(nullptr, static_cast<Vexel::GameObject*>(stale));
}

TEST_F(ScriptingObjectWrapperTest, EngineNullComparison)
{
    Vexel::GameObject& live = MakeNode("Live");
    Vexel::GameObject& other = MakeNode("Other");
    Vexel::GameObject& doomed = MakeNode("Doomed");
    ScriptingObjectPtr liveRef = Scripting::ScriptingWrapperFor(&live);
    ScriptingObjectPtr otherRef = Scripting::ScriptingWrapperFor(&other);
    ScriptingObjectPtr dead = Scripting::ScriptingWrapperFor(&doomed);
    // This one has id 0 and no object, while the doomed wrapper will have a real id and no object.
    // The table compares the two kinds of empty wrapper with null and with each other.
    ScriptingObjectPtr neverConnected =
        scripting_object_new(Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID));
    // A second script object standing for the live object through its id only.
    ScriptingObjectPtr liveById = scripting_object_new(Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID));
    Scripting::SetInstanceIDOnScriptingWrapper(liveById, live.GetInstanceID());
    // Destroying comes after the wrappers are made, so the dead wrapper was once bound and lost
    // its object.
    Vexel::DestroyObjectHighLevel(&doomed);

    struct Case
    {
        ScriptingObjectPtr a, b;
        bool equal;
    };
    // A wrapper without a living object equals null, and two such wrappers equal each other
    // although their ids differ. Wrappers of living objects are equal when they stand for the same
    // id, even as two separate script objects, which the row with liveRef and liveById shows.
    const Case cases[] = {
        {nullptr, nullptr, true},      {liveRef, nullptr, false},  {nullptr, liveRef, false},
        {dead, nullptr, true},         {nullptr, dead, true},      {dead, neverConnected, true},
        {liveRef, liveRef, true},      {liveRef, liveById, true},  {liveRef, otherRef, false},
        {liveRef, dead, false},        {neverConnected, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, Scripting::CompareBaseObjects(c.a, c.b)) << (&c - cases);
}

TEST_F(ScriptingObjectWrapperTest, ArraysOfWrappersKeepTheirOrder)
{
    Vexel::GameObject& a = MakeNode("A");
    Vexel::GameObject& b = MakeNode("B");
    // The second node comes before the first with a gap between them, so a result that was sorted
    // by creation or had its null left out would not match.
    const ScriptingObjectPtr objects[] = {Scripting::ScriptingWrapperFor(&b), nullptr, Scripting::ScriptingWrapperFor(&a)};
    ScriptingClassPtr klass = Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID);
    ScriptingArrayPtr array = Scripting::CreateScriptingArrayFromScriptingObjects(objects, 3, klass);
    ASSERT_TRUE(array);
    ASSERT_EQ(3, scripting_array_length(array));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(objects[i].Get(), Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i).Get()) << i;
}

TEST_F(ScriptingObjectWrapperTest, ClassIdsAndScriptClassesMapBothWaysThroughTheManagersTables)
{
    struct Case
    {
        int classID;
        const char* scriptClass;
        int ownerClassID;  // the class id the script class maps back to
    };
    // The mapping back is not always the inverse: the recording component goes to the class of
    // Component, and that class leads back to Component's id. For -1 there is no class, so the
    // loop skips the way back and the last column is not read.
    const Case cases[] = {{Vexel::GameObject::kClassID, "VexelEngine.GameObject", Vexel::GameObject::kClassID},
                          {Vexel::Component::kClassID, "VexelEngine.Component", Vexel::Component::kClassID},
                          {Transform::kClassID, "VexelEngine.Transform", Transform::kClassID},
                          {0, "VexelEngine.Object", 0},
                          // No script class of its own: its nearest base's.
                          {RecordingComponent::kClassID, "VexelEngine.Component", Vexel::Component::kClassID},
                          {-1, "null", -1}};
    for (const Case& c : cases)
    {
        ScriptingClassPtr klass = Scripting::ClassIDToScriptingClass(c.classID);
        EXPECT_EQ(c.scriptClass, klass ? klass->FullName() : std::string("null")) << c.classID;
        if (klass != nullptr)
        {
            // The free function and the manager's own table must agree on the class.
            EXPECT_EQ(klass, scriptManager->ClassIDToScriptingClass(c.classID)) << c.classID;
            EXPECT_EQ(c.ownerClassID, Scripting::ClassIDForScriptingClass(klass)) << c.classID;
        }
    }
    // LookupBase is a script class that stands for no engine class, so there is no id to return,
    // and -1 says so. A null class gets the same answer.
    EXPECT_EQ(-1, Scripting::ClassIDForScriptingClass(&LookupBase::StaticScriptClass()));
    EXPECT_EQ(-1, Scripting::ClassIDForScriptingClass(nullptr));
}

TEST_F(ScriptingObjectWrapperTest, WithoutTheScriptManagerNoClassIsBound)
{
    Vexel::GameObject& go = MakeNode("Node");
    // Fetched while the manager is in place, because the same lookup gives null once it is gone
    // and the reverse lookup below needs a real class.
    ScriptingClassPtr gameObjectClass = Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID);
    ASSERT_NE(nullptr, gameObjectClass);
    // A class registered after the tables were built has no entry.
    EXPECT_EQ(nullptr, Scripting::ClassIDToScriptingClass(Object::ms_MaxClassID + 1));

    // The lookups ask the context for the manager at the time of the call, so clearing the entry
    // takes effect at once: no class, no id and no wrapper.
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    EXPECT_EQ(nullptr, Scripting::ClassIDToScriptingClass(Vexel::GameObject::kClassID));
    EXPECT_EQ(-1, Scripting::ClassIDForScriptingClass(gameObjectClass));
    EXPECT_FALSE(Scripting::ScriptingWrapperFor(&go));
    // The manager goes back before the test ends. The last check also shows that the failed
    // attempt left nothing behind that would block a later wrapper for the same object.
    SetManagerPtrInContext(ManagerContext::kMonoManager, scriptManager);
    EXPECT_TRUE(Scripting::ScriptingWrapperFor(&go));
}

TEST_F(ScriptingObjectWrapperTest, MethodLookupFollowsTheSearchFilter)
{
    using namespace ScriptingMethodFiltering;
    ScriptingClassPtr derived = &LookupDerived::StaticScriptClass();
    ScriptingClassPtr base = &LookupBase::StaticScriptClass();
    struct Case
    {
        const char* name;
        int filter;
        ScriptingClassPtr owner;  // null: not found
        int parameters;
    };
    // The search takes the derived class in registration order and then its base. For Speak the
    // unfiltered search stops at the static overload with one parameter, while asking for instance
    // methods skips it and reaches the one with none. Shared is declared in the base alone, so it
    // vanishes when base types are left out. BaseOnly is static and is not found among instance
    // methods.
    const Case cases[] = {
        // The first declared of the derived class wins over the base's.
        {"Speak", AnyMethod, derived, 1},
        {"Speak", InstanceMethods, derived, 0},
        {"Speak", StaticMethods, derived, 1},
        {"Speak", MethodsWithoutParameters, derived, 0},
        {"Shared", AnyMethod, base, 1},
        {"Shared", DontSearchBaseTypes, nullptr, 0},
        {"BaseOnly", InstanceMethods, nullptr, 0},
        {"BaseOnly", StaticMethods, base, 0},
        {"Missing", AnyMethod, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        ScriptingMethodPtr method = Scripting::GetMethodWithSearchOptions(derived, c.name, c.filter);
        // This has to be an assertion that ends the test, because the lines below go through the
        // method pointer, which is null when a lookup fails.
        ASSERT_EQ(c.owner != nullptr, !method.IsNull()) << c.name << " " << c.filter;
        if (c.owner == nullptr)
            continue;
        EXPECT_EQ(c.owner, method.method->owner) << c.name << " " << c.filter;
        EXPECT_EQ(c.parameters, method.method->ParameterCount()) << c.name << " " << c.filter;
    }
    // A null class is answered with a null method, the same result as an unknown name or an
    // unknown class.
    EXPECT_TRUE(Scripting::GetMethodWithSearchOptions(nullptr, "Speak", AnyMethod).IsNull());
    EXPECT_EQ(base, Scripting::GetMethod("Assembly-CSharp.dll", "WrapperTests", "LookupBase", "Speak").method->owner);
    EXPECT_TRUE(Scripting::GetMethod("Assembly-CSharp.dll", "WrapperTests", "Nobody", "Speak").IsNull());
}
}  // namespace
