// Control ids handed out from per-script hint lists, keyboard-focus
// cycling, and the event filters for the GUI and for one control (the hot
// and keyboard control rules).
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"

namespace
{
// Fixture with a newly made GUI state for each test. Tests play scripts through Call, which stands
// for one OnGUI run, and read the ids it hands back or the entries left in the script's list.
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupGUIState();
        InitGUIState();
        state = &GetGUIState();
        state->SetHotControl(0);
    }
    void TearDown() override
    {
        // The hot control is cleared through the state pointer, so this has to come before the
        // cleanup; the pointer is not used after it.
        state->SetHotControl(0);
        CleanupGUIState();
    }
    // One OnGUI call of a script over its list for an event type.
    std::vector<int> Call(ObjectGUIState& list, int type, const std::vector<int>& hints, int focus = kNativeFocus)
    {
        // The type is set before BeginOnGUI so that the whole run, its beginning included, sees
        // the same event type.
        state->GetCurrentEvent().type = type;
        state->BeginOnGUI(list);
        std::vector<int> ids;
        for (int hint : hints)
            ids.push_back(state->GetControlID(hint, focus));
        state->EndOnGUI();
        return ids;
    }
    GUIState* state = nullptr;
};

TEST_F(GUIStateTest, LayoutCreatesIdsThatLaterEventsFindAgain)
{
    ObjectGUIState list;
    // Hint 7 appears twice on purpose. Equal hints are told apart by the order of the calls, so
    // with a first id of n the three controls get n, n+1 and n+2, and the later events must find
    // these same entries and not make new ones.
    const std::vector<int> layout = Call(list, InputEvent::kLayout, {7, 7, 9});
    EXPECT_EQ(layout[0] + 1, layout[1]);
    EXPECT_EQ(layout[1] + 1, layout[2]);
    EXPECT_EQ(layout, Call(list, InputEvent::kMouseDown, {7, 7, 9}));
    EXPECT_EQ(layout, Call(list, InputEvent::kRepaint, {7, 7, 9}));
    // A used event hands out -1 and moves no cursor.
    EXPECT_EQ(std::vector<int>({-1, -1, -1}), Call(list, InputEvent::kUsed, {7, 7, 9}));
    // Still three entries after four runs: neither the matching events nor the used one has added
    // any.
    EXPECT_EQ(3u, list.GetIDs().size());
}

TEST_F(GUIStateTest, AControlSeenOnlyInSomeEventsGetsItsOwnEntryAndIdsStayStablePerKind)
{
    ObjectGUIState list;
    const std::vector<int> layout = Call(list, InputEvent::kLayout, {1, 2});
    // The layout leaves entries for hints 1 and 2. In the repaint 1 is found, 5 is not and is
    // appended; the search for 2 goes on from there, past the old entry for 2, so another is
    // appended. The list now holds hints 1, 2, 5, 2, and both kinds of event find their own path
    // through it again.
    const std::vector<int> repaint = Call(list, InputEvent::kRepaint, {1, 5, 2});
    EXPECT_EQ(layout[0], repaint[0]);
    // The new control goes to the end; the one after it too.
    EXPECT_GT(repaint[1], layout[1]);
    EXPECT_GT(repaint[2], repaint[1]);
    EXPECT_EQ(repaint, Call(list, InputEvent::kRepaint, {1, 5, 2}));
    EXPECT_EQ(layout, Call(list, InputEvent::kLayout, {1, 2}));
}

TEST_F(GUIStateTest, AControlsRectangleIsKeptOnlyForFocusableControlsOutsideLayoutAndUsedEvents)
{
    struct Case
    {
        int type;
        int focus;
        bool kept;
    };
    // The last field tells whether the rectangle passed with the id must end up in the entry.
    // Focus 3 stands for a value other than the three named kinds, and it counts as focusable.
    const Case cases[] = {
        {InputEvent::kRepaint, kKeyboardFocus, true}, {InputEvent::kMouseDown, 3, true},
        {InputEvent::kLayout, kKeyboardFocus, false}, {InputEvent::kUsed, kKeyboardFocus, false},
        {InputEvent::kRepaint, kNativeFocus, false},  {InputEvent::kRepaint, kPassiveFocus, false},
    };
    for (const Case& test : cases)
    {
        ObjectGUIState list;
        // This first layout passes no rectangle, so the entries start at the unset value of -1 in
        // all four fields. Two controls are used so that a rectangle stored in the wrong entry
        // shows.
        Call(list, InputEvent::kLayout, {4, 8}, test.focus);
        state->GetCurrentEvent().type = test.type;
        state->BeginOnGUI(list);
        state->GetControlID(4, test.focus, Rectf(1, 2, 3, 4));
        state->GetControlID(8, test.focus, Rectf(5, 6, 7, 8));
        state->EndOnGUI();
        const Rectf none(-1, -1, -1, -1);
        EXPECT_EQ(test.kept ? Rectf(1, 2, 3, 4) : none, list.GetIDs()[0].rect) << test.type << " " << test.focus;
        EXPECT_EQ(test.kept ? Rectf(5, 6, 7, 8) : none, list.GetIDs()[1].rect) << test.type << " " << test.focus;
    }
}

TEST_F(GUIStateTest, OutsideOnGUITheSharedCounterIsUsed)
{
    const int first = state->GetControlID(3, kNativeFocus);
    EXPECT_EQ(first + 1, state->GetControlID(3, kNativeFocus));
    // Both ids came from the counter, which now stands one past the last id given out; no script
    // list is involved.
    EXPECT_EQ(first + 2, GetPersistentGUIState().m_NextControlID);
}

TEST_F(GUIStateTest, TabCyclingWalksTheFocusableIdsOfEveryList)
{
    ObjectGUIState a, b;
    // Ids: a gets 2 focusable controls, b one; a passive control never counts.
    const std::vector<int> ia = Call(a, InputEvent::kLayout, {1, 1}, kKeyboardFocus);
    // A second layout of the same list with a new hint appends a passive entry behind the two
    // focusable ones. Tab from ia[1] must therefore pass over it to reach ib[0].
    Call(a, InputEvent::kLayout, {4}, kPassiveFocus);
    const std::vector<int> ib = Call(b, InputEvent::kLayout, {2}, kKeyboardFocus);
    struct Case
    {
        int focus;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {ia[1], true, ib[0]},   // no next in a: b's first
        {ib[0], true, ia[0]},   // wraps around
        {ia[0], false, ib[0]},  // backwards wraps to the last list's last
        {ia[0], true, ia[1]},
        {ia[1], false, ia[0]},
        {0, true, ia[0]},       // nothing focused: the first list's first
        {0, false, ib[0]},      // backwards: the last list's last
    };
    for (const Case& test : cases)
    {
        state->SetKeyboardControl(test.focus);
        // Each case replays a key-down run over both lists before cycling, as when a key really
        // arrives. The order of the lists handed to the cycle is the order walked, which decides
        // what first and last mean.
        Call(a, InputEvent::kKeyDown, {1, 1}, kKeyboardFocus);
        Call(b, InputEvent::kKeyDown, {2}, kKeyboardFocus);
        state->CycleKeyboardFocus({&a, &b}, test.forward);
        EXPECT_EQ(test.expected, state->GetKeyboardControl()) << test.focus << " " << test.forward;
    }
}

TEST_F(GUIStateTest, TabCyclingWithoutFocusableControlsClearsTheKeyboardControl)
{
    ObjectGUIState a;
    Call(a, InputEvent::kLayout, {1, 2}, kNativeFocus);
    state->SetKeyboardControl(5);
    Call(a, InputEvent::kKeyDown, {1, 2}, kNativeFocus);
    // The focus of 5 belongs to no focusable entry and there is nothing to move to, so it drops to
    // 0 and does not stay on a control that cannot be reached. An empty set of lists gives 0 as
    // well.
    state->CycleKeyboardFocus({&a}, true);
    EXPECT_EQ(0, state->GetKeyboardControl());
    state->CycleKeyboardFocus({}, true);
    EXPECT_EQ(0, state->GetKeyboardControl());
}

TEST_F(GUIStateTest, NamedControlsTakeTheNextNonPassiveId)
{
    ObjectGUIState a;
    state->GetCurrentEvent().type = InputEvent::kLayout;
    state->BeginOnGUI(a);
    // The name waits in the per-OnGUI state until a control takes it, so it is set after
    // BeginOnGUI. The passive control asks for its id first and must leave the name for the next
    // one.
    state->m_OnGUIState.m_NameOfNextKeyboardControl = std::make_unique<std::string>("field");
    state->GetControlID(1, kPassiveFocus);
    const int id = state->GetControlID(2, kKeyboardFocus);
    state->EndOnGUI();
    ASSERT_NE(nullptr, state->m_MultiFrameGUIState.m_NamedKeyControlList);
    const IMGUI::NamedControl* named = state->m_MultiFrameGUIState.m_NamedKeyControlList->Find("field");
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(id, named->ID);
    // No window is open around the control, which is recorded as window -1.
    EXPECT_EQ(-1, named->windowID);
}

// The filters, as a table over the enabled flag, the finger inside or
// outside the visible clip, the hot control and the keyboard control.
TEST_F(GUIStateTest, EventFiltersFollowTheHotAndKeyboardControlRules)
{
    // One row of the table. The control field is the id that asks; hot and keyboard are the ids
    // holding those roles, with 0 for nobody. The last two fields are the types expected from the
    // filter for the whole GUI and from the one for that control.
    struct Case
    {
        const char* title;
        int type;
        bool enabled;
        bool inside;
        int hot;
        int keyboard;
        int control;
        int forGUI;
        int forControl;
    };
    const int I = InputEvent::kIgnore;
    // The two answers may differ. With the finger outside and control 5 hot, a release is ignored
    // for the GUI as a whole, yet control 5 still gets kMouseUp so that it can let go, while
    // control 6 gets kIgnore. A drag outside is the reverse for control 6: the GUI keeps it and
    // the control does not.
    const Case cases[] = {
        {"disabled keeps repaint", InputEvent::kRepaint, false, true, 0, 0, 5, InputEvent::kRepaint, InputEvent::kRepaint},
        {"disabled keeps layout", InputEvent::kLayout, false, true, 0, 0, 5, InputEvent::kLayout, InputEvent::kLayout},
        {"disabled keeps used", InputEvent::kUsed, false, true, 0, 0, 5, InputEvent::kUsed, InputEvent::kUsed},
        {"disabled ignores a press", InputEvent::kMouseDown, false, true, 0, 0, 5, I, I},
        {"disabled ignores keys", InputEvent::kKeyDown, false, true, 0, 0, 5, I, I},
        {"outside ignores a press", InputEvent::kMouseDown, true, false, 0, 0, 5, I, I},
        {"outside keeps a drag", InputEvent::kMouseDrag, true, false, 0, 0, 5, InputEvent::kMouseDrag, InputEvent::kMouseDrag},
        {"inside keeps a press", InputEvent::kMouseDown, true, true, 0, 0, 5, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"hot control sees its release outside", InputEvent::kMouseUp, true, false, 5, 0, 5, I, InputEvent::kMouseUp},
        {"others miss the release outside", InputEvent::kMouseUp, true, false, 5, 0, 6, I, I},
        {"hot control sees its drag outside", InputEvent::kMouseDrag, true, false, 5, 0, 5, InputEvent::kMouseDrag, InputEvent::kMouseDrag},
        {"others miss the drag outside", InputEvent::kMouseDrag, true, false, 5, 0, 6, InputEvent::kMouseDrag, I},
        {"inside everyone sees mouse events", InputEvent::kMouseUp, true, true, 5, 0, 6, InputEvent::kMouseUp, InputEvent::kMouseUp},
        {"hot and disabled ignores mouse", InputEvent::kMouseUp, false, true, 5, 0, 5, I, I},
        {"keys outside reach the keyboard control", InputEvent::kKeyDown, true, false, 5, 6, 6, InputEvent::kKeyDown, InputEvent::kKeyDown},
        {"keys outside miss other controls", InputEvent::kKeyDown, true, false, 5, 6, 7, InputEvent::kKeyDown, I},
        {"keys outside reach the hot control", InputEvent::kKeyDown, true, false, 5, 6, 5, InputEvent::kKeyDown, InputEvent::kKeyDown},
        {"hot and disabled ignores keys", InputEvent::kScrollWheel, false, true, 5, 0, 5, I, I},
        {"hot keeps other types when disabled", InputEvent::kRepaint, false, false, 5, 0, 6, InputEvent::kRepaint, InputEvent::kRepaint},
        {"hot keeps commands when disabled", InputEvent::kExecuteCommand, false, false, 5, 0, 6, I, InputEvent::kExecuteCommand},
    };
    for (const Case& test : cases)
    {
        InputEvent& event = state->GetCurrentEvent();
        // One event object serves all rows, so it is reset before each of them to keep a row from
        // inheriting fields of the last.
        event.Init();
        // A finger at (5, 5) inside the root clip, or far outside a clip.
        event.mousePosition = test.inside ? Vector2f(5, 5) : Vector2f(-50000, 5);
        event.type = test.type;
        // The clip works from the finger's position, so it begins after the position is set. The
        // type is assigned again afterwards, so the filters read the row's type whatever this call
        // leaves in the event.
        state->GetClipState().BeginOnGUI(event);
        event.type = test.type;
        state->m_OnGUIState.m_Enabled = test.enabled ? 1 : 0;
        state->SetHotControl(test.hot);
        state->SetKeyboardControl(test.keyboard);
        EXPECT_EQ(test.forGUI, IMGUI::GetEventType(*state, event)) << test.title;
        EXPECT_EQ(test.forControl, IMGUI::GetEventTypeForControl(*state, event, test.control)) << test.title;
    }
}
}  // namespace
