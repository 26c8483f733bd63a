// Unused-asset collection with script references traced: what script
// statics, script component instances and running coroutines still reach
// stays; what they let go of is unloaded, scriptable objects after their
// unload notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

namespace ScriptLivenessTest
{
using MonoBehaviourTest::Note;
using ScriptManagerTest::ScriptRoot;

// Script statics.
class Shelf : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Shelf, vx::ScriptObject)
    static inline vx::Ref<ScriptRoot> gAsset;
    // The test fills slot 1 of 2 and leaves slot 0 null, so tracing also has to pass over a null
    // element.
    static inline vx::Ref<vx::Array<vx::Ref<ScriptRoot>>> gAssets;
};

// A script component that keeps an asset in a field.
class Keeper : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Keeper, ScriptManagerTest::ScriptMonoBehaviour)
    vx::Ref<ScriptRoot> asset;
};

// An enumerator that keeps an asset in a field and never ends.
class Vault : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Vault, vx::ScriptObject)
    bool MoveNext() { return true; }
    // There is nothing to wait on between steps. Together with a MoveNext that returns true each
    // time, this leaves the coroutine running until it is stopped.
    vx::Ref<vx::ScriptObject> get_Current() { return nullptr; }
    vx::Ref<ScriptRoot> asset;
};

// Script components that hold themselves or each other, and an asset.
int gLoopsDestroyed = 0;
class Loop : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Loop, ScriptManagerTest::ScriptMonoBehaviour)
    ~Loop() override { ++gLoopsDestroyed; }
    // May be the component itself: a ring of one is the shortest cycle.
    vx::Ref<Loop> other;
    vx::Ref<ScriptRoot> asset;
};

class Journal : public ScriptManagerTest::ScriptScriptableObject
{
    VX_SCRIPT_CLASS(Journal, ScriptManagerTest::ScriptScriptableObject)
    void OnDisable() { Note("OnDisable"); }
};

VX_REGISTER_CLASS(Shelf, "Tests", "ScriptingTests.dll")
{
    VX_FIELD(gAsset);
    VX_FIELD(gAssets);
}
VX_REGISTER_CLASS(Keeper, "Tests", "ScriptingTests.dll") { VX_FIELD(asset); }
VX_REGISTER_CLASS(Vault, "Tests", "ScriptingTests.dll")
{
    VX_IMPLEMENTS(vx::IEnumeratorClass());
    VX_METHOD(MoveNext);
    VX_METHOD(get_Current);
    VX_FIELD(asset);
}
VX_REGISTER_CLASS(Loop, "Tests", "ScriptingTests.dll")
{
    VX_FIELD(other);
    VX_FIELD(asset);
}
VX_REGISTER_CLASS(Journal, "Tests", "ScriptingTests.dll") { VX_METHOD(OnDisable); }

class ScriptLivenessFixture : public MonoBehaviourTest::MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        // The fixture installs the hook once the base fixture has built its object model, and
        // TearDown removes it before that model goes.
        Scripting::InstallGarbageCollectorScriptingHook();
    }
    void TearDown() override
    {
        // Statics outlive a single test, so they are cleared here. Otherwise the next test would
        // start with wrappers of this test's objects still held.
        Shelf::gAsset = nullptr;
        Shelf::gAssets = nullptr;
        Scripting::UninstallGarbageCollectorScriptingHook();
        MonoBehaviourFixture::TearDown();
    }

    // An asset made at run time, and its instance id.
    int NewAsset() { return NewObject<TextAsset>()->GetInstanceID(); }
    // Returns the wrapper without keeping it. A caller that only tests the result, as with
    // wrappedOnly below, leaves no script reference behind.
    static vx::Ref<ScriptRoot> WrapperOf(int instanceID)
    {
        return vx::RefCast<ScriptRoot>(Scripting::GetScriptingWrapperForInstanceID(instanceID));
    }
    // Asks by id and never reads through a stored pointer, so it can be called for an object that
    // has already been unloaded.
    static bool Exists(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }
};

TEST_F(ScriptLivenessFixture, AnAssetHeldByAScriptStaticStaysUntilLetGo)
{
    // Four assets, one for each way of being reachable: by a static, by an array in a static, by a
    // wrapper that no script holds, and not at all.
    const int held = NewAsset();
    const int inArray = NewAsset();
    const int wrappedOnly = NewAsset();
    const int untouched = NewAsset();
    Shelf::gAsset = WrapperOf(held);
    Shelf::gAssets = vx::New<vx::Array<vx::Ref<ScriptRoot>>>(2);
    (*Shelf::gAssets)[1] = WrapperOf(inArray);
    // Its engine object's own hold on the wrapper keeps nothing.
    ASSERT_TRUE(WrapperOf(wrappedOnly));

    // The argument turns on the tracing of script references. The last call of this test passes
    // false with gAssets still set.
    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(inArray));
    EXPECT_FALSE(Exists(wrappedOnly));
    EXPECT_FALSE(Exists(untouched));

    // Only the direct reference is dropped. The array still holds inArray, so this pass must tell
    // the two apart.
    Shelf::gAsset = nullptr;
    GarbageCollectSharedAssets(true);
    EXPECT_FALSE(Exists(held));
    EXPECT_TRUE(Exists(inArray));

    // Without tracing script references the statics keep nothing.
    GarbageCollectSharedAssets(false);
    // gAssets still refers to the wrapper at this point, so the argument alone decides that the
    // asset goes.
    EXPECT_FALSE(Exists(inArray));
}

TEST_F(ScriptLivenessFixture, AScriptComponentKeepsWhatItsInstanceHolds)
{
    MonoBehaviour& behaviour = AddScript(&Keeper::StaticScriptClass());
    const int asset = NewAsset();
    // The reference is stored through a temporary, so once this statement ends neither the
    // instance nor the wrapper is held by a local of the test. What keeps the asset is the
    // component's instance.
    vx::RefCast<Keeper>(behaviour.GetInstance())->asset = WrapperOf(asset);

    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(Exists(asset));

    // The component itself stays alive. Only its field changes, which shows that the asset
    // depended on the field's value and not on the component.
    vx::RefCast<Keeper>(behaviour.GetInstance())->asset = nullptr;
    GarbageCollectSharedAssets(true);
    EXPECT_FALSE(Exists(asset));
}

TEST_F(ScriptLivenessFixture, ARunningCoroutineKeepsWhatItsEnumeratorHolds)
{
    MonoBehaviour& behaviour = AddScript(&MonoBehaviourTest::Lifecycle::StaticScriptClass());
    const int asset = NewAsset();
    {
        // The inner scope ends the local reference before the collection. After it the running
        // coroutine is what still leads to the enumerator, and through it to the asset.
        vx::Ref<Vault> vault = vx::New<Vault>();
        vault->asset = WrapperOf(asset);
        ASSERT_TRUE(behaviour.StartCoroutineManaged2(vault));
    }
    // Guards the check below: had the coroutine already ended, the asset would go for a reason
    // this test is not about.
    ASSERT_EQ(1u, behaviour.GetActiveCoroutineCount());

    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(Exists(asset));

    // The behaviour lives on. Stopping its coroutines is enough to let go of the enumerator and
    // what it holds.
    behaviour.StopAllCoroutines();
    GarbageCollectSharedAssets(true);
    EXPECT_FALSE(Exists(asset));
}

TEST_F(ScriptLivenessFixture, AScriptableObjectNothingHoldsGetsItsNoticeAndIsUnloaded)
{
    CreateMonoScriptFromScriptingType(&Journal::StaticScriptClass());
    const int held = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::CreateScriptableObject("Journal"));
    const int loose = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::CreateScriptableObject("Journal"));
    ASSERT_TRUE(Exists(held));
    ASSERT_TRUE(Exists(loose));
    Shelf::gAsset = WrapperOf(held);
    // Empties the trace of anything noted while the objects were created, so that the comparison
    // below sees the collection alone.
    TakeTrace();

    GarbageCollectSharedAssets(true);
    EXPECT_TRUE(Exists(held));
    EXPECT_FALSE(Exists(loose));
    // One notice for two objects: loose is told before it goes, while held stays and is not
    // disabled. A notice to both would read "OnDisable OnDisable".
    EXPECT_EQ("OnDisable", TakeTrace());
}

TEST_F(ScriptLivenessFixture, ScriptComponentsInACycleAreFreedWhenTheirObjectsGo)
{
    struct Case
    {
        const char* name;
        int components;
    };
    const Case cases[] = {{"a component that holds itself", 1}, {"two components that hold each other", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MonoBehaviour*> behaviours;
        std::vector<vx::Ref<Loop>> loops;
        for (int i = 0; i < c.components; ++i)
        {
            behaviours.push_back(&AddScript(&Loop::StaticScriptClass()));
            loops.push_back(vx::RefCast<Loop>(behaviours.back()->GetInstance()));
        }
        // Closes the ring. With one component (0 + 1) % 1 is 0, so it holds itself; with two, 0
        // holds 1 and 1 holds 0.
        for (int i = 0; i < c.components; ++i)
            loops[size_t(i)]->other = loops[size_t((i + 1) % c.components)];
        const int asset = NewAsset();
        // Only the first instance holds the asset; in the case of two, the second reaches it
        // through other.
        loops[0]->asset = WrapperOf(asset);
        // These local references would keep the instances alive by themselves and hide whether the
        // cycle is freed, so they go before the first collection.
        loops.clear();
        // The counter is shared by the cases, so each starts from zero; otherwise the second would
        // compare 2 with a total that includes the first.
        gLoopsDestroyed = 0;

        // Attached, they keep the asset and themselves.
        GarbageCollectSharedAssets(true);
        EXPECT_TRUE(Exists(asset));
        EXPECT_EQ(0, gLoopsDestroyed);

        for (MonoBehaviour* behaviour : behaviours)
            Vexel::DestroyObjectHighLevel(&behaviour->GetGameObject());
        // Destroyed, only the cycle holds the instances: the unused-asset
        // collection frees them, and unloads what they held.
        EXPECT_EQ(0, gLoopsDestroyed);
        GarbageCollectSharedAssets(true);
        // Each instance is destroyed exactly once: 1 in the first case, 2 in the second.
        EXPECT_EQ(c.components, gLoopsDestroyed);
        EXPECT_FALSE(Exists(asset));
    }
}
}  // namespace ScriptLivenessTest
