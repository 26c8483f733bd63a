// Controls whose handlers destroy them in the middle of an event: the
// event layer and the rebuild queues must not touch them afterwards (run
// under the address sanitizer too).
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Button.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;
namespace
{
class DestroyingListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(DestroyingListener, vx::ScriptObject)

    vx::Ref<UIC::Button> button;
    int calls = 0;
    void Clicked()
    {
        ++calls;
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>(button->get_gameObject()));
    }
};
}
VX_REGISTER_CLASS(DestroyingListener, "UIEventTests", "UILibraryTests.dll")
{
    // Seen by the cycle collector: listener and button hold each other.
    VX_FIELD(button);
    VX_METHOD(Clicked);
}

namespace
{
class UIControlSafetyTest : public UIEventTest
{
protected:
    void TearDown() override
    {
        // The scene goes without disabling its components.
        UIC::Selectable::allSelectables().clear();
        UIEventTest::TearDown();
    }
    static void Listen(const vx::Ref<UIC::Button>& button, const vx::Ref<DestroyingListener>& listener)
    {
        vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
        onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener),
                                              DestroyingListener::StaticScriptClass().FindMethod("Clicked", 0)));
    }
};

TEST_F(UIControlSafetyTest, AClickListenerThatDestroysItsButton)
{
    vx::Ref<VE::GameObject> go = Make("Button");
    vx::Ref<UIC::Button> button = go->AddComponent<UIC::Button>();
    Place(go, 10, 10);
    vx::Ref<DestroyingListener> listener = vx::New<DestroyingListener>();
    listener->button = button;
    Listen(button, listener);
    MakeEventSystem<ES::StandaloneInputModule>();
    input.mouse = VE::Vector2(10, 10);
    Frame();
    Frame();
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ(1, listener->calls);
    EXPECT_FALSE(go);
    EXPECT_TRUE(UIC::Selectable::allSelectables().empty());
    // The next frames find nothing left of it.
    input.mouse = VE::Vector2(50, 50);
    Frame();
    Frame();
    EXPECT_EQ(1, listener->calls);
    // A submit on the same data destroys it before the pressed look.
    vx::Ref<VE::GameObject> second = Make("Second");
    vx::Ref<UIC::Button> other = second->AddComponent<UIC::Button>();
    listener->button = other;
    Listen(other, listener);
    ES::ExecuteEvents::Execute(second, vx::New<ES::BaseEventData>(eventSystem), ES::ExecuteEvents::submitHandler());
    EXPECT_EQ(2, listener->calls);
    EXPECT_FALSE(second);
    listener->button = nullptr;
}
}
}
