// String arguments and native-owned script objects as native functions see them.
#include <gtest/gtest.h>

#include <map>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace
{
struct Curve
{
    int keys = 0;
};
}

TEST(ICallStringTest, NullIsEmptyText)
{
    ICallString none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ("", none.AsUTF8());
    ICallString empty(vx::String("").Object());
    EXPECT_FALSE(empty.IsNull());
    ICallString text(vx::String(u"gr\u00FC\U0001F40E").Object());
    EXPECT_EQ("gr\xC3\xBC\xF0\x9F\x90\x8E", std::string(text));
}

TEST(ScriptingObjectWithIntPtrFieldTest, ReadsAndStoresTheNativePointer)
{
    vx::Ref<vx::NativeOwnedObject> owner = vx::New<vx::NativeOwnedObject>();
    Curve curve;
    ScriptingObjectWithIntPtrField<Curve> argument(owner);
    EXPECT_EQ(nullptr, argument.GetPtr());
    argument.SetPtr(&curve);
    EXPECT_EQ(&curve, argument.GetPtr());
    EXPECT_EQ(&curve, owner->m_Ptr);

    ScriptingObjectWithIntPtrField<Curve> none(nullptr);
    EXPECT_EQ(nullptr, none.GetPtr());
    none.SetPtr(&curve);
    EXPECT_EQ(nullptr, none.GetPtr());
}

namespace
{
class CurveHandle : public vx::NativeOwnedObject
{
};
}

// Owners of a native record are found through their class whatever it
// derives from; any other script object reads as no record and takes none,
// held or borrowed.
TEST(ScriptingObjectWithIntPtrFieldTest, OnlyOwnersOfARecordHaveOne)
{
    struct Case
    {
        const char* what;
        vx::Ref<vx::ScriptObject> object;
        bool owner;
    };
    const Case cases[] = {
        {"owner", vx::New<vx::NativeOwnedObject>(), true},
        {"derived owner", vx::New<CurveHandle>(), true},
        {"plain object", vx::New<vx::ScriptObject>(), false},
        {"string", vx::String("curve").Object(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (bool borrowed : {false, true})
        {
            Curve curve;
            ScriptingObjectWithIntPtrField<Curve> argument =
                borrowed ? ScriptingObjectWithIntPtrField<Curve>::Borrowed(c.object.Get())
                         : ScriptingObjectWithIntPtrField<Curve>(c.object);
            argument.SetPtr(&curve);
            EXPECT_EQ(c.owner ? &curve : nullptr, argument.GetPtr());
            EXPECT_EQ(c.object.Get(), argument.GetScriptingObject().Get());
            argument.SetPtr(nullptr);
        }
    }
}

// A borrowed argument leaves the count alone; a held one keeps the object
// alive after every other reference has gone.
TEST(ScriptingObjectWithIntPtrFieldTest, BorrowedTakesNoReferenceHeldKeepsOne)
{
    vx::Ref<vx::NativeOwnedObject> owner = vx::New<vx::NativeOwnedObject>();
    {
        const ScriptingObjectWithIntPtrField<Curve> borrowed =
            ScriptingObjectWithIntPtrField<Curve>::Borrowed(owner.Get());
        EXPECT_EQ(1, owner->GetRefCount());
    }
    Curve curve;
    owner->m_Ptr = &curve;
    ScriptingObjectWithIntPtrField<Curve> held(owner);
    EXPECT_EQ(2, owner->GetRefCount());
    owner = nullptr;
    EXPECT_EQ(&curve, held.GetPtr());
}

namespace
{
// Stand-ins for the engine's object classes and its instance-id table.
class TestEngineObject
{
public:
    virtual ~TestEngineObject() = default;
};
class TestTexture : public TestEngineObject
{
};
class TestBehaviour : public TestEngineObject
{
};

std::map<int, TestEngineObject*> gLiveObjects;

class EngineObjectArgument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::EngineObjectHooks hooks;
        hooks.instanceIDToObject = [](int id) -> void* {
            auto found = gLiveObjects.find(id);
            return found != gLiveObjects.end() ? static_cast<TestEngineObject*>(found->second) : nullptr;
        };
        hooks.isScriptComponent = [](void* object) {
            return dynamic_cast<TestBehaviour*>(static_cast<TestEngineObject*>(object)) != nullptr;
        };
        Scripting::SetEngineObjectHooks(hooks);
        gLiveObjects = {{7, &texture}, {9, &behaviour}};
    }
    void TearDown() override
    {
        Scripting::SetEngineObjectHooks(Scripting::EngineObjectHooks());
        gLiveObjects.clear();
    }

    vx::Ref<vx::ScriptWrapper> Wrapper(int instanceID, TestEngineObject* cached)
    {
        vx::Ref<vx::ScriptWrapper> wrapper = vx::New<vx::ScriptWrapper>();
        wrapper->m_VexelRuntimeReferenceData.instanceID = instanceID;
        wrapper->m_VexelRuntimeReferenceData.cachedPtr = cached;
        return wrapper;
    }

    TestTexture texture;
    TestBehaviour behaviour;
};

using ReadOnlyTexture = ReadOnlyScriptingObjectOfType<TestTexture, TestEngineObject>;
using Texture = ScriptingObjectOfType<TestTexture, TestEngineObject>;
using Behaviour = ScriptingObjectOfType<TestBehaviour, TestEngineObject>;
}

TEST_F(EngineObjectArgument, ReadOnlyFormIgnoresABoundWrapperWithoutInstanceID)
{
    ReadOnlyTexture unbound(Wrapper(0, &texture));
    EXPECT_EQ(nullptr, unbound.GetPtr());
    try
    {
        unbound.GetReference();
        FAIL() << "no exception";
    }
    catch (const vx::NullReferenceException& thrown)
    {
        EXPECT_EQ("System.NullReferenceException", thrown.GetScriptClass().FullName());
        EXPECT_EQ(0, thrown.GetMessage().Length());
    }
    // The plain form takes the cached pointer.
    EXPECT_EQ(&texture, Texture(Wrapper(0, &texture)).GetPtr());
}

TEST_F(EngineObjectArgument, CachedPointerFirstThenTheInstanceIDOfTheRightClass)
{
    EXPECT_EQ(&texture, ReadOnlyTexture(Wrapper(7, &texture)).GetPtr());
    EXPECT_EQ(&texture, ReadOnlyTexture(Wrapper(7, nullptr)).GetPtr());
    EXPECT_EQ(&texture, &ReadOnlyTexture(Wrapper(7, nullptr)).GetReference());
    // Found, but not a texture.
    EXPECT_EQ(nullptr, ReadOnlyTexture(Wrapper(9, nullptr)).GetPtr());
    EXPECT_EQ(nullptr, Texture(Wrapper(8, nullptr)).GetPtr());
    EXPECT_EQ(nullptr, Texture(nullptr).GetPtr());
    EXPECT_EQ(7, Texture(Wrapper(7, nullptr)).GetInstanceID());
    EXPECT_EQ(0, Texture(nullptr).GetInstanceID());
}

TEST_F(EngineObjectArgument, ValidReferencesAreBoundOrLiveAndNoScriptComponent)
{
    EXPECT_FALSE(Texture(nullptr).IsValidObjectReference());
    EXPECT_TRUE(Texture(Wrapper(0, &texture)).IsValidObjectReference());
    EXPECT_TRUE(Texture(Wrapper(7, nullptr)).IsValidObjectReference());
    EXPECT_FALSE(Texture(Wrapper(8, nullptr)).IsValidObjectReference());
    EXPECT_FALSE(Texture(Wrapper(9, nullptr)).IsValidObjectReference());
    EXPECT_FALSE(Behaviour(Wrapper(9, nullptr)).IsValidObjectReference());
}
