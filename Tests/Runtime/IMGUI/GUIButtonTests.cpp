// The native button and label: press, release inside and outside, the
// far-away second release, drags, edges, the space key for the keyboard
// control, and the label's tooltip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIButton.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct Ev
{
    int type;
    float x, y;
    // Matters for key events only; 32 is the space.
    uint16_t character = 0;
};

// What one event did to the button at (10, 10, 100, 40).
struct Result
{
    bool clicked;
    // True when the event's type was turned into kUsed during the call.
    bool used;
    bool hot;  // the button holds the finger afterwards
    bool changed;
    // EXPECT_EQ needs this to compare whole results, and the stream operator below to print them
    // when they differ.
    bool operator==(const Result& o) const
    {
        return clicked == o.clicked && used == o.used && hot == o.hot && changed == o.changed;
    }
};

std::ostream& operator<<(std::ostream& out, const Result& r)
{
    return out << "clicked " << r.clicked << " used " << r.used << " hot " << r.hot << " changed " << r.changed;
}

class GUIButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupGUIState();
        InitGUIState();
        // Fetched only after InitGUIState, and not used once TearDown has cleaned the state up.
        state = &GetGUIState();
        state->SetHotControl(0);
        state->SetKeyboardControl(0);
    }
    void TearDown() override
    {
        state->SetHotControl(0);
        CleanupGUIState();
    }

    // One OnGUI call with the layout pass before it, as the manager runs it.
    Result Send(const Ev& ev)
    {
        // The result of the layout pass is dropped. Both passes use the same id list, so the
        // button keeps its id from one event to the next, which the hot control comparison relies
        // on.
        Run(InputEvent::kLayout, ev);
        return Run(ev.type, ev);
    }
    Result Run(int type, const Ev& ev)
    {
        InputEvent& event = state->GetCurrentEvent();
        // The event object is shared by all passes. Without Init, a kUsed type or an old character
        // from the previous pass could remain.
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(ev.x, ev.y);
        event.character = ev.character;
        state->GetClipState().BeginOnGUI(event);
        state->BeginOnGUI(list);
        const bool clicked = IMGUI::GUIButton(*state, Rectf(10, 10, 100, 40), content, style);
        // Read while the pass is still open, before EndOnGUI closes it.
        const bool changed = state->m_OnGUIState.m_Changed;
        state->EndOnGUI();
        state->GetClipState().EndOnGUI(event);
        // The button is the only control in the list, so the first id is its own; 0 stands for no
        // id.
        buttonID = list.GetIDs().empty() ? 0 : list.GetIDs().front().id;
        return Result{clicked, event.type == InputEvent::kUsed, state->GetHotControl() == buttonID, changed};
    }

    GUIState* state = nullptr;
    ObjectGUIState list;
    GUIContent content;
    GUIStyle style;
    int buttonID = 0;
};

struct ButtonCase
{
    const char* title;
    std::vector<std::pair<Ev, Result>> steps;
};

// The largest finite float, far outside any rectangle. It plays the second release that follows a
// finger's lift, which must do nothing because the hot control is already cleared.
const float kFar = 3.4028235e38f;

TEST_F(GUIButtonTest, ClicksAreDecidedAtTheRelease)
{
    // The button covers x from 10 up to but not including 110, and y from 10 up to but not
    // including 50. So (10, 10) and (109.5, 49.5) hit, while x = 110 or y = 50 miss. A hot button
    // uses drags and the release even outside its rectangle, but only a release inside counts as a
    // click and sets the changed flag.
    const ButtonCase cases[] = {
        {"down and up inside",
         {{{InputEvent::kMouseDown, 20, 20}, {false, true, true, false}},
          {{InputEvent::kMouseUp, 30, 30}, {true, true, false, true}},
          {{InputEvent::kMouseUp, kFar, kFar}, {false, false, false, false}}}},
        {"down inside, dragged and lifted outside",
         {{{InputEvent::kMouseDown, 20, 20}, {false, true, true, false}},
          {{InputEvent::kMouseDrag, 500, 20}, {false, true, true, false}},
          {{InputEvent::kMouseUp, 500, 20}, {false, true, false, false}},
          {{InputEvent::kMouseUp, kFar, kFar}, {false, false, false, false}}}},
        {"down outside, up inside",
         {{{InputEvent::kMouseDown, 5, 5}, {false, false, false, false}},
          {{InputEvent::kMouseUp, 20, 20}, {false, false, false, false}}}},
        {"right and bottom edges are outside",
         {{{InputEvent::kMouseDown, 110, 20}, {false, false, false, false}},
          {{InputEvent::kMouseDown, 20, 50}, {false, false, false, false}},
          {{InputEvent::kMouseDown, 10, 10}, {false, true, true, false}},
          {{InputEvent::kMouseUp, 109.5f, 49.5f}, {true, true, false, true}}}},
        {"a drag of a button that is not hot is left alone",
         {{{InputEvent::kMouseDrag, 20, 20}, {false, false, false, false}}}},
        {"space clicks only the keyboard control",
         {{{InputEvent::kKeyDown, 0, 0, 32}, {false, false, false, false}}}},
    };
    for (const ButtonCase& test : cases)
    {
        SCOPED_TRACE(test.title);
        // Keeps a case that failed halfway from handing its hot button to the next one.
        state->SetHotControl(0);
        int index = 0;
        for (const auto& step : test.steps)
            EXPECT_EQ(step.second, Send(step.first)) << "step " << index++;
    }
}

TEST_F(GUIButtonTest, SpaceClicksTheButtonThatHasKeyboardFocus)
{
    // The id exists only after a pass has run, so a layout pass comes first and the focus is given
    // afterwards.
    Send({InputEvent::kLayout, 0, 0});
    state->SetKeyboardControl(buttonID);
    // The key clicks at once on key down and never makes the button hot. Character 33, one past
    // the space, is ignored despite the focus.
    EXPECT_EQ((Result{true, true, false, true}), Send({InputEvent::kKeyDown, 0, 0, 32}));
    EXPECT_EQ((Result{false, false, false, false}), Send({InputEvent::kKeyDown, 0, 0, 33}));
}

TEST_F(GUIButtonTest, ADisabledButtonIgnoresThePress)
{
    InputEvent& event = state->GetCurrentEvent();
    event.Init();
    event.type = InputEvent::kMouseDown;
    event.mousePosition = Vector2f(20, 20);
    state->GetClipState().BeginOnGUI(event);
    state->BeginOnGUI(list);
    // Set by hand between BeginOnGUI and the button, which Run leaves no room for; hence the steps
    // are written out here.
    state->m_OnGUIState.m_Enabled = 0;
    EXPECT_FALSE(IMGUI::GUIButton(*state, Rectf(10, 10, 100, 40), content, style));
    // The event must keep its type, so that a control drawn later can still react to the press.
    EXPECT_EQ(InputEvent::kMouseDown, event.type);
    EXPECT_EQ(0, state->GetHotControl());
    state->EndOnGUI();
}

TEST_F(GUIButtonTest, ALabelSetsTheMouseTooltipOnlyInRepaintUnderTheFinger)
{
    GUIContent label;
    label.m_Tooltip = UTF16String("tip");
    struct Case
    {
        int type;
        float x;
        bool tooltip;
    };
    // The label spans x from 10 to 110: 20 is under the finger, 200 is not. The press at 20 shows
    // that being inside is not enough without a repaint.
    const Case cases[] = {
        {InputEvent::kRepaint, 20, true},
        {InputEvent::kRepaint, 200, false},
        {InputEvent::kMouseDown, 20, false},
    };
    for (const Case& test : cases)
    {
        InputEvent& event = state->GetCurrentEvent();
        event.Init();
        event.type = test.type;
        event.mousePosition = Vector2f(test.x, 20);
        state->GetClipState().BeginOnGUI(event);
        state->BeginOnGUI(list);
        IMGUI::GUILabel(*state, Rectf(10, 10, 100, 40), label, style);
        EXPECT_EQ(test.tooltip, state->m_OnGUIState.m_MouseTooltip != nullptr) << test.type << " " << test.x;
        state->EndOnGUI();
        // EndOnGUI sets the pointer back to null, so no tooltip outlives its pass.
        EXPECT_EQ(nullptr, state->m_OnGUIState.m_MouseTooltip);
    }
}

// The script content the natives below are given: only this object is a
// content to the stand-in reader, with a tooltip.
vx::ScriptObject* gButtonTestScriptContent = nullptr;
// Globals, because the reader is installed as a plain function pointer and cannot capture. They
// own nothing; the test's local references keep both objects alive.
const vx::StringObject* gButtonTestTooltip = nullptr;
bool ReadButtonTestContent(const ScriptingObjectPtr& object, ScriptGUIContentFields& fields)
{
    if (object.Get() != gButtonTestScriptContent)
        return false;
    // Only the tooltip is filled in; the other fields stay as the caller passed them.
    fields.m_Tooltip = gButtonTestTooltip;
    return true;
}

// The label and button natives convert their content only to draw it, yet
// name a null content in every event, and a button takes one control id.
TEST_F(GUIButtonTest, LabelAndButtonNativesReadTheContentToDrawAndNameANullOneInEveryEvent)
{
    const ScriptingObjectPtr scriptContent = vx::New<vx::NativeOwnedObject>();
    const vx::Ref<vx::StringObject> tooltip = vx::New<vx::StringObject>(u"tip");
    gButtonTestScriptContent = scriptContent.Get();
    gButtonTestTooltip = tooltip.Get();
    SetScriptGUIContentReader(&ReadButtonTestContent);
    struct Case
    {
        int type;
        bool button;
        bool nullContent;
        bool tooltip;  // the content was read: its tooltip is under the finger
    };
    // A tooltip is expected in just two rows, the repaints with a real content. Layout and press
    // rows with a real content expect none, as nothing is drawn then.
    const Case cases[] = {
        {InputEvent::kLayout, false, false, false},  {InputEvent::kLayout, true, false, false},
        {InputEvent::kLayout, false, true, false},   {InputEvent::kLayout, true, true, false},
        {InputEvent::kMouseDown, true, false, false}, {InputEvent::kMouseDown, true, true, false},
        {InputEvent::kRepaint, false, false, true},  {InputEvent::kRepaint, true, false, true},
        {InputEvent::kRepaint, false, true, false},  {InputEvent::kRepaint, true, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.type) + (test.button ? " button" : " label") +
                     (test.nullContent ? " null" : ""));
        // A fresh list per case, so that its size at the end counts the ids of this one call.
        ObjectGUIState ids;
        InputEvent& event = state->GetCurrentEvent();
        event.Init();
        event.type = test.type;
        event.mousePosition = Vector2f(500, 500);
        state->GetClipState().BeginOnGUI(event);
        state->BeginOnGUI(ids);
        // The finger over the control after the clip's start, so that a
        // press lands on nothing the test did not place.
        event.mousePosition = Vector2f(20, 20);
        const ScriptingObjectPtr content = test.nullContent ? ScriptingObjectPtr() : scriptContent;
        // The natives take the style as the address of the native record.
        const intptr_t styleAddress = reinterpret_cast<intptr_t>(&style);
        // Lives for one case only, so the count below is either 0 or 1.
        ScopedLogCapture capture;
        if (test.button)
            GUI_CUSTOM_INTERNAL_CALL_DoButton(Rectf(10, 10, 100, 40), content, styleAddress);
        else
            GUI_CUSTOM_INTERNAL_CALL_DoLabel(Rectf(10, 10, 100, 40), content, styleAddress);
        EXPECT_EQ(test.tooltip, state->m_OnGUIState.m_MouseTooltip != nullptr);
        EXPECT_EQ(test.nullContent ? 1 : 0, capture.Count("GUIContent is null. Use GUIContent.none."));
        // The press rows can leave the button hot, and its id belongs to a list that ends with
        // this case.
        state->SetHotControl(0);
        state->EndOnGUI();
        state->GetClipState().EndOnGUI(event);
        EXPECT_EQ(size_t(test.button ? 1 : 0), ids.GetIDs().size());
    }
    // The reader stays installed until replaced, so it is taken out before the objects it compares
    // against go away.
    SetScriptGUIContentReader(nullptr);
    gButtonTestScriptContent = nullptr;
    gButtonTestTooltip = nullptr;
}
}  // namespace
