// Tracked references: null and address equality on the script side, and
// the native record that hands out one script object and unbinds it when
// it is destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/TrackedReference.h"

using VexelEngine::TrackedReference;

namespace TrackedTest
{
// A script class of tracked native records, as an animation state is.
class GaitState : public TrackedReference
{
    VX_SCRIPT_CLASS(GaitState, TrackedReference)
};
// Deliberately not a TrackedReference, to test comparison with an object of an unrelated class.
class Saddle : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Saddle, vx::ScriptObject)
};
VX_REGISTER_CLASS(GaitState, "VexelEngine", vx::kEngineAssemblyName) {}
VX_REGISTER_CLASS(Saddle, "Game", "Assembly-CSharp.dll") {}
}

namespace
{
// Sets the address by hand with no native record behind it. Values such as 8 are only compared and
// hashed, never read through.
vx::Ref<TrackedReference> WithPtr(intptr_t ptr)
{
    vx::Ref<TrackedReference> reference = vx::New<TrackedTest::GaitState>();
    reference->m_Ptr = ptr;
    return reference;
}

vx::Ref<TrackedReference> ScriptObjectOf(TrackedReferenceBase& record)
{
    return vx::RefCast<TrackedReference>(
        Scripting::TrackedReferenceBaseToScriptingObjectImpl(&record, &TrackedTest::GaitState::StaticScriptClass()));
}
}

TEST(TrackedReferenceTest, EqualityFollowsNullAndAddressRules)
{
    struct Case
    {
        vx::Ref<TrackedReference> x, y;
        bool equal;
    };
    // A null reference counts as address 0, and two references are equal when their addresses are.
    // The two WithPtr(8) are separate objects and still equal.
    const Case cases[] = {
        {nullptr, nullptr, true},       {WithPtr(0), nullptr, true},      {nullptr, WithPtr(0), true},
        {WithPtr(8), nullptr, false},   {nullptr, WithPtr(8), false},     {WithPtr(8), WithPtr(8), true},
        {WithPtr(8), WithPtr(16), false}, {WithPtr(0), WithPtr(0), true}, {WithPtr(0), WithPtr(8), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, TrackedReference::op_Equality(c.x, c.y));
        // Equals is called on the left operand, so rows with a null there can only go through
        // op_Equality.
        if (!c.x.IsNull())
        {
            EXPECT_EQ(c.equal, c.x->Equals(c.y));
        }
    }
}

TEST(TrackedReferenceTest, SameAddressGivesTheSameHashCode)
{
    const vx::Ref<TrackedReference> a = WithPtr(0x123456789A);
    const vx::Ref<TrackedReference> b = WithPtr(0x123456789A);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // The hash is the low 32 bits of the address: 0x123456789A loses its leading 0x12. The upper
    // bits still count for equality.
    EXPECT_EQ(int32_t(0x3456789A), a->GetHashCode());
}

TEST(TrackedReferenceTest, AnObjectOfAnotherClassCountsAsNull)
{
    const vx::Ref<vx::ScriptObject> saddle = vx::New<TrackedTest::Saddle>();
    // The foreign object is treated like null, so it equals a reference with address 0 but not one
    // with address 8.
    EXPECT_TRUE(WithPtr(0)->Equals(saddle));
    EXPECT_FALSE(WithPtr(8)->Equals(saddle));
    EXPECT_TRUE(WithPtr(0)->Equals(nullptr));
    EXPECT_FALSE(WithPtr(8)->Equals(nullptr));
}

TEST(TrackedReferenceTest, TheRecordHandsOutOneObjectAndUnbindsItWhenDestroyed)
{
    EXPECT_TRUE(Scripting::TrackedReferenceBaseToScriptingObjectImpl(nullptr, &TrackedTest::GaitState::StaticScriptClass()).IsNull());
    // Counts are compared with this starting value, since handles made elsewhere may already
    // exist.
    const int handlesBefore = vx::GCHandleCount();
    auto first = std::make_unique<TrackedReferenceBase>();
    auto second = std::make_unique<TrackedReferenceBase>();
    const vx::Ref<TrackedReference> a = ScriptObjectOf(*first);
    const vx::Ref<TrackedReference> b = ScriptObjectOf(*second);
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a, ScriptObjectOf(*first));
    EXPECT_EQ(reinterpret_cast<intptr_t>(first.get()), a->m_Ptr);
    // One handle for each record; asking again for the first record's object added none.
    EXPECT_EQ(handlesBefore + 2, vx::GCHandleCount());
    EXPECT_FALSE(TrackedReference::op_Equality(a, nullptr));
    EXPECT_FALSE(TrackedReference::op_Equality(a, b));

    // Destroying the record writes 0 into the script object, which lives on because a still refers
    // to it.
    first.reset();
    EXPECT_EQ(0, a->m_Ptr);
    EXPECT_TRUE(TrackedReference::op_Equality(a, nullptr));
    // Only a is unbound so far; b still holds the second record's address.
    EXPECT_FALSE(TrackedReference::op_Equality(a, b));
    second.reset();
    // Every reference whose record is gone equals every other such one.
    EXPECT_TRUE(TrackedReference::op_Equality(a, b));
    EXPECT_TRUE(a->Equals(b));
    // Both handles are gone although a and b are still alive, so it is the record's destruction
    // that frees them.
    EXPECT_EQ(handlesBefore, vx::GCHandleCount());
}

TEST(TrackedReferenceTest, ARecordWithoutAScriptObjectIsDestroyedQuietly)
{
    const int handlesBefore = vx::GCHandleCount();
    {
        // The inner scope runs the destructor before the handles are counted again.
        TrackedReferenceBase record;
    }
    EXPECT_EQ(handlesBefore, vx::GCHandleCount());
}

TEST(TrackedReferenceTest, TheAddressFieldKeepsItsName)
{
    const vx::FieldInfo* field = TrackedReference::StaticScriptClass().FindField("m_Ptr");
    ASSERT_NE(nullptr, field);
    EXPECT_TRUE(vx::HasAttribute(field->attributes, VexelEngine::NotRenamedAttribute::StaticScriptClass()));
}
