// Handlers that destroy their own object, destroy or disable the event
// system, or raise, in the middle of a dispatch: the walk goes on safely
// and later frames still work.
#include "Tests/UI/UIEventTestSupport.h"

namespace UIEventTests
{
namespace
{
class UIDispatchSafetyTest : public UIEventTest
{
protected:
    vx::Ref<VE::GameObject> panel, button;
    vx::Ref<Recorder> buttonRecorder;

    vx::Ref<ES::StandaloneInputModule> Scene()
    {
        vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
        panel = Make("Panel");
        panel->AddComponent<Recorder>();
        button = Make("Button", panel);
        buttonRecorder = button->AddComponent<Recorder>();
        Place(button, 10, 10);
        Place(panel, 30, 10);
        return module;
    }
    void Hover()
    {
        for (float x : {9.0f, 9.5f, 10.0f})
        {
            input.mouse = VE::Vector2(x, 10);
            Frame();
        }
    }
    // Nothing logged: no handler or engine step raised on the way.
    std::string Logged() const
    {
        std::string all;
        for (const std::string& line : log.Lines())
            all += line + "\n";
        return all;
    }
    void TearDown() override
    {
        panel = button = nullptr;
        buttonRecorder = nullptr;
        UIEventTest::TearDown();
    }
};
}

TEST_F(UIDispatchSafetyTest, AClickHandlerThatDestroysItsOwnObject)
{
    vx::Ref<ES::StandaloneInputModule> module = Scene();
    buttonRecorder->reactions["click"] = Reaction::DestroyOwnObject;
    Hover();
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("enter Button, enter Panel, down Button, init Button, up Button, click Button", TakeNotes());
    EXPECT_FALSE(button);
    // The destroyed hover counts as nothing: no exits go out for it, and
    // the pointer goes on to the panel.
    input.mouse = VE::Vector2(30, 10);
    Frame();
    EXPECT_EQ("enter Panel", TakeNotes());
    input.mouse = VE::Vector2(50, 50);
    Frame();
    EXPECT_EQ("exit Panel", TakeNotes());
    EXPECT_EQ("", Logged());
}

TEST_F(UIDispatchSafetyTest, AnEnterHandlerThatDestroysItsOwnObjectLetsTheWalkReachTheParent)
{
    Scene();
    buttonRecorder->reactions["enter"] = Reaction::DestroyOwnObject;
    Hover();
    EXPECT_EQ("enter Button, enter Panel", TakeNotes());
    EXPECT_FALSE(button);
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());
    EXPECT_EQ("", Logged());
}

TEST_F(UIDispatchSafetyTest, ADownHandlerThatDisablesTheEventSystem)
{
    Scene();
    buttonRecorder->reactions["down"] = Reaction::DisableEventSystem;
    Hover();
    input.Press(0);
    Frame();
    // Disabling deactivates the module, which lets go of every pointer (the
    // right and middle ones share the left one's hover, so each sends its
    // exits); the press under way completes, and nothing else of the frame
    // runs, so nothing is entered again behind the deactivation.
    EXPECT_EQ("enter Button, enter Panel, down Button, exit Button, exit Panel, exit Button, exit Panel, exit Button, "
              "exit Panel, init Button",
              TakeNotes());
    EXPECT_FALSE(ES::EventSystem::get_current());
    EXPECT_FALSE(eventSystem->get_currentInputModule());
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());

    buttonRecorder->reactions.clear();
    eventSystem->set_enabled(true);
    EXPECT_TRUE(ES::EventSystem::get_current() == eventSystem);
    Hover();  // the module activates again, then makes its pointers anew
    EXPECT_EQ("enter Button, enter Panel", TakeNotes());
    EXPECT_EQ("", Logged());
}

TEST_F(UIDispatchSafetyTest, AClickHandlerThatDestroysTheEventSystemsObject)
{
    Scene();
    buttonRecorder->reactions["click"] = Reaction::DestroyEventSystem;
    Hover();
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("enter Button, enter Panel, down Button, init Button, up Button, click Button, exit Button, exit Panel, "
              "exit Button, exit Panel, exit Button, exit Panel",
              TakeNotes());
    EXPECT_FALSE(systemObject);
    EXPECT_FALSE(ES::EventSystem::get_current());
    input.mouse = VE::Vector2(40, 40);
    Frame();
    EXPECT_EQ("", TakeNotes());
    EXPECT_EQ("", Logged());
}

TEST_F(UIDispatchSafetyTest, AHandlerThatRaisesIsLoggedAndTheNextHandlerStillRuns)
{
    Scene();
    buttonRecorder->reactions["click"] = Reaction::Raise;
    vx::Ref<Recorder> second = button->AddComponent<Recorder>();
    Hover();
    TakeNotes();
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("down Button, down Button, init Button, init Button, up Button, up Button, click Button, click Button",
              TakeNotes());
    EXPECT_EQ(1, log.Count("handler failed"));
}

TEST_F(UIDispatchSafetyTest, AHandlerThatDestroysALaterHandlerOfTheSameObject)
{
    Scene();
    vx::Ref<Recorder> second = button->AddComponent<Recorder>();
    buttonRecorder->onEvent = [](NotingBehaviour& self, const std::string& event) {
        if (event != "click")
            return;
        vx::Ref<vx::List<vx::Ref<Recorder>>> all = vx::New<vx::List<vx::Ref<Recorder>>>();
        self.GetComponents<Recorder>(all);
        VE::Object::DestroyImmediate(vx::Ref<VE::Object>((*all)[1]));
    };
    Hover();
    input.Press(0);
    Frame();
    TakeNotes();
    input.Release(0);
    Frame();
    EXPECT_EQ("up Button, up Button, click Button", TakeNotes());
    EXPECT_FALSE(second);
    EXPECT_EQ("", Logged());
}
}
