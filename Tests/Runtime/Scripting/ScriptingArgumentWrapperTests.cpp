// String arguments and native-owned script objects as native functions see them.
#include <gtest/gtest.h>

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
