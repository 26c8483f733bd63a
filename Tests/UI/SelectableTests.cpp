// Selectable and Button driven by scripted mouse input through the event
// layer: states and their tints, interactability, navigation between
// selectables, clicks and submits, and handlers that destroy the control
// in the middle of an event.
#include <cmath>
#include <cstdio>
#include <string>

#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/SetPropertyUtility.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// Notes every cross-fade as "tint r g b a over d" (channels times 255).
class TintRecorder : public VE::MonoBehaviour, public UIC::ISelectableColorTarget
{
    VX_SCRIPT_CLASS(TintRecorder, VE::MonoBehaviour)

    void CrossFadeColor(VE::Color c, float duration, bool ignoreTimeScale, bool useAlpha) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "tint %g %g %g %g over %g%s", std::round(c.r * 255.0f),
                      std::round(c.g * 255.0f), std::round(c.b * 255.0f), std::round(c.a * 255.0f), duration,
                      ignoreTimeScale && useAlpha ? "" : " (scaled or without alpha)");
        Notes().push_back(text);
    }
};

// Listens to a button's click.
class ClickListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ClickListener, vx::ScriptObject)

    vx::Ref<UIC::Button> button;
    enum class Then
    {
        Nothing,
        DestroyButton,
        MakeNotInteractable,
    } then = Then::Nothing;
    void Clicked()
    {
        Notes().push_back("clicked");
        if (then == Then::DestroyButton)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(button->get_gameObject()));
        else if (then == Then::MakeNotInteractable)
            button->set_interactable(false);
    }
};
}
VX_REGISTER_CLASS(TintRecorder, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(ClickListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Clicked);
}

namespace
{
class UISelectableTest : public UIEventTest
{
protected:
    template <class Control = UIC::Selectable>
    vx::Ref<Control> MakeControl(const char* name, float x, float y)
    {
        vx::Ref<VE::GameObject> go = Make(name);
        go->get_transform()->set_position(VE::Vector3(x, y, 0.0f));
        vx::Ref<TintRecorder> tint = go->AddComponent<TintRecorder>();
        vx::Ref<Control> control = go->AddComponent<Control>();
        control->set_targetGraphic(tint);
        Place(go, x, y);
        Notes().clear();
        return control;
    }
    // The mouse module, active, with the mouse resting at (x, y).
    vx::Ref<ES::StandaloneInputModule> MouseAt(float x, float y)
    {
        vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
        input.mouse = VE::Vector2(x - 1.0f, y);
        Frame();  // the module activates
        input.mouse = VE::Vector2(x - 0.5f, y);
        Frame();  // the pointer is made
        input.mouse = VE::Vector2(x, y);
        Frame();
        return module;
    }
    void MoveMouse(float x, float y)
    {
        input.mouse = VE::Vector2(x, y);
        Frame();
    }
    void Click(int button = 0)
    {
        input.Press(button);
        Frame();
        input.Release(button);
        Frame();
    }
    void Listen(const vx::Ref<UIC::Button>& button, vx::Ref<ClickListener> listener)
    {
        listener->button = button;
        const vx::MethodInfo* clicked = ClickListener::StaticScriptClass().FindMethod("Clicked", 0);
        vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
        onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener), clicked));
    }
    void TearDown() override
    {
        // The scene goes without disabling its components.
        UIC::Selectable::allSelectables().clear();
        UIEventTest::TearDown();
    }
};

TEST_F(UISelectableTest, ANewSelectableShowsItsNormalTintAtOnceAndJoinsTheList)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::Selectable> s;
    vx::Ref<VE::GameObject> go = Make("Plain");
    vx::Ref<TintRecorder> tint = go->AddComponent<TintRecorder>();
    s = go->AddComponent<UIC::Selectable>();
    EXPECT_EQ(UIC::NavigationMode::Automatic, s->get_navigation().m_Mode);
    EXPECT_EQ(UIC::Transition::ColorTint, s->get_transition());
    EXPECT_TRUE(s->get_interactable());
    EXPECT_TRUE(s->get_colors() == UIC::ColorBlock::defaultColorBlock());
    ASSERT_EQ(1u, UIC::Selectable::allSelectables().size());
    EXPECT_EQ(s.Get(), UIC::Selectable::allSelectables()[0].Get());
    s->set_targetGraphic(tint);  // a change: the state is shown again, with a fade
    EXPECT_EQ("tint 255 255 255 255 over 0.1", TakeNotes());
    s->set_targetGraphic(tint);
    s->set_interactable(true);
    EXPECT_EQ("", TakeNotes());
    s->set_enabled(false);
    s->set_enabled(true);
    EXPECT_EQ("tint 255 255 255 255 over 0, tint 255 255 255 255 over 0", TakeNotes());
}

TEST_F(UISelectableTest, PointerStatesUnderTheMouse)
{
    vx::Ref<UIC::Selectable> s = MakeControl("Control", 10, 10);
    MouseAt(50, 50);
    EXPECT_EQ("", TakeNotes());
    MoveMouse(10, 10);
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());  // highlighted
    input.Press(0);
    Frame();
    // Selected (highlighted, still fading) then pressed.
    EXPECT_EQ("tint 245 245 245 255 over 0.1, tint 200 200 200 255 over 0.1", TakeNotes());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == s->get_gameObject());
    MoveMouse(50, 50);  // dragged off while held
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());
    input.Release(0);
    Frame();
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());  // still the selection
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_EQ("tint 255 255 255 255 over 0.1", TakeNotes());
    Click(1);  // the right button changes nothing
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UISelectableTest, InteractabilityAndTheMultiplier)
{
    vx::Ref<UIC::Selectable> s = MakeControl("Control", 10, 10);
    MouseAt(10, 10);
    TakeNotes();
    UIC::ColorBlock colors = s->get_colors();
    colors.m_ColorMultiplier = 2.0f;
    s->set_colors(colors);
    EXPECT_EQ("tint 490 490 490 510 over 0.1", TakeNotes());  // no clamping
    s->set_colors(colors);
    EXPECT_EQ("", TakeNotes());
    s->set_interactable(false);
    EXPECT_EQ("tint 400 400 400 256 over 0.1", TakeNotes());
    EXPECT_FALSE(s->IsInteractable());
    // A press on a disabled control is noted but shows Disabled, and does
    // not select it.
    input.Press(0);
    Frame();
    EXPECT_EQ("tint 400 400 400 256 over 0.1", TakeNotes());
    EXPECT_FALSE(eventSystem->get_currentSelectedGameObject());
    input.Release(0);
    Frame();
    TakeNotes();
    s->set_interactable(true);
    EXPECT_EQ("tint 490 490 490 510 over 0.1", TakeNotes());
}

TEST_F(UISelectableTest, APressWithoutNavigationPressesButDoesNotSelect)
{
    vx::Ref<UIC::Selectable> s = MakeControl("Control", 10, 10);
    UIC::Navigation none;
    s->set_navigation(none);
    MouseAt(10, 10);
    TakeNotes();
    input.Press(0);
    Frame();
    EXPECT_EQ("tint 200 200 200 255 over 0.1", TakeNotes());
    EXPECT_FALSE(eventSystem->get_currentSelectedGameObject());
    // Disabling the pressed control resets its tint to white at once.
    s->set_enabled(false);
    EXPECT_EQ("tint 255 255 255 255 over 0", TakeNotes());
    s->set_enabled(true);
    EXPECT_EQ("tint 255 255 255 255 over 0", TakeNotes());
}

TEST_F(UISelectableTest, NavigationPicksTheNearestStraightAhead)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::Selectable> centre = MakeControl("Centre", 0, 0);
    vx::Ref<UIC::Selectable> right = MakeControl("Right", 10, 1);
    vx::Ref<UIC::Selectable> farRight = MakeControl("FarRight", 30, 0);
    vx::Ref<UIC::Selectable> up = MakeControl("Up", 0, 10);
    vx::Ref<UIC::Selectable> level = MakeControl("Level", -0.0f, -0.0f);  // at the centre: dot 0
    EXPECT_EQ(right.Get(), centre->FindSelectableOnRight().Get());
    EXPECT_EQ(up.Get(), centre->FindSelectableOnUp().Get());
    EXPECT_TRUE(centre->FindSelectableOnLeft().IsNull());
    EXPECT_TRUE(centre->FindSelectableOnDown().IsNull());
    // Not interactable, or without navigation: never a candidate.
    right->set_interactable(false);
    EXPECT_EQ(farRight.Get(), centre->FindSelectableOnRight().Get());
    right->set_interactable(true);

    UIC::Navigation vertical = UIC::Navigation::defaultNavigation();
    vertical.m_Mode = UIC::NavigationMode::Vertical;
    centre->set_navigation(vertical);
    EXPECT_TRUE(centre->FindSelectableOnRight().IsNull());
    EXPECT_EQ(up.Get(), centre->FindSelectableOnUp().Get());
    UIC::Navigation explicitNav;
    explicitNav.m_Mode = UIC::NavigationMode::Explicit;
    explicitNav.m_SelectOnRight = up;
    centre->set_navigation(explicitNav);
    up->set_interactable(false);
    EXPECT_EQ(up.Get(), centre->FindSelectableOnRight().Get());
    EXPECT_TRUE(centre->FindSelectableOnLeft().IsNull());
    level->set_enabled(false);
}

TEST_F(UISelectableTest, EqualScoresGoToTheEarlierEnabledAndMovesSelect)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::Selectable> centre = MakeControl("Centre", 0, 0);
    vx::Ref<UIC::Selectable> upper = MakeControl("Upper", 10, 2);
    vx::Ref<UIC::Selectable> lower = MakeControl("Lower", 10, -2);
    EXPECT_EQ(upper.Get(), centre->FindSelectableOnRight().Get());
    upper->set_enabled(false);
    upper->set_enabled(true);  // now later in the list
    EXPECT_EQ(lower.Get(), centre->FindSelectableOnRight().Get());

    eventSystem->SetSelectedGameObject(centre->get_gameObject());
    vx::Ref<ES::AxisEventData> move = vx::New<ES::AxisEventData>(eventSystem);
    move->moveDir = ES::MoveDirection::Right;
    ES::ExecuteEvents::Execute(centre->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == lower->get_gameObject());
    // No neighbour to the right of the rightmost: the selection stays.
    ES::ExecuteEvents::Execute(lower->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == lower->get_gameObject());
    // A destroyed neighbour is gone from the list.
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(upper->get_gameObject()));
    move->moveDir = ES::MoveDirection::Left;
    ES::ExecuteEvents::Execute(lower->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == centre->get_gameObject());
}

TEST(UISetPropertyUtilityTest, StoresOnlyRealChanges)
{
    VE::Color c(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(UIC::SetPropertyUtility::SetColor(c, VE::Color(0.5f, 0.5f, 0.5f, 1.0f)));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, VE::Color(std::nextafter(0.5f, 1.0f), 0.5f, 0.5f, 1.0f)));
    const VE::Color withNaN(NAN, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, withNaN));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, withNaN));
    float f = NAN;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetStruct(f, NAN));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetStruct(f, 1.0f));
    UIC::ColorBlock block = UIC::ColorBlock::defaultColorBlock();
    UIC::ColorBlock copy = block;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetStruct(block, copy));
    copy.m_FadeDuration = 0.2f;
    EXPECT_TRUE(UIC::SetPropertyUtility::SetStruct(block, copy));
    EXPECT_EQ(0.2f, block.m_FadeDuration);
    vx::Ref<vx::ScriptObject> ref;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetClass(ref, vx::Ref<vx::ScriptObject>()));
    vx::Ref<vx::ScriptObject> thing = vx::New<ClickListener>();
    EXPECT_TRUE(UIC::SetPropertyUtility::SetClass(ref, thing));
    EXPECT_FALSE(UIC::SetPropertyUtility::SetClass(ref, thing));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetClass(ref, vx::Ref<vx::ScriptObject>()));
}

class UIButtonTest : public UISelectableTest
{
};

TEST_F(UIButtonTest, ALeftClickRaisesTheEventOnceAndOtherButtonsNothing)
{
    vx::Ref<UIC::Button> button = MakeControl<UIC::Button>("Button", 10, 10);
    Listen(button, vx::New<ClickListener>());
    MouseAt(10, 10);
    Click();
    EXPECT_NE(std::string::npos, TakeNotes().find("clicked"));
    Click(1);
    EXPECT_EQ(std::string::npos, TakeNotes().find("clicked"));
    button->set_interactable(false);
    Click();
    EXPECT_EQ(std::string::npos, TakeNotes().find("clicked"));
}

TEST_F(UIButtonTest, SubmitShowsPressedUnlessAListenerDisabledTheButton)
{
    vx::Ref<UIC::Button> button = MakeControl<UIC::Button>("Button", 10, 10);
    vx::Ref<ClickListener> listener = vx::New<ClickListener>();
    Listen(button, listener);
    MakeEventSystem<ES::StandaloneInputModule>();
    UIC::ColorBlock colors = button->get_colors();
    colors.m_FadeDuration = 0.0f;  // the flash ends within the submit
    button->set_colors(colors);
    TakeNotes();
    vx::Ref<ES::BaseEventData> data = vx::New<ES::BaseEventData>(eventSystem);
    ES::ExecuteEvents::Execute(button->get_gameObject(), data, ES::ExecuteEvents::submitHandler());
    EXPECT_EQ("clicked, tint 200 200 200 255 over 0, tint 255 255 255 255 over 0", TakeNotes());
    listener->then = ClickListener::Then::MakeNotInteractable;
    ES::ExecuteEvents::Execute(button->get_gameObject(), data, ES::ExecuteEvents::submitHandler());
    EXPECT_EQ("clicked, tint 200 200 200 128 over 0", TakeNotes());
}
}
}
