// The supported-message bits a script component reports to its game object:
// which collision, render and animator messages its script answers.
#include <gtest/gtest.h>

#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

namespace SupportedMessagesTest
{
using ScriptManagerTest::ScriptMonoBehaviour;

class StayListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(StayListener, ScriptMonoBehaviour)
    void OnCollisionStay() {}
};
// Enter and exit share one bit. This class and ExitListener each have one of the two methods, and
// both expect kHasCollisionEnterExit.
class EnterListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(EnterListener, ScriptMonoBehaviour)
    void OnCollisionEnter() {}
};
class ExitListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(ExitListener, ScriptMonoBehaviour)
    void OnCollisionExit() {}
};
class RenderListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(RenderListener, ScriptMonoBehaviour)
    void OnWillRenderObject() {}
    void OnBecameVisible() {}  // a message without a bit of its own
};
class AnimatorListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(AnimatorListener, ScriptMonoBehaviour)
    void OnAnimatorMove() {}
    void OnAnimatorIK(int32_t) {}
};
// The 2D messages are not split the way the 3D ones are: an exit method here and a stay method in
// Stay2DAndStayListener both give kHasCollision2D.
class Exit2DListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Exit2DListener, ScriptMonoBehaviour)
    void OnCollisionExit2D() {}
};
// Mixes a 2D and a 3D message, so the expected value is the OR of two bits. A calculation that
// stopped at the first match would fail on it.
class Stay2DAndStayListener : public ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Stay2DAndStayListener, ScriptMonoBehaviour)
    void OnCollisionStay2D() {}
    void OnCollisionStay() {}
};

VX_REGISTER_CLASS(StayListener, "Tests", "ScriptingTests.dll") { VX_METHOD(OnCollisionStay); }
VX_REGISTER_CLASS(EnterListener, "Tests", "ScriptingTests.dll") { VX_METHOD(OnCollisionEnter); }
VX_REGISTER_CLASS(ExitListener, "Tests", "ScriptingTests.dll") { VX_METHOD(OnCollisionExit); }
VX_REGISTER_CLASS(RenderListener, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnWillRenderObject);
    VX_METHOD(OnBecameVisible);
}
VX_REGISTER_CLASS(AnimatorListener, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnAnimatorMove);
    VX_METHOD(OnAnimatorIK);
}
VX_REGISTER_CLASS(Exit2DListener, "Tests", "ScriptingTests.dll") { VX_METHOD(OnCollisionExit2D); }
VX_REGISTER_CLASS(Stay2DAndStayListener, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(OnCollisionStay2D);
    VX_METHOD(OnCollisionStay);
}

using SupportedMessagesFixture = MonoBehaviourTest::MonoBehaviourFixture;

// Each row adds a fresh component, so no bit can carry over from the row before. The Lifecycle row
// expects 0: its callbacks, such as Awake and Update, are not messages that set a bit.
TEST_F(SupportedMessagesFixture, EachMessageSetsItsBit)
{
    const struct
    {
        ScriptingClassPtr klass;
        int expected;
    } cases[] = {
        {&StayListener::StaticScriptClass(), Vexel::kHasCollisionStay},
        {&EnterListener::StaticScriptClass(), Vexel::kHasCollisionEnterExit},
        {&ExitListener::StaticScriptClass(), Vexel::kHasCollisionEnterExit},
        {&RenderListener::StaticScriptClass(), Vexel::kHasOnWillRenderObject},
        {&AnimatorListener::StaticScriptClass(), Vexel::kHasOnAnimatorMove | Vexel::kHasOnAnimatorIK},
        {&Exit2DListener::StaticScriptClass(), Vexel::kHasCollision2D},
        {&Stay2DAndStayListener::StaticScriptClass(), Vexel::kHasCollision2D | Vexel::kHasCollisionStay},
        {&MonoBehaviourTest::Lifecycle::StaticScriptClass(), 0},
    };
    for (const auto& c : cases)
    {
        MonoBehaviour& behaviour = AddScript(c.klass);
        // The values are compared whole, not masked, so an extra bit fails as surely as a missing
        // one. The class name is printed because the rows share these two checks.
        EXPECT_EQ(c.expected, behaviour.CalculateSupportedMessages()) << c.klass->name;
        // Waking the component told its game object.
        EXPECT_EQ(c.expected, behaviour.GetGameObject().GetSupportedMessages()) << c.klass->name;
    }
}

// Covers two ways to have no usable instance: the link to the component is cut after binding, or
// the class could never be bound. Both must give 0.
TEST_F(SupportedMessagesFixture, AComponentWithoutALiveInstanceSupportsNothing)
{
    MonoBehaviour& behaviour = AddScript(&StayListener::StaticScriptClass());
    // Shows the bit was there before the link is cut, so the 0 further down comes from the cut and
    // not from a script that never bound.
    ASSERT_EQ(Vexel::kHasCollisionStay, behaviour.CalculateSupportedMessages());
    // The script destroyed its component: the instance's link is cut while
    // the method table is still there.
    Scripting::SetCachedPtrOnScriptingWrapper(behaviour.GetInstance(), nullptr);
    // The method is still found after the cut. A calculation that looked only at the method table
    // would therefore still report kHasCollisionStay.
    EXPECT_NE(nullptr, behaviour.GetMethod(MonoScriptCache::kMessageBase + kStayContact.messageID).method);
    EXPECT_EQ(0, behaviour.CalculateSupportedMessages());

    // A component whose script class is no script component has no instance.
    MonoBehaviour& invalid = AddScript(&ScriptManagerTest::NotAScript::StaticScriptClass());
    EXPECT_EQ(0, invalid.CalculateSupportedMessages());
}
}  // namespace SupportedMessagesTest
