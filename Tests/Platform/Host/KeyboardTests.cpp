// The on-screen keyboard's state machine: show, the platform's
// notifications, Done, Cancel (which gives back the opening text), the
// system taking the keyboard away, the hide-input rules per keyboard type,
// the edit bar's place and rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/MainRunLoop.h"

namespace
{
// A platform that shows its keyboard in the bottom 200 points of a 320
// point high view as soon as an input gets the focus, and takes it away
// when the focus goes, as the system does.
class FakeKeyboardPlatform : public KeyboardPlatform
{
public:
    // Calls straight back into the delegate, so the show or hide notification arrives while the
    // delegate is still inside its own focus change. The event is recorded first, which keeps the
    // list in the order of the calls.
    void InputFocusChanged(KeyboardInput&, bool focused) override
    {
        events.push_back(focused ? "focus" : "blur");
        KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
        if (focused)
        {
            // The top edge at 120 plus the height of 200 gives 320, the height of the view. The
            // edit bar positions expected further down are all measured from this 120.
            const KeyboardRect frame{0, 120, 480, 200};
            keyboard.keyboardDidShow(&frame);
        }
        else
            keyboard.keyboardWillHide();
    }
    float GameViewHeight() const override { return 320.0f; }
    float StatusBarHeight() const override { return statusBar; }
    float DeviceDPI() const override { return dpi; }

    std::vector<std::string> events;
    float statusBar = 0.0f;
    // Above 300, which selects the lower of the two multi-line edit bars.
    float dpi = 326.0f;
};

// The delegate, the hide-input request and the queue of pending work are shared by the whole
// process, so each test clears them both before and after itself.
class KeyboardTest : public ::testing::Test
{
public:
    // The three flags are compared together, so that a failure shows the whole state. Public,
    // because the stream operator outside the class names it.
    struct State
    {
        bool active, done, canceled;
        bool operator==(const State& o) const { return active == o.active && done == o.done && canceled == o.canceled; }
    };

protected:
    void SetUp() override
    {
        KeyboardDelegate::Destroy();
        // The request lives outside the delegate and outlasts it, so destroying the delegate does
        // not clear it.
        ResetKeyboardHideInputRequest();
        // Work left in the queue by an earlier test would run at this test's first turn of the run
        // loop.
        ClearPendingTurnWork();
        KeyboardDelegate::SetPlatform(&platform);
    }
    void TearDown() override
    {
        // The platform is a member of the fixture and dies with it, so the delegate's pointer to
        // it has to be taken back here.
        KeyboardDelegate::SetPlatform(nullptr);
        KeyboardDelegate::Destroy();
        ResetKeyboardHideInputRequest();
        ClearPendingTurnWork();
    }

    // Opens a keyboard as the engine does and lets the run loop show it.
    void Open(unsigned type, bool multiline, const char* text = "initial")
    {
        VexelKeyboard_Show(type, true, multiline, false, false, text, "name?");
        // Show only queues the opening. Without this turn the keyboard is active but its input is
        // not yet being edited.
        RunPendingTurnWork();
    }

    // Goes through the engine's functions and not through the delegate, so it also works while no
    // delegate exists.
    static State Flags() { return {VexelKeyboard_IsActive(), VexelKeyboard_IsDone(), VexelKeyboard_WasCanceled()}; }

    static std::string Text()
    {
        std::string text;
        VexelKeyboard_GetText(&text);
        return text;
    }

    FakeKeyboardPlatform platform;
};

// Stands in the same namespace as State so that the test library finds it by argument-dependent
// lookup and prints flags in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyboardTest::State& s)
{
    return out << "{active " << s.active << " done " << s.done << " canceled " << s.canceled << "}";
}
}

TEST_F(KeyboardTest, TheFlagsFollowShowTheFinishingPathsAndTheSystemsHide)
{
    using Action = void (*)();
    struct Case
    {
        const char* title;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        Action finish;
        State afterFinish;
        const char* text;
    };
    // Cancel sets done as well as canceled, so canceled is what tells it from a normal end. It is
    // also the one row that loses the typed text. When the system hides the keyboard nothing is
    // finished: the input stays active and keeps its text.
    const Case cases[] = {
        {"Done", [] { KeyboardDelegate::Instance().textInputDone(); }, {false, true, false}, "initial typed"},
        {"return key", [] { EXPECT_TRUE(KeyboardDelegate::Instance().textFieldShouldReturn()); }, {false, true, false},
         "initial typed"},
        {"Cancel", [] { KeyboardDelegate::Instance().textInputCancel(); }, {false, true, true}, "initial"},
        {"hide from the engine", [] { VexelKeyboard_Hide(); }, {false, true, false}, "initial typed"},
        {"the system takes the keyboard away", [] { KeyboardDelegate::Instance().keyboardWillHide(); },
         {true, false, false}, "initial typed"},
        // A window draws no keyboard: a click there leaves the text as the
        // return key does.
        {"a click in a window", [] { EXPECT_TRUE(HostInput::FinishOnScreenTyping()); }, {false, true, false},
         "initial typed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Before any keyboard exists every flag is false.
        EXPECT_EQ((State{false, false, false}), Flags());
        // Called directly and not through Open, because the state between the request and the next
        // turn is what is checked here.
        VexelKeyboard_Show(kKeyboardDefault, true, false, false, false, "initial", "name?");
        EXPECT_EQ((State{true, false, false}), Flags());
        EXPECT_FALSE(KeyboardDelegate::Instance().isInputViewStillEditing());  // shown on a later turn
        RunPendingTurnWork();
        EXPECT_TRUE(KeyboardDelegate::Instance().isInputViewStillEditing());
        // Makes the text differ from the opening one; otherwise Cancel could not be told from Done
        // by the text.
        KeyboardDelegate::Instance().InsertText(" typed");
        c.finish();
        EXPECT_EQ(c.afterFinish, Flags());
        EXPECT_EQ(c.text, Text());
        // A finished keyboard leaves nothing to finish.
        if (!c.afterFinish.active)
        {
            // Returns false when no typing is in progress. The system's hide is left out, since it
            // leaves the keyboard active.
            EXPECT_FALSE(HostInput::FinishOnScreenTyping());
        }
        // The next row starts by expecting all flags false, which needs the finished keyboard
        // gone.
        KeyboardDelegate::Destroy();
    }
}

TEST_F(KeyboardTest, ANewShowWhileActiveHidesFirstAndClearsDoneAndCancelled)
{
    Open(kKeyboardDefault, false);
    KeyboardDelegate::Instance().textInputCancel();
    EXPECT_TRUE(VexelKeyboard_WasCanceled());
    // Drops the focus and blur of the first keyboard, so that the list shows the second opening
    // alone.
    platform.events.clear();
    Open(kKeyboardURL, false, nullptr);
    EXPECT_EQ((State{true, false, false}), Flags());
    EXPECT_EQ("", Text());  // a null text opens empty
    EXPECT_EQ("name?", KeyboardDelegate::Instance().TextField().placeholder);
    // The cancelled keyboard was no longer active, so this show had nothing to hide and there is
    // no blur before the focus.
    EXPECT_EQ(std::vector<std::string>{"focus"}, platform.events);

    // Opening again while active takes the focus away first.
    Open(kKeyboardDefault, true, "second");
    // The list was not cleared in between: its first entry belongs to the show before.
    EXPECT_EQ((std::vector<std::string>{"focus", "blur", "focus"}), platform.events);
    EXPECT_EQ("second", Text());
    EXPECT_TRUE(KeyboardDelegate::Instance().IsMultiline());
}

// The number, phone and name-phone pads have no return key. Typing there could not be ended
// without the edit bar, so the request to hide it is ignored.
TEST_F(KeyboardTest, HideInputHidesTheEditBarOnlyForKeyboardsWithAReturnKey)
{
    struct Case
    {
        unsigned type;
        bool hidden;
    };
    const Case cases[] = {{kKeyboardDefault, true},    {kKeyboardASCIICapable, true}, {kKeyboardNumbersAndPunctuation, true},
                          {kKeyboardURL, true},        {kKeyboardNumberPad, false},   {kKeyboardPhonePad, false},
                          {kKeyboardNamePhonePad, false}, {kKeyboardEmailAddress, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Made before the show, so the request is kept and applied when the keyboard opens.
        VexelKeyboard_SetInputHidden(true);
        Open(c.type, false);
        KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
        EXPECT_EQ(c.hidden, keyboard.IsInputHidden());
        EXPECT_EQ(c.hidden, keyboard.IsEditViewHidden());
        // With the bar hidden the return key is what ends the typing, and it is labelled Done.
        EXPECT_EQ(c.hidden ? kReturnKeyDone : kReturnKeyDefault, keyboard.TextField().returnKeyType);
        // While a keyboard is active the change takes effect at once, without a new show.
        VexelKeyboard_SetInputHidden(false);
        EXPECT_FALSE(keyboard.IsInputHidden());
        EXPECT_FALSE(keyboard.IsEditViewHidden());
        EXPECT_EQ(kReturnKeyDefault, keyboard.TextField().returnKeyType);
        VexelKeyboard_Hide();
    }
}

TEST_F(KeyboardTest, AHideInputRequestWhileNoKeyboardIsActiveWaitsForTheNextShow)
{
    VexelKeyboard_SetInputHidden(true);
    // Asking must not create the delegate; the request is stored apart from it until a keyboard
    // opens.
    EXPECT_EQ(nullptr, KeyboardDelegate::InstancePtr());
    Open(kKeyboardDefault, false);
    EXPECT_TRUE(KeyboardDelegate::Instance().IsInputHidden());
}

TEST_F(KeyboardTest, TheEditBarSitsAboveTheKeyboardAndTheAreaCoversBoth)
{
    struct Case
    {
        bool multiline;
        float dpi, statusBar;
        KeyboardRect edit;
    };
    // The bar's top is the keyboard's top less the bar's height: 120 - 75 = 45, 120 - 100 = 20 and
    // 120 - 48 = 72. In the last row the status bar moves it up further: 72 - 20.7 would be 51.3,
    // but the bar lies on a whole point, 52.
    const Case cases[] = {
        {true, 326, 0, {0, 45, 480, 75}},    // above 300 dpi: 75 points high
        {true, 163, 0, {0, 20, 480, 100}},   // else 100
        {false, 326, 0, {0, 72, 480, 48}},   // the single-line edit bar
        {false, 326, 20.7f, {0, 52, 480, 48}},
    };
    for (const Case& c : cases)
    {
        platform.dpi = c.dpi;
        platform.statusBar = c.statusBar;
        Open(kKeyboardDefault, c.multiline);
        KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
        EXPECT_EQ(c.edit, keyboard.EditViewFrame()) << c.multiline << " " << c.dpi;
        EXPECT_FALSE(keyboard.IsEditViewHidden());
        const KeyboardRect area = keyboard.queryArea();
        EXPECT_EQ(c.edit.y, area.y);
        // The area reaches from the bar down to the bottom of the view. In the status bar row this
        // includes the gap between the bar's lower edge at 100 and the keyboard at 120.
        EXPECT_EQ(120.0f + 200.0f, area.y + area.height);
        if (!c.multiline)
        {
            // The single-line field is 154 points narrower than the view. The result, 326, is a
            // width and only happens to equal the density.
            EXPECT_EQ(480.0f - 154.0f, keyboard.TextField().frame.width);
        }
        VexelKeyboard_Hide();
    }
}

TEST_F(KeyboardTest, AKeyboardMovingOffTheBottomCountsAsHidden)
{
    Open(kKeyboardDefault, false);
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    // Its top lies exactly at the view's height of 320, so no part of it is visible. This is the
    // edge case of being off the bottom.
    const KeyboardRect away{0, 320, 480, 200};
    keyboard.keyboardDidChangeFrame(&away);
    EXPECT_TRUE(keyboard.IsEditViewHidden());
    EXPECT_EQ(KeyboardRect(), keyboard.queryArea());
    EXPECT_TRUE(VexelKeyboard_IsActive());  // the input still has the focus
    const KeyboardRect back{0, 100, 480, 220};
    keyboard.keyboardDidChangeFrame(&back);
    EXPECT_FALSE(keyboard.IsEditViewHidden());
    // The bar follows the new top: 100 - 48 = 52.
    EXPECT_EQ(100.0f, keyboard.queryArea().y + 48.0f);
    // A notification without a frame, or before any show, is ignored.
    KeyboardDelegate::Destroy();
    KeyboardDelegate::Instance().keyboardDidShow(nullptr);
    KeyboardDelegate::Instance().keyboardDidShow(&back);
    EXPECT_FALSE(VexelKeyboard_IsActive());
}

// Rotation hides the bar but does not end the typing, so the same input is being edited again once
// the rotation is over.
TEST_F(KeyboardTest, RotationHidesTheEditBarUntilItEndsAndSetActiveReopensEmpty)
{
    Open(kKeyboardDefault, false);
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(KeyboardDelegate::Instance().IsRotating());
    EXPECT_FALSE(KeyboardDelegate::Instance().isInputViewStillEditing());
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(KeyboardDelegate::Instance().IsRotating());
    EXPECT_TRUE(KeyboardDelegate::Instance().isInputViewStillEditing());

    // The engine's keyboard object: the text typed is gone after setActive.
    KeyboardDelegate::Destroy();
    // The constructor itself asks for the keyboard; the turn of the run loop after it makes the
    // input ready for typing.
    KeyboardOnScreen screenKeyboard("hello", kKeyboardDefault, true, false, false, false, "");
    RunPendingTurnWork();
    KeyboardDelegate::Instance().InsertText("!");
    EXPECT_EQ("hello!", screenKeyboard.getText());
    KeyboardDelegate::Instance().DeleteBackward();
    // In UTF-8 the last letter is the two bytes C3 A9. Deleting a single byte would leave half a
    // character at the end of the text.
    screenKeyboard.setText("caf\xC3\xA9");
    KeyboardDelegate::Instance().DeleteBackward();  // one character, two bytes
    EXPECT_EQ("caf", screenKeyboard.getText());
    screenKeyboard.setActive(false);
    EXPECT_TRUE(screenKeyboard.isDone());
    screenKeyboard.setActive(true);
    RunPendingTurnWork();
    // Activating again opens a new, empty keyboard and does not resume the old one, so the text
    // has to be fetched before setActive(true).
    EXPECT_EQ("", screenKeyboard.getText());
    EXPECT_TRUE(screenKeyboard.isActive());
    // The static call ends the same keyboard that the object reports on.
    KeyboardOnScreen::Hide();
    EXPECT_TRUE(screenKeyboard.isDone());
}
