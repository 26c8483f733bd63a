// Selectable and Button driven by scripted mouse input through the event
// layer: states and their tints, interactability, navigation between
// selectables, clicks and submits, and handlers that destroy the control
// in the middle of an event.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "Tests/UI/RectTransformTestSupport.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/Controls/Toggle.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// Notes every cross-fade as "tint r g b a over d" (channels times 255).
class TintRecorder : public VE::MonoBehaviour, public UIC::ICrossFadeTarget
{
    VX_SCRIPT_CLASS(TintRecorder, VE::MonoBehaviour)

    void CrossFadeColor(VE::Color c, float duration, bool ignoreTimeScale, bool useAlpha) override
    {
        // The suffix is left out when both flags are true, so a test that compares with the plain
        // text also checks that the fade ignored the time scale and used alpha.
        char text[96];
        std::snprintf(text, sizeof text, "tint %g %g %g %g over %g%s", std::round(c.r * 255.0f),
                      std::round(c.g * 255.0f), std::round(c.b * 255.0f), std::round(c.a * 255.0f), duration,
                      ignoreTimeScale && useAlpha ? "" : " (scaled or without alpha)");
        Notes().push_back(text);
    }
    // Unlike the colour notes, this one starts with the object's name: the toggle tests have
    // several check marks writing to the same notes and need to tell them apart.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "alpha %g over %g%s", alpha, duration, ignoreTimeScale ? "" : " (scaled)");
        Notes().push_back(std::string(get_gameObject()->get_name().ToUTF8()) + " " + text);
    }
};

// Listens to a button's click.
class ClickListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ClickListener, vx::ScriptObject)

    vx::Ref<UIC::Button> button;
    // What the listener does to its button after it has noted the click. Tests set it between
    // events to change the control from inside its own callback.
    enum class Then
    {
        Nothing,
        DestroyButton,
        MakeNotInteractable,
    } then = Then::Nothing;
    // The note is pushed before the button is touched, so the click stands in the notes ahead of
    // any tint that the action causes.
    void Clicked()
    {
        Notes().push_back("clicked");
        if (then == Then::DestroyButton)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(button->get_gameObject()));
        else if (then == Then::MakeNotInteractable)
            button->set_interactable(false);
    }
};

// Listens to a toggle's changes; may disable or destroy things on the way.
class ToggleListener : public vx::ScriptObject
{
    // Both actions run once. Changed empties the field before it acts, and a test has to set it
    // again for a second round.
    VX_SCRIPT_CLASS(ToggleListener, vx::ScriptObject)

    std::string name;
    vx::Ref<VE::Behaviour> disableOnChange;
    vx::Ref<VE::GameObject> destroyOnChange;
    void Changed(bool value)
    {
        Notes().push_back(name + (value ? " on" : " off"));
        // The exchange clears the field before the call, so a change that comes back into this
        // listener while the behaviour is being disabled finds nothing left to do.
        if (disableOnChange)
            std::exchange(disableOnChange, nullptr)->set_enabled(false);
        if (destroyOnChange)
            VE::Object::DestroyImmediate(vx::Ref<VE::Object>(std::exchange(destroyOnChange, nullptr)));
    }
};
}
// MakeToggle finds this method through the string "Changed" and an argument count of 1; the
// method, this entry and that string have to be renamed together.
VX_REGISTER_CLASS(ToggleListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Changed);
}
VX_REGISTER_CLASS(TintRecorder, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(ClickListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_FIELD(button);
    VX_METHOD(Clicked);
}

namespace
{
// Base of the button, toggle, slider and scrollbar fixtures. Controls report through recorders and
// listeners into the shared notes, which a test reads with TakeNotes; the helpers below leave the
// notes empty or say nothing about them, so a test drops leftovers before the step it wants to
// check.
class UISelectableTest : public UIRectTransformTest
{
protected:
    // Builds a control of the given type at (x, y) that tints a recorder. Giving it the target
    // graphic is a change and causes a tint of its own, so the notes are cleared last and the
    // caller starts from an empty record.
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
        // Three frames with three different positions bring the pointer in: for x = 10 the mouse
        // stands at 9, then 9.5, then 10. If a control lies there its highlight tint is already in
        // the notes on return, which is why many callers take the notes right after.
        vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
        input.mouse = VE::Vector2(x - 1.0f, y);
        Frame();  // the module activates
        input.mouse = VE::Vector2(x - 0.5f, y);
        Frame();  // the pointer is made
        input.mouse = VE::Vector2(x, y);
        Frame();
        return module;
    }
    // One move is one frame, so each call gives the module a single step to handle and the notes
    // that follow belong to that step.
    void MoveMouse(float x, float y)
    {
        input.mouse = VE::Vector2(x, y);
        Frame();
    }
    // Press and release fall in separate frames, so the module sees a held button in between.
    // Button 0 is the left one, 1 the right.
    void Click(int button = 0)
    {
        input.Press(button);
        Frame();
        input.Release(button);
        Frame();
    }
    // The listener gets the button as well, since Clicked may have to destroy it or make it not
    // interactable. The delegate is built from the registered method "Clicked" with no arguments,
    // the same two facts the registration has to match.
    void Listen(const vx::Ref<UIC::Button>& button, vx::Ref<ClickListener> listener)
    {
        listener->button = button;
        const vx::MethodInfo* clicked = ClickListener::StaticScriptClass().FindMethod("Clicked", 0);
        vx::Ref<UIC::ButtonClickedEvent> onClick = button->get_onClick();
        onClick->AddCall(onClick->GetDelegate(vx::Ref<vx::ScriptObject>(listener), clicked));
    }
    // The list of selectables is static and outlives a test. An entry left in it would break the
    // check for exactly one entry in the first test and turn up as a navigation candidate in later
    // ones.
    void TearDown() override
    {
        // The scene goes without disabling its components.
        UIC::Selectable::allSelectables().clear();
        UIRectTransformTest::TearDown();
    }
};

// Built by hand instead of with MakeControl, because that helper clears the tint which the first
// assignment of the graphic causes, and this test wants to see it.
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
    // An assertion that ends the test, since the next line reads element 0 and must not do so on
    // an empty list.
    ASSERT_EQ(1u, UIC::Selectable::allSelectables().size());
    EXPECT_EQ(s.Get(), UIC::Selectable::allSelectables()[0].Get());
    s->set_targetGraphic(tint);  // a change: the state is shown again, with a fade
    EXPECT_EQ("tint 255 255 255 255 over 0.1", TakeNotes());
    // Both setters get the value already held. That is no change, so the state is not shown again
    // and no tint is noted.
    s->set_targetGraphic(tint);
    s->set_interactable(true);
    EXPECT_EQ("", TakeNotes());
    // Two tints without a fade: one resets the graphic as the control is disabled, the other shows
    // the normal state as it is enabled. Both are white here, so the count of two is what tells
    // them apart from a single tint.
    s->set_enabled(false);
    s->set_enabled(true);
    EXPECT_EQ("tint 255 255 255 255 over 0, tint 255 255 255 255 over 0", TakeNotes());
}

TEST_F(UISelectableTest, PointerStatesUnderTheMouse)
{
    // The default colours tell the states apart by their channels: 255 is normal, 245 highlighted,
    // 200 pressed. State changes fade over 0.1.
    vx::Ref<UIC::Selectable> s = MakeControl("Control", 10, 10);
    // The mouse starts off the control, so that entering it is a step of its own with its own
    // tint.
    MouseAt(50, 50);
    EXPECT_EQ("", TakeNotes());
    MoveMouse(10, 10);
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());  // highlighted
    input.Press(0);
    Frame();
    // Selected (highlighted, still fading) then pressed.
    EXPECT_EQ("tint 245 245 245 255 over 0.1, tint 200 200 200 255 over 0.1", TakeNotes());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == s->get_gameObject());
    // Off the control the pressed colour goes, but the press has made the control the selection,
    // so it falls back to 245 and not to 255.
    MoveMouse(50, 50);  // dragged off while held
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());
    input.Release(0);
    Frame();
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());  // still the selection
    // The pointer is still at (50, 50), so with the selection gone nothing highlights the control
    // any more and the normal colour returns.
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
    // The block is changed in a local and handed back whole. The first call differs in the
    // multiplier and tints again; the second carries equal values and does nothing.
    UIC::ColorBlock colors = s->get_colors();
    colors.m_ColorMultiplier = 2.0f;
    s->set_colors(colors);
    // The pointer rests on the control, so the highlighted colour is the one multiplied: 245 * 2 =
    // 490, and alpha 255 * 2 = 510.
    EXPECT_EQ("tint 490 490 490 510 over 0.1", TakeNotes());  // no clamping
    s->set_colors(colors);
    EXPECT_EQ("", TakeNotes());
    // The disabled colour is 200 with alpha 128; the multiplier of 2 makes it 400 and 256.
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
    // Drops whatever the release noted, so that the next check sees the tint of the interactable
    // change alone.
    TakeNotes();
    // The pointer has not left, so the control comes back highlighted (490) and not normal, which
    // would be 510.
    s->set_interactable(true);
    EXPECT_EQ("tint 490 490 490 510 over 0.1", TakeNotes());
}

TEST_F(UISelectableTest, APressWithoutNavigationPressesButDoesNotSelect)
{
    vx::Ref<UIC::Selectable> s = MakeControl("Control", 10, 10);
    // A default-constructed Navigation serves as the one without navigation. A new selectable
    // holds Automatic instead, so it has to be set here.
    UIC::Navigation none;
    s->set_navigation(none);
    MouseAt(10, 10);
    TakeNotes();
    input.Press(0);
    Frame();
    // One tint, where the same press in PointerStatesUnderTheMouse gives two: there is no
    // selection, so the highlight that comes with being selected is missing.
    EXPECT_EQ("tint 200 200 200 255 over 0.1", TakeNotes());
    EXPECT_FALSE(eventSystem->get_currentSelectedGameObject());
    // Disabling the pressed control resets its tint to white at once.
    s->set_enabled(false);
    EXPECT_EQ("tint 255 255 255 255 over 0", TakeNotes());
    // The button is still held and the mouse still over the control, yet it comes back white and
    // not pressed (200): disabling has dropped the pointer state.
    s->set_enabled(true);
    EXPECT_EQ("tint 255 255 255 255 over 0", TakeNotes());
}

TEST_F(UISelectableTest, NavigationPicksTheNearestStraightAhead)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::Selectable> centre = MakeControl("Centre", 0, 0);
    // Right lies slightly off the line at (10, 1), FarRight exactly on it at (30, 0). Being three
    // times nearer outweighs the small angle.
    vx::Ref<UIC::Selectable> right = MakeControl("Right", 10, 1);
    vx::Ref<UIC::Selectable> farRight = MakeControl("FarRight", 30, 0);
    vx::Ref<UIC::Selectable> up = MakeControl("Up", 0, 10);
    vx::Ref<UIC::Selectable> level = MakeControl("Level", -0.0f, -0.0f);  // at the centre: dot 0
    EXPECT_EQ(right.Get(), centre->FindSelectableOnRight().Get());
    EXPECT_EQ(up.Get(), centre->FindSelectableOnUp().Get());
    // Nothing lies to the left or below except Level, which shares the centre's position. A
    // candidate in no direction at all must not be taken, and none is better than a wrong
    // neighbour.
    EXPECT_TRUE(centre->FindSelectableOnLeft().IsNull());
    EXPECT_TRUE(centre->FindSelectableOnDown().IsNull());
    // Not interactable, or without navigation: never a candidate.
    right->set_interactable(false);
    // With Right out of the running the search goes on to the next candidate instead of giving up.
    EXPECT_EQ(farRight.Get(), centre->FindSelectableOnRight().Get());
    right->set_interactable(true);

    UIC::Navigation vertical = UIC::Navigation::defaultNavigation();
    // The mode limits the axes before any candidate is looked at: Right is interactable again and
    // still is not found, while the search upwards works as before.
    vertical.m_Mode = UIC::NavigationMode::Vertical;
    centre->set_navigation(vertical);
    EXPECT_TRUE(centre->FindSelectableOnRight().IsNull());
    EXPECT_EQ(up.Get(), centre->FindSelectableOnUp().Get());
    UIC::Navigation explicitNav;
    explicitNav.m_Mode = UIC::NavigationMode::Explicit;
    // In explicit mode the reference is handed back as it stands. Up lies above, not to the right,
    // and is made not interactable below, and it is returned all the same; a side without a
    // reference gives null.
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
    // Upper and Lower mirror each other about the line to the right, at the same distance and
    // angle, so the score cannot separate them and the order of the list decides.
    vx::Ref<UIC::Selectable> upper = MakeControl("Upper", 10, 2);
    vx::Ref<UIC::Selectable> lower = MakeControl("Lower", 10, -2);
    EXPECT_EQ(upper.Get(), centre->FindSelectableOnRight().Get());
    // Disabling takes the control off the list and enabling puts it at the end, behind Lower, so
    // the tie now goes the other way.
    upper->set_enabled(false);
    upper->set_enabled(true);  // now later in the list
    EXPECT_EQ(lower.Get(), centre->FindSelectableOnRight().Get());

    eventSystem->SetSelectedGameObject(centre->get_gameObject());
    // One event object serves all the moves below; only its direction is changed. It goes straight
    // to the handler, so the result does not depend on the input module or on the mouse.
    vx::Ref<ES::AxisEventData> move = vx::New<ES::AxisEventData>(eventSystem);
    move->moveDir = ES::MoveDirection::Right;
    ES::ExecuteEvents::Execute(centre->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == lower->get_gameObject());
    // No neighbour to the right of the rightmost: the selection stays.
    ES::ExecuteEvents::Execute(lower->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    // Upper has the same x as Lower and so is not ahead of it; with no one found the move leaves
    // the selection alone.
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == lower->get_gameObject());
    // A destroyed neighbour is gone from the list.
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(upper->get_gameObject()));
    move->moveDir = ES::MoveDirection::Left;
    ES::ExecuteEvents::Execute(lower->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    // From (10, -2) leftwards the centre is found, and the search passes over the destroyed
    // control without touching it.
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == centre->get_gameObject());
}

TEST(UISetPropertyUtilityTest, StoresOnlyRealChanges)
{
    // The return value tells the caller whether something was stored, and so whether the control
    // has to be shown again.
    VE::Color c(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FALSE(UIC::SetPropertyUtility::SetColor(c, VE::Color(0.5f, 0.5f, 0.5f, 1.0f)));
    // The comparison is exact, with no tolerance: the next float above 0.5 already counts as a
    // change.
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, VE::Color(std::nextafter(0.5f, 1.0f), 0.5f, 0.5f, 1.0f)));
    // NaN differs from itself in SetColor, so setting the same colour twice is reported as a
    // change both times. SetStruct on a float, below, takes NaN as equal to NaN and reports none.
    const VE::Color withNaN(NAN, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, withNaN));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetColor(c, withNaN));
    float f = NAN;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetStruct(f, NAN));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetStruct(f, 1.0f));
    UIC::ColorBlock block = UIC::ColorBlock::defaultColorBlock();
    // A struct is compared by its contents, so a copy is no change until one field differs; then
    // the whole block is stored.
    UIC::ColorBlock copy = block;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetStruct(block, copy));
    copy.m_FadeDuration = 0.2f;
    EXPECT_TRUE(UIC::SetPropertyUtility::SetStruct(block, copy));
    EXPECT_EQ(0.2f, block.m_FadeDuration);
    // References are compared by the object they name: null over null and the same object again
    // are no change, while going from null to an object or back to null is one.
    vx::Ref<vx::ScriptObject> ref;
    EXPECT_FALSE(UIC::SetPropertyUtility::SetClass(ref, vx::Ref<vx::ScriptObject>()));
    vx::Ref<vx::ScriptObject> thing = vx::New<ClickListener>();
    EXPECT_TRUE(UIC::SetPropertyUtility::SetClass(ref, thing));
    EXPECT_FALSE(UIC::SetPropertyUtility::SetClass(ref, thing));
    EXPECT_TRUE(UIC::SetPropertyUtility::SetClass(ref, vx::Ref<vx::ScriptObject>()));
}

// Adds nothing of its own; the derived class gives the button tests a suite name of their own.
class UIButtonTest : public UISelectableTest
{
};

TEST_F(UIButtonTest, ALeftClickRaisesTheEventOnceAndOtherButtonsNothing)
{
    vx::Ref<UIC::Button> button = MakeControl<UIC::Button>("Button", 10, 10);
    // The listener keeps its default and does nothing beyond noting the click.
    Listen(button, vx::New<ClickListener>());
    MouseAt(10, 10);
    Click();
    // Searches for the word instead of comparing the whole text, because the tints of hovering,
    // pressing and selecting stand in the same notes.
    EXPECT_NE(std::string::npos, TakeNotes().find("clicked"));
    Click(1);
    EXPECT_EQ(std::string::npos, TakeNotes().find("clicked"));
    // The mouse has not moved, so the click still lands on the button and is refused because of
    // its state, not its place.
    button->set_interactable(false);
    Click();
    EXPECT_EQ(std::string::npos, TakeNotes().find("clicked"));
}

TEST_F(UIButtonTest, SubmitShowsPressedUnlessAListenerDisabledTheButton)
{
    // No mouse takes part: the event system is there to build the event data, and the submit goes
    // to the handler directly.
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
    // The click event comes first, then the pressed tint, then the return to normal. With a fade
    // of 0 both tints fall within the one call and no frame has to pass.
    EXPECT_EQ("clicked, tint 200 200 200 255 over 0, tint 255 255 255 255 over 0", TakeNotes());
    listener->then = ClickListener::Then::MakeNotInteractable;
    ES::ExecuteEvents::Execute(button->get_gameObject(), data, ES::ExecuteEvents::submitHandler());
    // The listener made the button not interactable during the click, so the disabled tint follows
    // the note at once. The flash is skipped: no pressed tint with alpha 255 comes after it.
    EXPECT_EQ("clicked, tint 200 200 200 128 over 0", TakeNotes());
}
}

class UIToggleTest : public UISelectableTest
{
protected:
    // A toggle named name with its check mark (the tint recorder) and a
    // listener; placed at (x, 10).
    vx::Ref<UIC::Toggle> MakeToggle(const char* name, float x, const vx::Ref<UIC::ToggleGroup>& group = nullptr)
    {
        // The target graphic made by MakeControl doubles as the check mark. With the transition
        // set to None it gets no state tints, so the notes hold just its alpha fades and the
        // listener's lines.
        vx::Ref<UIC::Toggle> toggle = MakeControl<UIC::Toggle>(name, x, 10);
        toggle->set_transition(UIC::Transition::None);
        toggle->graphic = toggle->get_targetGraphic();
        vx::Ref<ToggleListener> listener = vx::New<ToggleListener>();
        listener->name = name;
        // Kept in the order of creation, so a test with toggles A, B and C reaches C's listener as
        // listeners[2].
        listeners.push_back(listener);
        toggle->onValueChanged->AddListener(vx::New<VE::Events::VexelAction<bool>>(
            vx::Ref<vx::ScriptObject>(listener), ToggleListener::StaticScriptClass().FindMethod("Changed", 1)));
        // The group comes after the listener, and the notes are cleared after both, so joining a
        // group leaves no trace in the record a test starts from.
        if (group)
            toggle->set_group(group);
        Notes().clear();
        return toggle;
    }
    // Every group's object is named "Group"; the exception text checked further below contains
    // that name.
    vx::Ref<UIC::ToggleGroup> MakeGroup(bool allowSwitchOff = false)
    {
        vx::Ref<UIC::ToggleGroup> group = Make("Group")->AddComponent<UIC::ToggleGroup>();
        group->set_allowSwitchOff(allowSwitchOff);
        return group;
    }
    // Lists the group's toggles in the group's own order, "+" for on and "-" for off, as in "A+ B-
    // C-". A toggle that joins or is enabled later stands at the end, so the text checks order as
    // well as state.
    std::string Members(const vx::Ref<UIC::ToggleGroup>& group)
    {
        std::string members;
        for (const vx::Ref<UIC::Toggle>& t : group->Toggles())
            members += (members.empty() ? "" : " ") + t->get_gameObject()->get_name().ToUTF8() + (t->get_isOn() ? "+" : "-");
        return members;
    }
    // The listeners can hold references to components and objects of the scene, so they are let go
    // before the base class takes the scene down.
    void TearDown() override
    {
        listeners.clear();
        UISelectableTest::TearDown();
    }
    std::vector<vx::Ref<ToggleListener>> listeners;
};

TEST_F(UIToggleTest, ClicksFlipTheValueAndTheCheckMark)
{
    vx::Ref<UIC::Toggle> toggle = MakeToggle("T", 10);
    MouseAt(10, 10);
    TakeNotes();
    Click();
    // The check mark starts its fade before the listener is told. The default transition fades
    // over 0.1; None, set below, gives a duration of 0.
    EXPECT_EQ("T alpha 1 over 0.1, T on", TakeNotes());
    toggle->toggleTransition = UIC::ToggleTransition::None;
    Click();
    EXPECT_EQ("T alpha 0 over 0, T off", TakeNotes());
    // Neither this nor the right click adds a note, so one check after both covers the two cases.
    toggle->set_isOn(false);  // its value already: nothing
    Click(1);
    EXPECT_EQ("", TakeNotes());
    toggle->set_interactable(false);
    Click();
    EXPECT_EQ("", TakeNotes());
    EXPECT_FALSE(toggle->get_isOn());
}

TEST_F(UIToggleTest, AGroupKeepsOneOnUnlessItAllowsSwitchingOff)
{
    vx::Ref<UIC::ToggleGroup> group = MakeGroup();
    vx::Ref<UIC::Toggle> a = MakeToggle("A", 10, group);
    vx::Ref<UIC::Toggle> b = MakeToggle("B", 20, group);
    vx::Ref<UIC::Toggle> c = MakeToggle("C", 30, group);
    // Without fades the durations are 0, which keeps the expected texts about order and value.
    a->toggleTransition = b->toggleTransition = c->toggleTransition = UIC::ToggleTransition::None;
    a->set_isOn(true);
    EXPECT_EQ("A alpha 1 over 0, A on", TakeNotes());
    EXPECT_EQ("A+ B- C-", Members(group));
    b->set_isOn(true);
    // The toggle that was on goes off completely, check mark and listener, before the new one
    // reports. A listener of B can therefore count on A being off.
    EXPECT_EQ("A alpha 0 over 0, A off, B alpha 1 over 0, B on", TakeNotes());
    // Clicking the only one on leaves it on, and says so.
    MouseAt(20, 10);
    TakeNotes();
    Click();
    // The click tries to switch B off; the group puts it back on, and both the check mark and the
    // listener are told although the value ends where it began.
    EXPECT_EQ("B alpha 1 over 0, B on", TakeNotes());
    EXPECT_EQ("A- B+ C-", Members(group));
    group->set_allowSwitchOff(true);
    Click();
    EXPECT_EQ("B alpha 0 over 0, B off", TakeNotes());
    c->set_isOn(true);
    // Switching everything off works even though the group asks for one to stay on, and the flag
    // reads false afterwards, as it was set.
    group->set_allowSwitchOff(false);
    group->SetAllTogglesOff();
    EXPECT_EQ("A- B- C-", Members(group));
    EXPECT_FALSE(group->get_allowSwitchOff());
    EXPECT_FALSE(group->AnyTogglesOn());
    // Disabling leaves the list, keeping the group for the next enable.
    c->set_isOn(true);
    // C is the toggle that is on, so once it leaves the list no active toggle remains. It keeps
    // its value and its group, and enabling it again brings it back as "C+".
    c->set_enabled(false);
    EXPECT_EQ("A- B-", Members(group));
    EXPECT_TRUE(group->ActiveToggles().empty());
    EXPECT_TRUE(c->get_group() == group);
    c->set_enabled(true);
    EXPECT_EQ("A- B- C+", Members(group));
}

TEST_F(UIToggleTest, TheActiveTogglesAreReadWhenWalkedNotWhenAskedFor)
{
    vx::Ref<UIC::ToggleGroup> group = MakeGroup(true);
    vx::Ref<UIC::Toggle> a = MakeToggle("A", 10, group);
    vx::Ref<UIC::Toggle> b = MakeToggle("B", 20, group);
    vx::Ref<UIC::Toggle> c = MakeToggle("C", 30, group);
    // Takes the sequence as a generic argument and walks it afresh on every call, so calling it
    // again with the same object shows what the group holds at that moment.
    const auto names = [](const auto& sequence) {
        std::string text;
        for (const vx::Ref<UIC::Toggle>& t : sequence)
            text += t->get_gameObject()->get_name().ToUTF8();
        return text;
    };
    // Asked for while every toggle is off.
    const auto active = group->ActiveToggles();
    EXPECT_TRUE(active.empty());
    // The sequence was fetched before this change. Finding B in it shows that it reads the group
    // while being walked and holds no copy.
    b->set_isOn(true);
    EXPECT_EQ("B", names(active));
    // Disabled, a toggle that is on has left the list the walk reads.
    b->set_enabled(false);
    EXPECT_EQ("", names(active));
    b->set_enabled(true);
    EXPECT_EQ("B", names(active));
    // Another toggle on turns B off: the same sequence follows.
    c->set_isOn(true);
    // The group allows none to be on, yet still lets no two be on together: C replaces B, and the
    // old sequence names C alone.
    EXPECT_EQ("C", names(active));
    EXPECT_FALSE(a->get_isOn());
}

TEST_F(UIToggleTest, MovingAToggleThatIsOnTurnsTheNewGroupsOthersOff)
{
    vx::Ref<UIC::ToggleGroup> first = MakeGroup();
    vx::Ref<UIC::ToggleGroup> second = MakeGroup();
    vx::Ref<UIC::Toggle> a = MakeToggle("A", 10, first);
    vx::Ref<UIC::Toggle> b = MakeToggle("B", 20, second);
    // Each toggle is the one that is on in its own group, so the move brings two together in the
    // second group and one has to give way.
    a->set_isOn(true);
    b->set_isOn(true);
    TakeNotes();
    a->set_group(second);
    EXPECT_EQ("", Members(first));
    EXPECT_EQ("B- A+", Members(second));
    // B goes off the usual way, with its fade and its listener. A's value has not changed, so its
    // listener stays silent; its check mark is just shown again, at once.
    EXPECT_EQ("B alpha 0 over 0.1, B off, A alpha 1 over 0", TakeNotes());
    // A toggle the group does not list cannot be the one that is on.
    vx::Ref<UIC::Toggle> stranger = MakeToggle("S", 30);
    // Raised runs the call and gives the exception back as text. S was made without a group, so
    // the second group does not know it and refuses the notification.
    EXPECT_EQ("System.ArgumentException: Toggle S (VexelEngine.UI.Toggle) is not part of ToggleGroup Group "
              "(VexelEngine.UI.ToggleGroup)",
              BehaviourApiTest::Raised([&] { second->NotifyToggleOn(stranger); }));
}

TEST_F(UIToggleTest, ListenersThatDisableOrDestroyMembersMidChange)
{
    vx::Ref<UIC::ToggleGroup> group = MakeGroup();
    vx::Ref<UIC::Toggle> a = MakeToggle("A", 10, group);
    vx::Ref<UIC::Toggle> b = MakeToggle("B", 20, group);
    vx::Ref<UIC::Toggle> c = MakeToggle("C", 30, group);
    a->set_isOn(true);
    c->set_isOn(true);  // A goes off
    TakeNotes();
    // A's listener (A is off already) and C's: turning B on turns C off,
    // whose listener disables A and destroys the group's object.
    listeners[2]->disableOnChange = a;
    // The group's object goes away while the group is still switching its members off for B. The
    // call under way has to finish without relying on the group or on its list staying as they
    // were.
    listeners[2]->destroyOnChange = group->get_gameObject();
    b->set_isOn(true);
    // B completes its own change after the destruction: check mark and listener both come through.
    // A makes no note, since it was off already and its tints are turned off.
    EXPECT_EQ("C alpha 0 over 0.1, C off, B alpha 1 over 0.1, B on", TakeNotes());
    // The reference still names the object but tests false once the object has been destroyed.
    EXPECT_FALSE(group);
    EXPECT_FALSE(a->get_enabled());
    // The group is gone: the toggles act alone now.
    c->set_isOn(true);
    // With a living group C would have switched B off; now both stay on.
    EXPECT_TRUE(b->get_isOn());
    EXPECT_EQ("C alpha 1 over 0.1, C on", TakeNotes());
}
}

#include "UI/Controls/Slider.h"

namespace UIEventTests
{
namespace
{
class SliderListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SliderListener, vx::ScriptObject)
    void Changed(float value)
    {
        // %g prints six significant digits, which hides float rounding: a value close to 0.21 is
        // noted as "value 0.21" and can be compared as text.
        char text[32];
        std::snprintf(text, sizeof text, "value %g", value);
        Notes().push_back(text);
    }
};
}
VX_REGISTER_CLASS(SliderListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Changed);
}

namespace
{
class UISliderTest : public UISelectableTest
{
protected:
    void SetUp() override
    {
        UISelectableTest::SetUp();
        // Binds the managed method to its native implementation. The string is the key, with
        // class, method and argument types, and has to match the managed declaration exactly or
        // the call is not found.
        mono_add_internal_call(
            "VexelEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
            "VexelEngine.RectTransform,VexelEngine.Vector2&,VexelEngine.Camera)",
            reinterpret_cast<const void*>(&RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint));
    }
    // The references to the rectangles are dropped before the base class takes the scene down.
    void TearDown() override
    {
        track = nullptr;
        fill = nullptr;
        handle = nullptr;
        UISelectableTest::TearDown();
    }
    // The track, a rect transform from x 0 to 100 (y 0 to 10) on screen,
    // holding a fill and a handle.
    void MakeTrack(float handleWidth)
    {
        // 100 wide and placed at 50, the track reaches from 0 to 100, so a screen x divided by 100
        // is the position along it. The fill has no size of its own: its extent comes from the
        // anchors that the control sets. The same goes for the handle's height.
        track = Rect("Track", VE::Vector2(100, 10));
        track->set_position(VE::Vector3(50, 5, 0));
        fill = Rect("Fill", VE::Vector2(0, 0), track);
        handle = Rect("Handle", VE::Vector2(handleWidth, 0), track);
    }
    // A slider over that track, its handle 10 wide around the value.
    vx::Ref<UIC::Slider> MakeSlider()
    {
        // The listener is added after the rectangles are assigned, so setting up the slider leaves
        // no value notes.
        vx::Ref<VE::GameObject> go = Make("Slider");
        go->get_transform()->set_position(VE::Vector3(50, 5, 0));
        vx::Ref<UIC::Slider> slider = go->AddComponent<UIC::Slider>();
        MakeTrack(10);
        slider->set_fillRect(fill);
        slider->set_handleRect(handle);
        slider->get_onValueChanged()->AddListener(vx::New<VE::Events::VexelAction<float>>(
            vx::Ref<vx::ScriptObject>(vx::New<SliderListener>()),
            SliderListener::StaticScriptClass().FindMethod("Changed", 1)));
        Place(go, 50, 5, 0, 60);
        return slider;
    }
    // The handle's centre on screen, from its laid-out rectangle.
    float HandleCentreX()
    {
        // The rectangle is relative to the pivot, so the left edge and half the width are added to
        // the position. A handle 10 wide with its pivot in the middle at 60 has its left edge at
        // -5, giving 60 - 5 + 5 = 60. This holds for other pivots too, as long as the handle is
        // neither scaled nor rotated.
        const VE::Rect r = handle->get_rect();
        return handle->get_position().x + r.m_XMin + r.m_Width * 0.5f;
    }
    RectRef track;
    RectRef fill;
    RectRef handle;
};

TEST_F(UISliderTest, ValuesAsATable)
{
    vx::Ref<UIC::Slider> slider = MakeSlider();
    EXPECT_EQ(1.0f, slider->get_value());
    EXPECT_EQ(1.0f, slider->get_normalizedValue());
    // The steps run in order on one slider, and each starts from the range, mode and value that
    // the one before has left. Moving or removing a row changes what the later ones expect.
    struct Step
    {
        const char* name;
        void (*apply)(UIC::Slider& s);
        float value;
        const char* notes;
    };
    // Some rows traced: with whole numbers 0.2 rounds to 0, which is held already, so there is no
    // note. With the range 2 to 10, normalised 0.5 gives 2 + 0.5 * 8 = 6, and normalised 3 is cut
    // to 1, giving 10. In the last row the raised minimum leaves 10 inside the range and the
    // lowered maximum moves it to 5, so there is one note.
    const Step steps[] = {
        {"range 0 to 10", [](UIC::Slider& s) { s.set_maxValue(10); }, 1, ""},
        {"whole numbers", [](UIC::Slider& s) { s.set_wholeNumbers(true); }, 1, ""},
        {"2.5 rounds away from zero", [](UIC::Slider& s) { s.set_value(2.5f); }, 3, "value 3"},
        {"below the minimum clamps first", [](UIC::Slider& s) { s.set_value(-0.5f); }, 0, "value 0"},
        {"the same value again", [](UIC::Slider& s) { s.set_value(0.2f); }, 0, ""},
        {"a raised minimum moves the value", [](UIC::Slider& s) { s.set_minValue(2); }, 2, "value 2"},
        {"not a number is refused", [](UIC::Slider& s) { s.set_value(NAN); }, 2, ""},
        {"fractions again", [](UIC::Slider& s) { s.set_wholeNumbers(false); }, 2, ""},
        {"normalised 0.5", [](UIC::Slider& s) { s.set_normalizedValue(0.5f); }, 6, "value 6"},
        {"normalised beyond 1", [](UIC::Slider& s) { s.set_normalizedValue(3.0f); }, 10, "value 10"},
        {"equal bounds", [](UIC::Slider& s) { s.set_minValue(5); s.set_maxValue(5); }, 5, "value 5"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.apply(*slider);
        EXPECT_EQ(step.value, slider->get_value());
        EXPECT_EQ(step.notes, TakeNotes());
    }
    // With equal bounds there is no range to divide by: the normalised value is 0, and whatever is
    // set lands on the single value 5.
    EXPECT_EQ(0.0f, slider->get_normalizedValue());
    slider->set_normalizedValue(0.7f);
    EXPECT_EQ(5.0f, slider->get_value());
}

TEST_F(UISliderTest, AnchorsFollowTheValueAndTheDirection)
{
    vx::Ref<UIC::Slider> slider = MakeSlider();
    // 0.25 and its mirror 0.75 are exact in binary, so the anchors below can be compared with
    // EXPECT_EQ.
    slider->set_normalizedValue(0.25f);
    struct Case
    {
        UIC::SliderDirection direction;
        float fillMinX, fillMaxX, fillMinY, fillMaxY, handle;
        bool vertical;
    };
    // The reversed directions measure from the far end: at 0.25 the fill runs from 1 - 0.25 = 0.75
    // to 1 and the handle sits at 0.75. Across the axis both stretch from 0 to 1.
    const Case cases[] = {
        {UIC::SliderDirection::LeftToRight, 0, 0.25f, 0, 1, 0.25f, false},
        {UIC::SliderDirection::RightToLeft, 0.75f, 1, 0, 1, 0.75f, false},
        {UIC::SliderDirection::BottomToTop, 0, 1, 0, 0.25f, 0.25f, true},
        {UIC::SliderDirection::TopToBottom, 0, 1, 0.75f, 1, 0.75f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        // Changes the direction without turning the rectangles, so what moves here is the anchors
        // alone.
        slider->set_direction(c.direction);
        const UIC::Slider::Anchors f = slider->FillAnchors();
        EXPECT_EQ(c.fillMinX, f.min.x);
        EXPECT_EQ(c.fillMaxX, f.max.x);
        EXPECT_EQ(c.fillMinY, f.min.y);
        EXPECT_EQ(c.fillMaxY, f.max.y);
        const UIC::Slider::Anchors h = slider->HandleAnchors();
        // Both of the handle's anchors fall on the same point of the axis, so its length there
        // comes from its own size and not from the track.
        EXPECT_EQ(c.handle, c.vertical ? h.min.y : h.min.x);
        EXPECT_EQ(c.handle, c.vertical ? h.max.y : h.max.x);
        EXPECT_EQ(c.vertical ? 0.0f : 0.0f, c.vertical ? h.min.x : h.min.y);
        EXPECT_EQ(1.0f, c.vertical ? h.max.x : h.max.y);
        // The same anchors stored on the fill and the handle.
        EXPECT_EQ(VE::Vector2(c.fillMinX, c.fillMinY), fill->get_anchorMin());
        EXPECT_EQ(VE::Vector2(c.fillMaxX, c.fillMaxY), fill->get_anchorMax());
        EXPECT_EQ(h.min, handle->get_anchorMin());
        EXPECT_EQ(h.max, handle->get_anchorMax());
    }
    // A value set later moves them too; the handle's 10 pixels sit around
    // its anchor on the track.
    slider->set_direction(UIC::SliderDirection::LeftToRight);
    slider->set_normalizedValue(0.6f);
    EXPECT_EQ(VE::Vector2(0.6f, 1), fill->get_anchorMax());
    // The anchor at 0.6 of a track 100 wide lies at 60, and the handle is centred on it.
    EXPECT_NEAR(60.0f, HandleCentreX(), 1e-4f);
    EXPECT_NEAR(10.0f, handle->get_rect().m_Width, 1e-4f);
}

TEST_F(UISliderTest, AHandleWithoutAContainerIsLeftAlone)
{
    // A handle that is a root has no container: the slider does not drive
    // it, and a press with neither container changes no value.
    vx::Ref<VE::GameObject> go = Make("Slider");
    vx::Ref<UIC::Slider> slider = go->AddComponent<UIC::Slider>();
    RectRef loose = Rect("Loose", VE::Vector2(10, 10));
    slider->set_handleRect(loose);
    slider->set_normalizedValue(0.3f);
    // These are the anchors the rectangle had from the start; setting the value to 0.3 has written
    // nothing to them.
    EXPECT_EQ(VE::Vector2(0.5f, 0.5f), loose->get_anchorMin());
    Place(go, 50, 5, 0, 60);
    MouseAt(20, 5);
    input.Press(0);
    Frame();
    MoveMouse(40, 5);
    input.Release(0);
    Frame();
    // The press at 20 and the drag to 40 had no container to be measured against, so the value is
    // neither 0.2 nor 0.4 but still 0.3.
    EXPECT_EQ(0.3f, slider->get_normalizedValue());
    // Given a parent later, the next value change places it.
    MakeTrack(10);
    loose->SetParent(track, false);
    // The handle is taken away and given again, so the slider looks at it anew now that it has a
    // parent. The value 0.3 then becomes its anchor along the track, with 0 to 1 across.
    slider->set_handleRect(nullptr);
    slider->set_handleRect(loose);
    EXPECT_EQ(VE::Vector2(0.3f, 0), loose->get_anchorMin());
    EXPECT_EQ(VE::Vector2(0.3f, 1), loose->get_anchorMax());
}

TEST_F(UISliderTest, ScriptedDragsAlongTheTrack)
{
    vx::Ref<UIC::Slider> slider = MakeSlider();
    // At 0 the handle spans -5 to 5, so the press at 20 lands on the track beside it.
    slider->set_value(0.0f);
    MouseAt(20, 5);
    TakeNotes();
    // A press off the handle jumps to the pointer; each move drags (no
    // threshold on a slider); past either end the value stops at it.
    input.Press(0);
    Frame();
    EXPECT_EQ("value 0.2", TakeNotes());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == slider->get_gameObject());
    struct Move
    {
        float x;
        const char* notes;
    };
    // Each value is x / 100 held between 0 and 1: 150 gives 1, and 160 gives 1 again and so no
    // note. Coming back from beyond the end takes effect at once, with no distance to make up.
    const Move moves[] = {
        {21, "value 0.21"}, {60, "value 0.6"}, {150, "value 1"}, {160, ""}, {-10, "value 0"}, {50, "value 0.5"},
    };
    for (const Move& m : moves)
    {
        SCOPED_TRACE(m.x);
        MoveMouse(m.x, 5);
        EXPECT_EQ(m.notes, TakeNotes());
    }
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());

    // Grabbing the handle 2 to the right of its centre moves nothing, and
    // the drag keeps that grab point under the pointer.
    EXPECT_NEAR(50.0f, HandleCentreX(), 1e-4f);
    // The handle spans 45 to 55, so 52 is a grab 2 off its centre. That offset is taken away from
    // each later position: 72 - 2 = 70, which gives 0.7 and not 0.72.
    MoveMouse(52, 5);
    input.Press(0);
    Frame();
    EXPECT_EQ("", TakeNotes());
    MoveMouse(72, 5);
    EXPECT_EQ("value 0.7", TakeNotes());
    EXPECT_NEAR(70.0f, HandleCentreX(), 1e-4f);
    input.Release(0);
    Frame();

    // A right-to-left slider grows towards the left; a track without width
    // ignores drags; a non-interactable one too.
    // (The handle, reversed, now sits at 30, off the pointer at 72.)
    slider->set_direction(UIC::SliderDirection::RightToLeft);
    // The value is still 0.7; seen from the right end that is 100 - 70 = 30.
    EXPECT_NEAR(30.0f, HandleCentreX(), 1e-4f);
    input.Press(0);
    Frame();
    // A press off the handle jumps without an offset: 1 - 0.72 = 0.28.
    EXPECT_EQ("value 0.28", TakeNotes());
    EXPECT_NEAR(72.0f, HandleCentreX(), 1e-4f);
    // The button is still held, so this is a drag along a track of width 0. There is nothing to
    // divide by, and the value has to stay as it is.
    track->set_sizeDelta(VE::Vector2(0, 10));
    MoveMouse(10, 5);
    EXPECT_EQ("", TakeNotes());
    input.Release(0);
    Frame();
    // The width is restored first, so the silence that follows comes from the slider not being
    // interactable and not from the empty track.
    track->set_sizeDelta(VE::Vector2(100, 10));
    slider->set_interactable(false);
    input.Press(0);
    Frame();
    MoveMouse(30, 5);
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UISliderTest, AHandleContainerThatIsGoneTakesThePressesWithIt)
{
    // The fill and the handle in containers of their own; the handle's
    // container destroyed: a press changes nothing, it does not fall back
    // to the fill's container.
    vx::Ref<VE::GameObject> go = Make("Slider");
    go->get_transform()->set_position(VE::Vector3(50, 5, 0));
    vx::Ref<UIC::Slider> slider = go->AddComponent<UIC::Slider>();
    MakeTrack(10);
    // It lies exactly over the fill's container. If the slider fell back to that one, the press at
    // 20 would show up as "value 0.2".
    RectRef handleTrack = Rect("HandleTrack", VE::Vector2(100, 10));
    handleTrack->set_position(VE::Vector3(50, 5, 0));
    RectRef loose = Rect("Handle", VE::Vector2(10, 0), handleTrack);
    slider->set_fillRect(fill);
    // This slider gets the handle in the container of its own, not the fixture's handle that
    // MakeTrack has put on the track.
    slider->set_handleRect(loose);
    slider->get_onValueChanged()->AddListener(
        vx::New<VE::Events::VexelAction<float>>(vx::Ref<vx::ScriptObject>(vx::New<SliderListener>()),
                                                SliderListener::StaticScriptClass().FindMethod("Changed", 1)));
    Place(go, 50, 5, 0, 60);
    slider->set_value(0.0f);
    TakeNotes();
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(handleTrack->get_gameObject()));
    MouseAt(20, 5);
    input.Press(0);
    Frame();
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());
    EXPECT_EQ(0.0f, slider->get_value());
}

TEST_F(UISliderTest, MovesStepAlongTheAxisAndNavigateAcrossIt)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<UIC::Slider> slider = MakeSlider();
    slider->set_value(0.5f);
    // Placed level with the slider on its left, as the neighbour that a move to the left finds
    // once that direction lies across the axis.
    vx::Ref<UIC::Selectable> left = MakeControl("Left", -100, 5);
    TakeNotes();
    eventSystem->SetSelectedGameObject(slider->get_gameObject());
    vx::Ref<ES::AxisEventData> move = vx::New<ES::AxisEventData>(eventSystem);
    move->moveDir = ES::MoveDirection::Left;
    ES::ExecuteEvents::Execute(slider->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    // Left runs along the axis of a left-to-right slider, so the move changes the value by 0.1 and
    // the selection stays.
    EXPECT_EQ("value 0.4", TakeNotes());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == slider->get_gameObject());
    // With a vertical axis the same move to the left now runs across it and goes to the neighbour
    // instead; the value is kept at 0.4.
    slider->set_direction(UIC::SliderDirection::BottomToTop);
    ES::ExecuteEvents::Execute(slider->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_EQ("tint 245 245 245 255 over 0.1", TakeNotes());  // the neighbour's highlight, no value
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == left->get_gameObject());
    move->moveDir = ES::MoveDirection::Up;
    // Sent to the slider directly, so it takes effect although Left is the selection now: one step
    // up the axis, from 0.4 to 0.5.
    ES::ExecuteEvents::Execute(slider->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_EQ("value 0.5", TakeNotes());
}
}
}

#include "UI/Controls/Scrollbar.h"

namespace UIEventTests
{
namespace
{
// Derives from the slider fixture for its track, its handle, HandleCentreX and the internal call
// registered in SetUp.
class UIScrollbarTest : public UISliderTest
{
protected:
    // A bar whose container (the track) runs from x 0 to 100 (y 0 to 10).
    vx::Ref<UIC::Scrollbar> MakeScrollbar()
    {
        vx::Ref<VE::GameObject> go = Make("Scrollbar");
        go->get_transform()->set_position(VE::Vector3(50, 5, 0));
        vx::Ref<UIC::Scrollbar> bar = go->AddComponent<UIC::Scrollbar>();
        // Width 0, because a scrollbar's handle gets its whole extent from its anchors: a size of
        // 0.2 on this track makes it 20 wide.
        MakeTrack(0);
        bar->set_handleRect(handle);
        bar->get_onValueChanged()->AddListener(vx::New<VE::Events::VexelAction<float>>(
            vx::Ref<vx::ScriptObject>(vx::New<SliderListener>()),
            SliderListener::StaticScriptClass().FindMethod("Changed", 1)));
        Place(go, 50, 5, 0, 60);
        return bar;
    }
};

TEST_F(UIScrollbarTest, RectanglesAreStoredByTheSharedReferenceRule)
{
    // A destroyed rectangle is not none by reference: given where none was
    // held, it is stored; none given where it is held is no change.
    vx::Ref<UIC::Slider> slider = Make("Slider")->AddComponent<UIC::Slider>();
    vx::Ref<UIC::Scrollbar> bar = Make("Scrollbar")->AddComponent<UIC::Scrollbar>();
    RectRef gone = Rect("Gone", VE::Vector2(10, 10));
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(gone->get_gameObject()));
    struct Case
    {
        const char* name;
        // std::function and not a plain function pointer as in the slider's table, since these
        // lambdas capture the slider and the bar.
        std::function<void(const RectRef&)> set;
        std::function<RectRef()> get;
    };
    const Case cases[] = {
        {"slider fill", [&](const RectRef& r) { slider->set_fillRect(r); },
         [&] {
             return slider->get_fillRect();
         }},
        {"slider handle", [&](const RectRef& r) { slider->set_handleRect(r); },
         [&] {
             return slider->get_handleRect();
         }},
        {"scrollbar handle", [&](const RectRef& r) { bar->set_handleRect(r); },
         [&] {
             return bar->get_handleRect();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case is about storing into an empty property, so it cannot go on if something is
        // held already.
        ASSERT_TRUE(c.get().IsNull());
        c.set(gone);
        // Compares the pointers themselves. Testing the reference would not do, as a destroyed
        // object tests false just like none.
        EXPECT_EQ(gone.Get(), c.get().Get());
        c.set(nullptr);
        EXPECT_EQ(gone.Get(), c.get().Get());
    }
}

TEST_F(UIScrollbarTest, SteppedValuesAndHandleAnchors)
{
    vx::Ref<UIC::Scrollbar> bar = MakeScrollbar();
    EXPECT_EQ(1.0f, bar->get_value());
    EXPECT_EQ(0.2f, bar->get_size());
    // Five steps lie at 0, 0.25, 0.5, 0.75 and 1. The value 1 is on one of them already, so
    // nothing is raised. 0.3 then goes to the nearest, 0.25.
    bar->set_numberOfSteps(5);
    EXPECT_EQ("", TakeNotes());
    bar->set_value(0.3f);
    EXPECT_EQ(0.25f, bar->get_value());
    EXPECT_EQ("value 0.25", TakeNotes());
    bar->set_numberOfSteps(0);
    bar->set_value(0.4f);
    TakeNotes();
    // Three steps lie at 0, 0.5 and 1. Setting their number moves the held 0.4 to 0.5 and raises
    // the event, without anyone setting a value.
    bar->set_numberOfSteps(3);
    EXPECT_EQ(0.5f, bar->get_value());
    EXPECT_EQ("value 0.5", TakeNotes());
    bar->set_value(NAN);
    EXPECT_EQ(0.5f, bar->get_value());
    // The size is held to at most 1, and changing it raises no value event.
    bar->set_size(1.5f);
    EXPECT_EQ(1.0f, bar->get_size());
    EXPECT_EQ("", TakeNotes());
    bar->set_size(0.2f);
    bar->set_numberOfSteps(0);
    TakeNotes();
    struct Case
    {
        UIC::ScrollbarDirection direction;
        float value, low, high;
        bool vertical;
    };
    // The handle starts at value * (1 - size) and is size long: 0.5 * 0.8 = 0.4 up to 0.6, and at
    // value 1 from 0.8 to 1. Reversed directions mirror this, so TopToBottom at value 1 lies at 0
    // to 0.2.
    const Case cases[] = {
        {UIC::ScrollbarDirection::LeftToRight, 0.5f, 0.4f, 0.6f, false},
        {UIC::ScrollbarDirection::RightToLeft, 0.5f, 0.4f, 0.6f, false},
        {UIC::ScrollbarDirection::LeftToRight, 1.0f, 0.8f, 1.0f, false},
        {UIC::ScrollbarDirection::TopToBottom, 1.0f, 0.0f, 0.2f, true},
        {UIC::ScrollbarDirection::BottomToTop, 0.0f, 0.0f, 0.2f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        bar->set_direction(c.direction);
        bar->set_value(c.value);
        const UIC::Scrollbar::Anchors a = bar->HandleAnchors();
        // Along the axis the anchors are computed in floats and compared with a tolerance; across
        // it they are exactly 0 and 1.
        EXPECT_NEAR(c.low, c.vertical ? a.min.y : a.min.x, 1e-6f);
        EXPECT_NEAR(c.high, c.vertical ? a.max.y : a.max.x, 1e-6f);
        EXPECT_EQ(0.0f, c.vertical ? a.min.x : a.min.y);
        EXPECT_EQ(1.0f, c.vertical ? a.max.x : a.max.y);
        EXPECT_EQ(a.min, handle->get_anchorMin());
        EXPECT_EQ(a.max, handle->get_anchorMax());
    }
    // The size alone moves the handle's far edge.
    bar->set_size(0.5f);
    // The last case left the bar vertical at value 0, so the handle starts at 0 and its upper
    // anchor equals the size.
    EXPECT_NEAR(0.5f, handle->get_anchorMax().y, 1e-6f);
}

TEST_F(UIScrollbarTest, ADragKeepsItsGrabOffsetAndMovesStep)
{
    vx::Ref<UIC::Scrollbar> bar = MakeScrollbar();
    bar->set_value(0.5f);  // the handle spans 40 to 60
    EXPECT_NEAR(50.0f, HandleCentreX(), 1e-4f);
    EXPECT_NEAR(20.0f, handle->get_rect().m_Width, 1e-4f);
    TakeNotes();
    MouseAt(55, 5);  // 5 right of the handle's centre
    input.Press(0);
    Frame();
    EXPECT_EQ("", TakeNotes());
    struct Move
    {
        float x;
        const char* notes;
    };
    // The drag begins at 56, on the handle 6 right of its centre; then the
    // handle's corner is the pointer less 6 less half the handle (10),
    // over the 80 it can travel.
    const Move moves[] = {{56, ""}, {64, "value 0.6"}, {96, "value 1"}, {200, ""}, {16, "value 0"}, {48, "value 0.4"}};
    // Traced: 64 - 6 - 10 = 48 and 48 / 80 = 0.6; 96 gives 80 / 80 = 1; 200 stays at 1; 16 gives
    // 0; 48 gives 32 / 80 = 0.4. The first move to 56 gives 40 / 80 = 0.5, the value already held.
    for (const Move& m : moves)
    {
        SCOPED_TRACE(m.x);
        MoveMouse(m.x, 5);
        EXPECT_EQ(m.notes, TakeNotes());
    }
    EXPECT_NEAR(42.0f, HandleCentreX(), 1e-4f);  // under the pointer, less the grab's 6
    input.Release(0);
    Frame();
    // A full-size handle has no room to move: drags are ignored.
    bar->set_size(1.0f);
    input.Press(0);
    Frame();
    MoveMouse(80, 5);
    input.Release(0);
    Frame();
    EXPECT_EQ("", TakeNotes());

    bar->set_size(0.2f);
    // Eleven steps lie 0.1 apart, and the 0.4 left by the drag is one of them. A move goes one
    // step, to 0.5.
    bar->set_numberOfSteps(11);
    TakeNotes();
    eventSystem->SetSelectedGameObject(bar->get_gameObject());
    vx::Ref<ES::AxisEventData> move = vx::New<ES::AxisEventData>(eventSystem);
    move->moveDir = ES::MoveDirection::Right;
    ES::ExecuteEvents::Execute(bar->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_EQ("value 0.5", TakeNotes());
    bar->set_direction(UIC::ScrollbarDirection::RightToLeft);
    // The same move to the right now points at the low end, so the value goes back to 0.4.
    ES::ExecuteEvents::Execute(bar->get_gameObject(), move, ES::ExecuteEvents::moveHandler());
    EXPECT_EQ("value 0.4", TakeNotes());
}
}
}

#include "UI/Controls/ColorTween.h"

namespace UIEventTests
{
namespace
{
// Notes each colour a tween reports, with its channels as they are (0 to 1) and not times 255 as
// in the tint recorder.
class ColorListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ColorListener, vx::ScriptObject)
    void Changed(VE::Color c)
    {
        char text[64];
        std::snprintf(text, sizeof text, "color %g %g %g %g", c.r, c.g, c.b, c.a);
        Notes().push_back(text);
    }
};
}
VX_REGISTER_CLASS(ColorListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Changed);
}

namespace
{
class UIColorTweenTest : public UIEventTest
{
protected:
    // Runs from all zeros to all ones, so each channel of a reported colour is the progress
    // itself, or 0 where the mode leaves that channel at its start.
    UIC::ColorTween Tween(UIC::ColorTweenMode mode, float duration)
    {
        UIC::ColorTween tween;
        tween.m_StartColor = VE::Color(0, 0, 0, 0);
        tween.m_TargetColor = VE::Color(1, 1, 1, 1);
        tween.m_TweenMode = mode;
        tween.m_Duration = duration;
        tween.m_IgnoreTimeScale = true;
        tween.AddOnChangedCallback(vx::New<VE::Events::VexelAction<VE::Color>>(
            vx::Ref<vx::ScriptObject>(vx::New<ColorListener>()),
            ColorListener::StaticScriptClass().FindMethod("Changed", 1)));
        return tween;
    }
    // A frame of the behaviour fixture: its clock moves on a second and
    // the coroutines waiting for the next frame resume.
    void TweenFrame() { BehaviourApiTest::BehaviourFixture::Frame(); }
};

TEST_F(UIColorTweenTest, ModesAndTheRunnersOneTweenPerOwner)
{
    UIC::ColorTween tween = Tween(UIC::ColorTweenMode::Alpha, 0.0f);
    // Alpha mode moves the alpha and keeps the start's red, green and blue; RGB mode does the
    // opposite. The 2.0 below is cut to 1, so the colour does not overshoot.
    tween.TweenValue(0.5f);
    tween.m_TweenMode = UIC::ColorTweenMode::RGB;
    tween.TweenValue(2.0f);
    tween.m_TweenMode = UIC::ColorTweenMode::All;
    tween.TweenValue(0.25f);
    EXPECT_EQ("color 0 0 0 0.5, color 1 1 1 0, color 0.25 0.25 0.25 0.25", TakeNotes());
    UIC::ColorTween silent;
    silent.TweenValue(1.0f);  // no callback: nothing
    EXPECT_EQ("", TakeNotes());

    UIC::ColorTweenRunner runner;
    // A runner without an owner has nothing to run the coroutine on: it logs the message and
    // reports no colour.
    runner.StartTween(tween);
    EXPECT_EQ(1, log.Count("Coroutine container not configured... did you forget to call Init?"));
    vx::Ref<VE::GameObject> go = Make("Owner");
    // The recorder serves here as a behaviour that can run the runner's coroutine; its tints play
    // no part.
    vx::Ref<TintRecorder> owner = go->AddComponent<TintRecorder>();
    runner.Init(owner.Get());
    runner.StartTween(tween);  // no duration: the target at once
    EXPECT_EQ("color 1 1 1 1", TakeNotes());
    // A timed tween steps once as it starts and once a frame (the
    // fixture's unscaled clock stands still, so it stays at the start).
    UIC::ColorTween timed = Tween(UIC::ColorTweenMode::All, 4.0f);
    runner.StartTween(timed);
    EXPECT_EQ("color 0 0 0 0", TakeNotes());
    TweenFrame();
    EXPECT_EQ("color 0 0 0 0", TakeNotes());
    // A new tween stops the running one: only the new one reports.
    UIC::ColorTween other = Tween(UIC::ColorTweenMode::Alpha, 0.0f);
    runner.StartTween(other);
    // In alpha mode the end of the tween is the start colour with the target's alpha, hence 0 0 0
    // 1.
    EXPECT_EQ("color 0 0 0 1", TakeNotes());
    // Had the timed tween gone on, each of these frames would note "color 0 0 0 0" as the frame
    // above did.
    for (int i = 0; i < 5; ++i)
        TweenFrame();
    EXPECT_EQ("", TakeNotes());
    // An inactive owner reports the target at once.
    go->SetActive(false);
    // Coroutines do not run on an inactive object, so the four seconds are skipped and the end
    // colour is reported in this call.
    runner.StartTween(timed);
    EXPECT_EQ("color 1 1 1 1", TakeNotes());
}

TEST_F(UIScrollbarTest, AHeldPressOutsideTheHandleStepsASizeEachFrame)
{
    vx::Ref<UIC::Scrollbar> bar = MakeScrollbar();
    bar->set_value(0.0f);  // the handle spans 0 to 20
    EXPECT_NEAR(10.0f, HandleCentreX(), 1e-4f);
    // 90 lies outside the handle, so the press starts the stepping and not a drag.
    MouseAt(90, 5);
    TakeNotes();
    input.Press(0);
    Frame();
    EXPECT_EQ("value 0.2", TakeNotes());  // the first step runs at once
    std::string steps;
    for (int i = 0; i < 6; ++i)
    {
        // This frame moves the coroutines on, where the fixture's own Frame feeds the mouse to the
        // event system. Each pass adds one entry, empty when no step was made.
        BehaviourApiTest::BehaviourFixture::Frame();  // ends the frame: the repeat steps
        steps += TakeNotes() + ";";
    }
    // At 1 the handle spans 80 to 100, under the press: it stays.
    EXPECT_EQ("value 0.4;value 0.6;value 0.8;value 1;;;", steps);
    EXPECT_NEAR(90.0f, HandleCentreX(), 1e-4f);
    input.Release(0);
    Frame();
    // Puts the handle back at 0 to 20, away from the pointer. A repeat that was still running
    // would have reason to step again and would show in the notes.
    bar->set_value(0.0f);
    TakeNotes();
    BehaviourApiTest::BehaviourFixture::Frame();
    BehaviourApiTest::BehaviourFixture::Frame();
    EXPECT_EQ("", TakeNotes());  // released: the repeat has ended
}
}
}
