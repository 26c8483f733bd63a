// The TouchScreenKeyboard natives over the one on-screen keyboard: the
// constructor helper's record, the keyboard object kept in the script
// object's pointer field, and the never-raising answers without one.
#include <gtest/gtest.h>

#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/ScreenBindings.h"

namespace
{
// Runs the TouchScreenKeyboard natives against the one shared KeyboardDelegate and checks both
// what a script reads back and what the native text field holds. Arguments pass through the
// constructor helper into the delegate's field, and the getters and setters then reach the
// keyboard through the script object's m_Ptr. Because the delegate is shared, it is destroyed
// before and after each test, and work still pending for the turn is dropped afterwards so that it
// cannot run into the next test.
class KeyboardBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override { KeyboardDelegate::Destroy(); }
    void TearDown() override
    {
        KeyboardDelegate::Destroy();
        ClearPendingTurnWork();
    }
};
}

TEST_F(KeyboardBindingsTest, TheConstructorOpensTheKeyboardAndTheObjectAnswersThroughIt)
{
    // The natives work through the wrapped object's m_Ptr, so a bare NativeOwnedObject is enough
    // for the script side.
    vx::Ref<vx::NativeOwnedObject> owner = vx::New<vx::NativeOwnedObject>();
    const ScriptKeyboard self{ScriptingObjectPtr(owner)};
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments = {kKeyboardNumberPad, 1, 0, 2, 0};
    TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(self, arguments, vx::String("42").Object(),
                                                                            vx::String("age").Object());
    ASSERT_NE(nullptr, owner->m_Ptr);
    EXPECT_TRUE(TouchScreenKeyboard_Get_Custom_PropActive(self));
    EXPECT_EQ("42", vx::String(TouchScreenKeyboard_Get_Custom_PropText(self)).ToUTF8());
    const KeyboardInput& field = KeyboardDelegate::Instance().TextField();
    EXPECT_EQ(kKeyboardNumberPad, field.keyboardType);
    EXPECT_TRUE(field.secure);  // any non-zero flag counts
    EXPECT_EQ("age", field.placeholder);

    TouchScreenKeyboard_Set_Custom_PropText(self, vx::String("43").Object());
    EXPECT_EQ("43", vx::String(TouchScreenKeyboard_Get_Custom_PropText(self)).ToUTF8());
    // Cancelling throws away the edit: the text goes from 43 back to the 42 it was opened with,
    // and the keyboard reports done as well as cancelled.
    KeyboardDelegate::Instance().textInputCancel();
    EXPECT_TRUE(TouchScreenKeyboard_Get_Custom_PropDone(self));
    EXPECT_TRUE(TouchScreenKeyboard_Get_Custom_PropWasCanceled(self));
    EXPECT_EQ("42", vx::String(TouchScreenKeyboard_Get_Custom_PropText(self)).ToUTF8());
    // Activating after a cancel starts afresh: done is cleared and the text is empty, neither 42
    // nor 43.
    TouchScreenKeyboard_Set_Custom_PropActive(self, true);
    EXPECT_FALSE(TouchScreenKeyboard_Get_Custom_PropDone(self));
    EXPECT_EQ("", vx::String(TouchScreenKeyboard_Get_Custom_PropText(self)).ToUTF8());

    // Destroy frees the object but leaves the platform's keyboard alone.
    TouchScreenKeyboard_CUSTOM_Destroy(self);
    EXPECT_EQ(nullptr, owner->m_Ptr);
    EXPECT_TRUE(VexelKeyboard_IsActive());
    // m_Ptr is already null here, so a repeated Destroy must find nothing to free.
    TouchScreenKeyboard_CUSTOM_Destroy(self);
}

TEST_F(KeyboardBindingsTest, WithoutAKeyboardObjectTheAnswersAreEmptyAndNothingRaises)
{
    vx::Ref<vx::NativeOwnedObject> empty = vx::New<vx::NativeOwnedObject>();
    // The two ways to have no keyboard: a script object whose m_Ptr is null, and no script object
    // at all.
    const ScriptKeyboard selves[] = {ScriptKeyboard(ScriptingObjectPtr(empty)), ScriptKeyboard(ScriptingObjectPtr())};
    for (const ScriptKeyboard& self : selves)
    {
        EXPECT_EQ("", vx::String(TouchScreenKeyboard_Get_Custom_PropText(self)).ToUTF8());
        EXPECT_FALSE(TouchScreenKeyboard_Get_Custom_PropActive(self));
        EXPECT_FALSE(TouchScreenKeyboard_Get_Custom_PropDone(self));
        EXPECT_FALSE(TouchScreenKeyboard_Get_Custom_PropWasCanceled(self));
        TouchScreenKeyboard_Set_Custom_PropText(self, vx::String("x").Object());
        TouchScreenKeyboard_Set_Custom_PropActive(self, true);
        TouchScreenKeyboard_CUSTOM_Destroy(self);
    }
    // The setters above must not have created the delegate as a side effect.
    EXPECT_EQ(nullptr, KeyboardDelegate::InstancePtr());
    // The hide-input request needs no object.
    TouchScreenKeyboard_Set_Custom_PropHideInput(true);
    VexelKeyboard_Show(kKeyboardDefault, true, false, false, false, "", "");
    EXPECT_TRUE(KeyboardDelegate::Instance().IsInputHidden());
    // The request was made while no delegate existed, so destroying the delegate in TearDown does
    // not clear it. Without this reset, later tests would show keyboards with hidden input.
    ResetKeyboardHideInputRequest();
}
