// The GUI manager's dispatch: layout before every event, input front to
// back until used, repaint back to front, used events leave the queue, an
// unused press clears keyboard focus, Tab cycles it, clients added or
// removed while a pass walks them, and the player loop's GUI steps.
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIButton.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/IMGUI/GUITestScripts.h"

namespace
{
using Log = std::vector<std::string>;

// Fixture that gives a test a fresh manager, an empty event queue and no hot control. The scripts
// it registers append "name:Event" lines to one shared log, so the order of dispatch across
// scripts can be compared as a single list.
class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A manager may already exist when the test begins, so it is torn down before a new one is
        // made. The hot control and the queue are reached through other accessors than the
        // manager, so they are reset explicitly.
        CleanupGUIManager();
        InitGUIManager();
        GetPersistentGUIState().m_HotControl = 0;
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        GetGUIEventManager().ClearEvents();
        GetPersistentGUIState().m_HotControl = 0;
        CleanupGUIManager();
    }
    // Name, depth and log are filled in before the script is registered. The reference returned
    // stays valid when later calls grow the vector, because the vector holds pointers and the
    // scripts themselves do not move. A lower depth is nearer the front: depth 0 gets input before
    // depth 2.
    TestScript& Script(const std::string& name, int depth = 1)
    {
        scripts.push_back(std::make_unique<TestScript>());
        TestScript& script = *scripts.back();
        script.name = name;
        script.depth = depth;
        script.log = &log;
        GetGUIManager().AddGUIScript(script.Wrapper());
        return script;
    }
    void Queue(int type, float x, float y, uint16_t character = 0, int modifiers = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.character = character;
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // A button at (0, 0, 50, 50) drawn by a script.
    static void Button(GUIState& state, bool* clicked = nullptr)
    {
        static GUIStyle style;
        GUIContent content;
        const bool result = IMGUI::GUIButton(state, Rectf(0, 0, 50, 50), content, style);
        // The flag is set and never cleared here: the button runs again for later events and
        // returns false for them, which must not erase a click already reported.
        if (clicked != nullptr && result)
            *clicked = true;
    }

    // Fixture members are destroyed after TearDown has run, so the manager is cleaned up before
    // the scripts registered with it are freed.
    std::vector<std::unique_ptr<TestScript>> scripts;
    Log log;
};

TEST_F(GUIManagerTest, ATapRunsLayoutThenTheEventAndTheRepaintRunsLayoutThenRepaint)
{
    Script("a");
    Queue(InputEvent::kMouseDown, 10, 10);
    GetGUIManager().SendQueuedEvents();
    GetGUIManager().Repaint();
    // The first pair comes from SendQueuedEvents and the second from Repaint: the repaint does not
    // reuse the layout made for the press but runs its own.
    EXPECT_EQ(Log({"a:Layout", "a:MouseDown", "a:Layout", "a:Repaint"}), log);
    // Nobody used it: it stays in the queue.
    EXPECT_EQ(1, GetGUIEventManager().GetEventCount());
}

TEST_F(GUIManagerTest, AUsedPressStopsAtTheFrontScriptAndLeavesTheQueue)
{
    TestScript& front = Script("front", 0);
    Script("back", 2);
    front.onGUI = [](GUIState& state) { Button(state); };
    Queue(InputEvent::kMouseDown, 10, 10);
    GetGUIManager().SendQueuedEvents();
    // The layout still reaches both scripts, since it comes before the press is offered to anyone.
    // What shows the stop is the missing "back:MouseDown".
    EXPECT_EQ(Log({"front:Layout", "back:Layout", "front:MouseDown"}), log);
    EXPECT_EQ(0, GetGUIEventManager().GetEventCount());
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    log.clear();
    GetGUIManager().Repaint();
    // Back to front: the front-most script draws last.
    EXPECT_EQ(Log({"front:Layout", "back:Layout", "back:Repaint", "front:Repaint"}), log);
}

TEST_F(GUIManagerTest, AClickIsReportedOnTheReleaseAndTheFarAwayReleaseIsNotUsed)
{
    // The press at 10,10 and the release at 12,12 both fall in the 50 by 50 button and are used.
    // By the time the second release comes the button is no longer held, so that event stays and
    // is the one found at index 0.
    bool clicked = false;
    Script("a").onGUI = [&](GUIState& state) { Button(state, &clicked); };
    Queue(InputEvent::kMouseDown, 10, 10);
    Queue(InputEvent::kMouseUp, 12, 12);
    Queue(InputEvent::kMouseUp, 3.4028235e38f, 3.4028235e38f);
    GetGUIManager().SendQueuedEvents();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(1, GetGUIEventManager().GetEventCount());
    EXPECT_GT(GetGUIEventManager().GetEventAtIndex(0).mousePosition.x, 1e37f);
}

TEST_F(GUIManagerTest, AnUnusedPressClearsKeyboardFocusAndMovesAreNotDispatched)
{
    TestScript& a = Script("a");
    // The callback sets the focus in each pass it runs in, so it is removed once the repaint is
    // done; otherwise the last dispatch would put 5 back after the unused press had cleared it.
    a.onGUI = [](GUIState& state) { state.SetKeyboardControl(5); };
    GetGUIManager().Repaint();
    a.onGUI = nullptr;
    log.clear();
    Queue(InputEvent::kMouseMove, 1, 1);
    GetGUIManager().SendQueuedEvents();
    EXPECT_TRUE(log.empty());
    // A key-up handed straight to the manager, past the queue. Reading 5 after it shows that
    // neither the discarded move nor an unused event of another type takes the focus away; the
    // press that follows does.
    InputEvent probe;
    probe.type = InputEvent::kKeyUp;
    GetGUIManager().DoGUIEvent(probe, true);
    EXPECT_EQ(5, GetGUIState().GetKeyboardControl());
    Queue(InputEvent::kMouseDown, 1, 1);
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(0, GetGUIState().GetKeyboardControl());
}

// A screen whose cursor is locked: the finger is nowhere on it.
class LockedCursorScreen : public ScreenManager
{
public:
    bool GetLockCursor() const override { return true; }
};

TEST_F(GUIManagerTest, TheRepaintCarriesTheNewestQueuedPositionAndALockedCursorHidesEveryPosition)
{
    std::vector<std::string> seen;
    Script("a").onGUI = [&](GUIState& state) {
        const InputEvent& event = state.GetCurrentEvent();
        if (event.type == InputEvent::kLayout)
            return;
        std::ostringstream line;
        line << EventName(event.type) << "@";
        if (event.mousePosition.x > 1e37f)
            line << "far";
        else
            line << event.mousePosition.x << "," << event.mousePosition.y;
        seen.push_back(line.str());
    };
    // Plays one frame and returns the positions the script saw. The script uses none of its
    // events, so they stay queued, and without the clear at the start the next frame would
    // dispatch them again. The last frame below queues nothing, so its far position must have
    // outlived that clear.
    const auto frame = [&](const std::vector<std::pair<int, float>>& queued) {
        seen.clear();
        GetGUIEventManager().ClearEvents();
        for (const auto& [type, x] : queued)
            Queue(type, x, x);
        GetGUIManager().SendQueuedEvents();
        GetGUIManager().Repaint();
        return seen;
    };
    // Only a move: nothing is dispatched, the repaint is where it went.
    EXPECT_EQ(Log({"Repaint@30,30"}), frame({{InputEvent::kMouseMove, 30}}));
    // A release: the repaint takes the far-away second release.
    EXPECT_EQ(Log({"MouseUp@12,12", "MouseUp@far", "Repaint@far"}),
              frame({{InputEvent::kMouseUp, 12}, {InputEvent::kMouseUp, 3.4028235e38f}}));
    // No event since: the repaint keeps the older frame's position.
    EXPECT_EQ(Log({"Repaint@far"}), frame({}));

    // The replacement is a local object, so the earlier manager has to be back before it goes out
    // of scope. The frame's result is stored first and compared after the restore, which keeps the
    // swap as short as possible.
    ScreenManager* before = GetScreenManagerPtr();
    LockedCursorScreen locked;
    SetScreenManager(&locked);
    const Log lockedFrame = frame({{InputEvent::kMouseDown, 20}});
    SetScreenManager(before);
    EXPECT_EQ(Log({"MouseDown@-10000,-10000", "Repaint@-10000,-10000"}), lockedFrame);
}

TEST_F(GUIManagerTest, EqualDepthsKeepTheOrderTheyWereAddedIn)
{
    Script("first");
    Script("second");
    Queue(InputEvent::kMouseDown, 10, 10);
    GetGUIManager().SendQueuedEvents();
    GetGUIManager().Repaint();
    // Input goes in the order of adding and drawing in reverse, so among equals the script added
    // first is the front one. Neither script uses the press, which is why both see it.
    EXPECT_EQ(Log({"first:Layout", "second:Layout", "first:MouseDown", "second:MouseDown", "first:Layout",
                   "second:Layout", "second:Repaint", "first:Repaint"}),
              log);
}

TEST_F(GUIManagerTest, TabMovesKeyboardFocusForwardAndShiftTabBack)
{
    TestScript& a = Script("a");
    // Two controls with the same hint still get two entries in the script's list, matched by the
    // order of the calls. The ids are read after a repaint because that first pass is what creates
    // them.
    a.onGUI = [](GUIState& state) {
        state.GetControlID(11, kKeyboardFocus);
        state.GetControlID(11, kKeyboardFocus);
    };
    GetGUIManager().Repaint();
    const int first = a.list.GetIDs()[0].id;
    const int second = a.list.GetIDs()[1].id;
    Queue(InputEvent::kKeyDown, 0, 0, 9);
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(first, GetGUIState().GetKeyboardControl());
    // The queue is emptied between keys so that each send carries exactly one of them, and one
    // step of focus can be told from two. The focus goes from none to first, then second, then
    // back to first.
    GetGUIEventManager().ClearEvents();
    Queue(InputEvent::kKeyDown, 0, 0, 9);
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(second, GetGUIState().GetKeyboardControl());
    GetGUIEventManager().ClearEvents();
    Queue(InputEvent::kKeyDown, 0, 0, 25, InputEvent::kShift);
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(first, GetGUIState().GetKeyboardControl());
}

TEST_F(GUIManagerTest, AClientRemovingAnotherDuringAPassSkipsItAndANewOneWaits)
{
    TestScript& a = Script("a");
    TestScript& b = Script("b");
    TestScript added;
    added.name = "added";
    added.log = &log;
    // This runs for the layout and again for the repaint. The count check lets the new script in
    // once: with a and the new one registered the count is 2, so the second run adds nothing.
    a.onGUI = [&](GUIState&) {
        GetGUIManager().RemoveGUIScript(&b);
        if (GetGUIManager().GetGUIScriptCount() < 2)
            GetGUIManager().AddGUIScript(added.Wrapper());
    };
    GetGUIManager().Repaint();
    EXPECT_EQ(Log({"a:Layout", "a:Repaint"}), log);
    log.clear();
    a.onGUI = nullptr;
    GetGUIManager().Repaint();
    EXPECT_EQ(Log({"a:Layout", "added:Layout", "added:Repaint", "a:Repaint"}), log);
    // The extra script is a local that the fixture does not own, so it must leave the manager
    // before the test returns.
    GetGUIManager().RemoveGUIScript(&added);
}

TEST_F(GUIManagerTest, WithoutClientsNothingIsUsed)
{
    Queue(InputEvent::kMouseDown, 1, 1);
    GetGUIManager().SendQueuedEvents();
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(1, GetGUIEventManager().GetEventCount());
}

TEST_F(GUIManagerTest, AnAuthorizationDialogReplacesEveryOtherClient)
{
    Script("game");
    // Static, so that the lambda below can name it without a capture.
    static TestScript dialog;
    dialog.name = "dialog";
    dialog.log = &log;
    GUIManager::SetAuthorizationDialogSource([](GUIManager::GUIObjectWrapper& out) {
        out = dialog.Wrapper();
        return true;
    });
    GetGUIManager().Repaint();
    // The source is set on the class and not on one manager, so it is put back to null here; the
    // fixture's cleanup is not relied on to do it.
    GUIManager::SetAuthorizationDialogSource(nullptr);
    EXPECT_EQ(Log({"dialog:Layout", "dialog:Repaint"}), log);
}

TEST_F(GUIManagerTest, ThePlayerLoopReachesTheManagerThroughItsSeams)
{
    const PlayerLoopServices& services = GetPlayerLoopServices();
    ASSERT_NE(nullptr, services.SendQueuedGUIEvents);
    ASSERT_NE(nullptr, services.RepaintGUI);
    Script("a").onGUI = [](GUIState& state) { Button(state); };
    Queue(InputEvent::kMouseDown, 10, 10);
    services.SendQueuedGUIEvents();
    EXPECT_TRUE(services.GUIUsedMouseThisFrame());
    // This release is queued but never sent. Clearing through the service has to drop it, and the
    // repaint after that still reaches the script.
    Queue(InputEvent::kMouseUp, 60, 60);
    services.ClearGUIEvents();
    EXPECT_EQ(0, GetGUIEventManager().GetEventCount());
    services.RepaintGUI();
    EXPECT_EQ("a:Repaint", log.back());
    // The hook is present while a manager exists and null after cleanup, so the player loop has
    // nothing stale to call. A manager is then made again, which leaves TearDown the state that
    // SetUp had prepared.
    CleanupGUIManager();
    EXPECT_EQ(nullptr, GetPlayerLoopServices().SendQueuedGUIEvents);
    InitGUIManager();
}
}  // namespace
