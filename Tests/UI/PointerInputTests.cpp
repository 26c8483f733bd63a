// Scripted mouse, touch and key input through the standalone and touch
// modules, a physics raycaster and a stand-in world: hover, press, click
// series, drag and drop, scroll, right button, taps, and selection with
// move, submit and cancel.
#include "Tests/UI/UIEventTestSupport.h"

namespace UIEventTests
{
namespace
{
// Fixture for the mouse and touch tests, and the base of the navigation ones. A test sets fields
// of input, runs Frame and compares TakeNotes with the events it expects, in order. Taking the
// notes empties them, so a comparison covers just the frames since the last one.
class PointerInputTest : public UIEventTest
{
protected:
    // The mouse module, active after two frames of movement onto (x, y).
    vx::Ref<ES::StandaloneInputModule> MouseOver(float x, float y)
    {
        // The enter events wait for a pointer that exists and has moved, hence the three steps.
        // For x = 10 the mouse passes 9, 9.5 and 10, and the last half pixel is the delta that
        // sends them.
        vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
        input.mouse = VE::Vector2(x - 1.0f, y);
        Frame();  // the module activates; nobody processes input
        // EXPECT, not ASSERT: googletest's ASSERT macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(eventSystem->get_currentInputModule() == module);
        input.mouse = VE::Vector2(x - 0.5f, y);
        Frame();  // the left pointer is made: no delta yet
        input.mouse = VE::Vector2(x, y);
        Frame();
        return module;
    }
    VE::Touch Finger(int id, float x, float y, VE::TouchPhase phase)
    {
        // A finger is followed by its id from frame to frame, so a test continues a touch by
        // passing a new value with the same id and another phase.
        VE::Touch touch;
        touch.m_FingerId = id;
        touch.m_Position = VE::Vector2(x, y);
        touch.m_Phase = phase;
        return touch;
    }
};
}

TEST_F(PointerInputTest, HoverPressClickAndLeaveReachTheObjectUnderTheMouse)
{
    vx::Ref<VE::GameObject> panel = Make("Panel");
    panel->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> button = Make("Button", panel);
    button->AddComponent<Recorder>();
    Place(button, 10, 10);
    vx::Ref<ES::StandaloneInputModule> module = MouseOver(10, 10);
    // The hover starts at the object hit and goes on to its parent, so the child is noted first.
    EXPECT_EQ("enter Button, enter Panel", TakeNotes());
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());

    input.Press(0);
    Frame();
    // Panel records presses too, but unlike the hover a press stops at the nearest handler,
    // counted from the object hit upwards.
    EXPECT_EQ("down Button, init Button", TakeNotes());
    input.Release(0);
    Frame();
    EXPECT_EQ("up Button, click Button", TakeNotes());
    Frame();  // a still mouse sends nothing
    EXPECT_EQ("", TakeNotes());

    // Nothing is placed here, so the whole chain is left, child first again.
    input.mouse = VE::Vector2(50, 50);
    Frame();
    EXPECT_EQ("exit Button, exit Panel", TakeNotes());
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
}

TEST_F(PointerInputTest, AMovingPointerEntersAndLeavesOnlyBelowTheCommonRoot)
{
    vx::Ref<VE::GameObject> panel = Make("Panel");
    panel->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> left = Make("Left", panel);
    left->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> right = Make("Right", panel);
    right->AddComponent<Recorder>();
    Place(left, 10, 10);
    Place(right, 20, 10);
    // The panel gets a spot of its own, so that the mouse can rest on the parent without being
    // over a child.
    Place(panel, 30, 10);
    MouseOver(10, 10);
    EXPECT_EQ("enter Left, enter Panel", TakeNotes());
    input.mouse = VE::Vector2(20, 10);
    Frame();
    EXPECT_EQ("exit Left, enter Right", TakeNotes());  // siblings: the parent hears nothing
    input.mouse = VE::Vector2(30, 10);
    Frame();
    EXPECT_EQ("exit Right", TakeNotes());  // onto the parent itself: no enter
    input.mouse = VE::Vector2(20, 10);
    Frame();
    // Panel has counted as hovered since the first step, so coming back to a child enters the
    // child alone.
    EXPECT_EQ("enter Right", TakeNotes());
}

TEST_F(PointerInputTest, PressesWithinThreeTenthsOfASecondOnOneObjectCountAsASeries)
{
    vx::Ref<VE::GameObject> button = Make("Button");
    button->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> other = Make("Other");
    other->AddComponent<Recorder>();
    Place(button, 10, 10);
    Place(other, 30, 10);
    vx::Ref<ES::StandaloneInputModule> module = MouseOver(10, 10);
    // Seconds from the previous press, where, and the count expected.
    struct Case
    {
        float gap;
        float x;
        int clickCount;
    };
    // 0.29 s and 0.2 s continue the series to 2 and 3, and 0.31 s is too late and starts again at
    // 1. The last two rows are quick enough but change object: the press on Other starts at 1, and
    // so does the return to Button, because the press before it was on Other.
    const Case cases[] = {{1.0f, 10, 1}, {0.29f, 10, 2}, {0.2f, 10, 3}, {0.31f, 10, 1},
                          {0.1f, 30, 1}, {0.1f, 10, 1}};
    for (const Case& c : cases)
    {
        // The row's index, which works because c is a reference into the array; a copy would have
        // an unrelated address.
        SCOPED_TRACE(&c - cases);
        input.mouse = VE::Vector2(c.x, 10);
        input.Press(0);
        // For a gap of 0.29 this frame takes 0.24 s, which with the 0.05 s of the release before
        // it makes 0.29 s from press to press.
        Frame(c.gap - 0.05f);  // each release frame below takes 0.05 s
        EXPECT_EQ(c.clickCount, LeftPointer(module)->clickCount);
        input.Release(0);
        Frame(0.05f);
    }
}

TEST_F(PointerInputTest, DraggingAwayFromAPressCancelsItsClickAndDropsOnTheObjectBelow)
{
    vx::Ref<VE::GameObject> slider = Make("Slider");
    slider->AddComponent<DragRecorder>();
    vx::Ref<VE::GameObject> knob = Make("Knob", slider);
    knob->AddComponent<ClickRecorder>();
    vx::Ref<VE::GameObject> target = Make("Target");
    target->AddComponent<Recorder>();
    // The last argument keeps the knob under the mouse up to x = 15, so the threshold can be
    // crossed with no exit event among the notes.
    Place(knob, 10, 10, 0.0f, 6.0f);
    Place(target, 30, 10);
    vx::Ref<ES::StandaloneInputModule> module = MouseOver(10, 10);
    EXPECT_EQ("enter Knob", TakeNotes());

    input.Press(0);
    Frame();
    EXPECT_EQ("init Slider", TakeNotes());
    // The knob handles clicks and its parent handles drags, so one press has two receivers: the
    // knob is kept as the pressed object while the slider is told of a possible drag.
    EXPECT_TRUE(LeftPointer(module)->get_pointerPress() == knob);
    input.mouse = VE::Vector2(14.99f, 10);
    Frame();
    EXPECT_EQ("", TakeNotes());  // within the 5-pixel threshold
    // Exactly 5 pixels from the press at x = 10, which is already enough to start; 4.99 was not.
    input.mouse = VE::Vector2(15, 10);
    Frame();
    EXPECT_EQ("begin Slider, drag Slider", TakeNotes());
    // The dragged object is not the pressed one, so the start of the drag gives up the press, and
    // the release further down sends neither up nor click.
    EXPECT_FALSE(LeftPointer(module)->eligibleForClick);
    EXPECT_FALSE(LeftPointer(module)->get_pointerPress());
    input.mouse = VE::Vector2(30, 10);
    Frame();
    // The hover is brought up to date before the drag event goes out.
    EXPECT_EQ("exit Knob, enter Target, drag Slider", TakeNotes());
    Frame();  // no movement, no drag event
    EXPECT_EQ("", TakeNotes());
    input.Release(0);
    Frame();
    // The object under the mouse gets its drop before the dragged one hears that the drag is over.
    EXPECT_EQ("drop Target, end Slider", TakeNotes());
    EXPECT_FALSE(LeftPointer(module)->dragging);
}

TEST_F(PointerInputTest, WithoutTheThresholdAnyMoveStartsTheDrag)
{
    vx::Ref<VE::GameObject> slider = Make("Slider");
    slider->AddComponent<DragRecorder>();
    Place(slider, 10, 10, 0.0f, 6.0f);
    vx::Ref<ES::StandaloneInputModule> module = MouseOver(10, 10);
    input.Press(0);
    Frame();
    EXPECT_EQ("init Slider", TakeNotes());
    // Set on the pointer's own data while the button is held, so it applies to this press. The
    // half pixel that follows is far below the 5 pixels needed otherwise.
    LeftPointer(module)->useDragThreshold = false;
    input.mouse = VE::Vector2(10.5f, 10);
    Frame();
    EXPECT_EQ("begin Slider, drag Slider", TakeNotes());
}

TEST_F(PointerInputTest, ScrollGoesToTheScrollHandlerAndTheRightButtonHasItsOwnPointer)
{
    vx::Ref<VE::GameObject> list = Make("List");
    list->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> row = Make("Row", list);
    row->AddComponent<ClickRecorder>();
    Place(row, 10, 10);
    MouseOver(10, 10);
    EXPECT_EQ("enter Row, enter List", TakeNotes());
    input.scroll = VE::Vector2(0, -1);
    Frame();
    // The row under the mouse does not handle scrolling, so the event goes up to its parent.
    EXPECT_EQ("scroll List", TakeNotes());

    input.Press(1);
    Frame();
    EXPECT_EQ("down List, init List", TakeNotes());
    vx::Ref<ES::PointerEventData> pointer = vx::RefCast<ES::PointerEventData>(LastData());
    ASSERT_TRUE(pointer);
    // Mouse buttons have negative pointer ids, which keeps them apart from finger ids such as 0, 3
    // and 5 in the touch tests.
    EXPECT_EQ(-2, pointer->pointerId);
    EXPECT_EQ(ES::InputButton::Right, pointer->button);
    input.Release(1);
    Frame();
    // The press went to the list (the row handles no press) but the row is
    // the click handler under the pointer: no click, and the list, being
    // the drag handler, gets the drop instead.
    EXPECT_EQ("up List, drop List", TakeNotes());
}

TEST_F(PointerInputTest, ATapEntersPressesClicksAndLeavesWithAFreshPointerPerTouch)
{
    input.touch = true;
    input.present = false;
    vx::Ref<ES::TouchInputModule> module = MakeEventSystem<ES::TouchInputModule>();
    vx::Ref<VE::GameObject> panel = Make("Panel");
    panel->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> button = Make("Button", panel);
    button->AddComponent<Recorder>();
    Place(button, 10, 10);
    Frame();  // no touches: the module is current only as the supported one
    EXPECT_TRUE(eventSystem->get_currentInputModule() == module);
    for (int tap = 0; tap < 2; ++tap)
    {
        SCOPED_TRACE(tap);
        // A finger has no hover before it lands, so the enter comes in the same frame as the
        // press, ahead of it.
        input.touches = {Finger(0, 10, 10, VE::TouchPhase::Began)};
        Frame(0.05f);
        EXPECT_EQ("enter Button, enter Panel, down Button, init Button", TakeNotes());
        // 17 characters cover the heading and the start of the entry for finger 0; the rest of the
        // text is not compared.
        EXPECT_EQ("Input: Touch\n[0, ", module->ToString().ToUTF8().substr(0, 17));
        // The second tap lands 0.15 s after the first, quick enough for a series with the mouse,
        // but still counts 1: the count is kept in the pointer data, which goes when the finger
        // lifts.
        EXPECT_EQ(1, vx::RefCast<ES::PointerEventData>(LastData())->clickCount);
        input.touches = {Finger(0, 10, 10, VE::TouchPhase::Ended)};
        Frame(0.05f);
        EXPECT_EQ("up Button, click Button, exit Button", TakeNotes());
        EXPECT_FALSE(module->GetLastPointerEventData(0));
        input.touches.clear();
        Frame(0.05f);
    }
}

TEST_F(PointerInputTest, TwoFingersAreIndependentPointers)
{
    input.touch = true;
    vx::Ref<ES::TouchInputModule> module = MakeEventSystem<ES::TouchInputModule>();
    vx::Ref<VE::GameObject> a = Make("A");
    a->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> b = Make("B");
    b->AddComponent<Recorder>();
    Place(a, 10, 10);
    Place(b, 30, 10);
    Frame();
    input.touches = {Finger(3, 10, 10, VE::TouchPhase::Began), Finger(5, 30, 10, VE::TouchPhase::Began)};
    Frame();
    // Fingers are handled one after the other in the order of the list, so all of A's events come
    // before B's.
    EXPECT_EQ("enter A, down A, init A, enter B, down B, init B", TakeNotes());
    input.touches = {Finger(3, 10, 10, VE::TouchPhase::Stationary), Finger(5, 30, 10, VE::TouchPhase::Ended)};
    Frame();
    EXPECT_EQ("up B, click B, exit B", TakeNotes());
    // The resting finger sends nothing but keeps its pointer, while the lifted one loses its own
    // in the same frame.
    EXPECT_TRUE(module->GetLastPointerEventData(3));
    EXPECT_FALSE(module->GetLastPointerEventData(5));
    EXPECT_TRUE(module->IsPointerOverGameObject(3));
}

// Starts each test with First selected and the notes empty. First has no place in the world until
// a test gives it one, so the mouse does not hover it.
class NavigationTest : public PointerInputTest
{
protected:
    vx::Ref<ES::StandaloneInputModule> module;
    vx::Ref<VE::GameObject> first;
    vx::Ref<Recorder> firstRecorder;

    void SetUp() override
    {
        PointerInputTest::SetUp();
        module = MakeEventSystem<ES::StandaloneInputModule>();
        first = Make("First");
        firstRecorder = first->AddComponent<Recorder>();
        // Must be set before the frame below, since the selection is made when the module
        // activates.
        eventSystem->set_firstSelectedGameObject(first);
        input.mouse = VE::Vector2(1, 1);
        Frame();  // activation selects the first selected object
        EXPECT_EQ("select First", TakeNotes());
    }
    void TearDown() override
    {
        // The references are dropped before the base fixture tears down, so none is still held at
        // that point.
        module = nullptr;
        first = nullptr;
        firstRecorder = nullptr;
        PointerInputTest::TearDown();
    }
    void Key(const char* axis, float value)
    {
        // The axis value stays until a test changes it, as for a held key; the button press under
        // the same name marks the moment it went down.
        input.axes[axis] = value;
        input.buttonsDown.insert(axis);
    }
};

TEST_F(NavigationTest, AHeldAxisMovesAtOnceThenAtTheRepeatRate)
{
    Key("Vertical", 1.0f);
    Frame(0.05f);
    EXPECT_EQ("update First, move First", TakeNotes());
    EXPECT_EQ(ES::MoveDirection::Up, vx::RefCast<ES::AxisEventData>(LastData())->moveDir);
    // Held: the next move waits until more than 0.1 s have passed.
    const std::pair<float, const char*> frames[] = {
        {0.05f, "update First"}, {0.04f, "update First"}, {0.02f, "update First, move First"}, {0.05f, "update First"}};
    // Time since the last move adds up to 0.05, 0.09 and then 0.11 s, so the third frame moves.
    // The count then starts again, and the fourth frame is only 0.05 s in.
    for (const auto& [seconds, notes] : frames)
    {
        Frame(seconds);
        EXPECT_EQ(notes, TakeNotes()) << seconds;
    }
    // A small deflection inside the dead zone still moves, without a direction.
    input.axes["Vertical"] = 0.3f;
    // Long enough to be past the repeat wait, so the deflection alone decides what is sent.
    Frame(0.2f);
    EXPECT_EQ("update First, move First", TakeNotes());
    EXPECT_EQ(ES::MoveDirection::None, vx::RefCast<ES::AxisEventData>(LastData())->moveDir);
}

TEST_F(NavigationTest, SubmitThenCancelInOneFrameAndAUsedUpdateStopsBoth)
{
    input.buttonsDown = {"Submit", "Cancel"};
    Frame();
    EXPECT_EQ("update First, submit First, cancel First", TakeNotes());

    // The update goes out first, and a handler that uses it holds back both the move and the
    // submit of that frame.
    firstRecorder->reactions["update"] = Reaction::Use;
    input.buttonsDown = {"Submit"};
    Key("Horizontal", -1.0f);
    Frame();
    EXPECT_EQ("update First", TakeNotes());

    firstRecorder->reactions.clear();
    // With the update left unused the move goes out; using the move in turn holds back the submit.
    firstRecorder->reactions["move"] = Reaction::Use;
    input.buttonsDown = {"Submit"};
    Key("Horizontal", -1.0f);
    Frame();
    EXPECT_EQ("update First, move First", TakeNotes());
    EXPECT_EQ(ES::MoveDirection::Left, vx::RefCast<ES::AxisEventData>(LastData())->moveDir);
}

TEST_F(NavigationTest, WithoutNavigationEventsOnlyTheUpdateIsSent)
{
    eventSystem->set_sendNavigationEvents(false);
    input.buttonsDown = {"Submit"};
    Key("Vertical", -1.0f);
    Frame();
    EXPECT_EQ("update First", TakeNotes());
}

TEST_F(NavigationTest, PressingElsewhereDeselectsAndPressingTheSelectedKeepsIt)
{
    // Placed only now, so the mouse has to reach it and hover before the press.
    Place(first, 10, 10);
    input.mouse = VE::Vector2(10, 10);
    Frame();
    EXPECT_EQ("update First", TakeNotes());  // the left pointer is made: no delta yet
    input.mouse = VE::Vector2(10.5f, 10);
    Frame();
    EXPECT_EQ("update First, enter First", TakeNotes());
    input.Press(0);
    Frame();
    EXPECT_EQ("update First, down First, init First", TakeNotes());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == first);
    // Released away from it: no click, and the hover leaves.
    input.Release(0);
    // Moved in the frame of the release: the up still goes to the pressed object, but the click
    // needs the pointer to be over it.
    input.mouse = VE::Vector2(40, 40);
    Frame();
    EXPECT_EQ("update First, up First, exit First", TakeNotes());
    // The mouse is over nothing, so the press clears the selection. The update still reaches First
    // beforehand, as it was selected when the frame began.
    input.Press(0);
    Frame();
    EXPECT_EQ("update First, deselect First", TakeNotes());
    EXPECT_FALSE(eventSystem->get_currentSelectedGameObject());
}

TEST_F(NavigationTest, TheModuleIsSupportedOnThisPlatformOnlyWhenAllowed)
{
    input.present = false;
    EXPECT_FALSE(module->IsModuleSupported());
    // Without a mouse present, this setting is what makes the module count as supported.
    module->set_allowActivationOnMobileDevice(true);
    EXPECT_TRUE(module->IsModuleSupported());
}
}

namespace UIEventTests
{
TEST_F(PointerInputTest, AButtonPressedAndReleasedInOneFrameClicksInThatFrame)
{
    vx::Ref<VE::GameObject> button = Make("Button");
    button->AddComponent<Recorder>();
    Place(button, 10, 10);
    MouseOver(10, 10);
    EXPECT_EQ("enter Button", TakeNotes());
    // Both flags are set for the same frame, and the press is handled before the release, so a
    // click shorter than a frame is not lost.
    input.down[0] = input.up[0] = true;
    Frame();
    EXPECT_EQ("down Button, init Button, up Button, click Button", TakeNotes());
}

TEST_F(PointerInputTest, WithoutTouchTheLeftButtonActsAsAFinger)
{
    input.touch = false;
    vx::Ref<ES::TouchInputModule> module = MakeEventSystem<ES::TouchInputModule>();
    EXPECT_FALSE(module->IsModuleSupported());
    module->set_allowActivationOnStandalone(true);
    vx::Ref<VE::GameObject> button = Make("Button");
    button->AddComponent<Recorder>();
    Place(button, 10, 10);
    input.mouse = VE::Vector2(10, 10);
    Frame();  // the module activates
    EXPECT_TRUE(eventSystem->get_currentInputModule() == module);
    // Presses are 0.2 s apart, a press frame and a release frame of 0.1 s, which is inside the
    // time for a series.
    for (int press = 1; press <= 2; ++press)
    {
        SCOPED_TRACE(press);
        input.Press(0);
        Frame(0.1f);
        EXPECT_EQ("enter Button, down Button, init Button", TakeNotes());
        // The mouse's pointer lasts: the second quick press continues the series.
        EXPECT_EQ(press, LeftPointer(module)->clickCount);
        input.Release(0);
        Frame(0.1f);
        EXPECT_EQ("up Button, click Button, exit Button", TakeNotes());
    }
    // Position 0 means the text starts with this; what follows it is left open.
    EXPECT_EQ(0u, module->ToString().ToUTF8().find("Input: Faked\n<b>Position</b>: (10.0, 10.0)\n"));
    // With no button held, moving over the button sends nothing.
    input.mouse = VE::Vector2(11, 10);
    Frame();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(PointerInputTest, AModuleWithoutPointersPrintsOnlyItsHeader)
{
    // No frame is run, so the module has made no pointer to print.
    vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
    EXPECT_EQ("<b>Pointer Input Module of type: </b>VexelEngine.EventSystems.StandaloneInputModule\n",
              module->ToString().ToUTF8());
}

TEST_F(PointerInputTest, AUIBehaviourIsActiveOnlyOnAnActiveObjectAndKnowsWhenDestroyed)
{
    vx::Ref<VE::GameObject> parent = Make("Parent");
    vx::Ref<VE::GameObject> child = Make("Child", parent);
    vx::Ref<Recorder> recorder = child->AddComponent<Recorder>();
    EXPECT_TRUE(recorder->IsActive());
    parent->SetActive(false);
    // The component's own flag is untouched by the parent; IsActive also takes the state of the
    // objects above into account.
    EXPECT_TRUE(recorder->get_enabled());
    EXPECT_FALSE(recorder->IsActive());
    EXPECT_FALSE(recorder->IsDestroyed());
    // The reference held here outlives the component, so the script object can still be asked
    // afterwards.
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(recorder));
    EXPECT_TRUE(recorder->IsDestroyed());
}
}
