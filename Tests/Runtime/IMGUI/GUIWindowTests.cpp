// GUI windows through the GUI manager: front to back order and focus by
// clicks, windows dropped when no longer declared, drags routed to the
// focused window while a control is hot, hover only for the front window,
// rectangles moved by the layout, modal windows, and window functions that
// declare, drop or make modal other windows while the windows are walked.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Runtime/IMGUI/GUIButton.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Tests/Runtime/IMGUI/GUITestScripts.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Log = std::vector<std::string>;

// Window functions by window id.
std::map<int, std::function<void(GUIState&)>> gWindowFunctions;
Log* gLog = nullptr;

void CallWindow(const ScriptingObjectPtr&, int id, const ScriptingObjectPtr&, int, float, float,
                const ScriptingObjectPtr&)
{
    GUIState& state = GetGUIState();
    if (gLog != nullptr)
        gLog->push_back("w" + std::to_string(id) + ":" + EventName(state.GetCurrentEvent().type));
    auto found = gWindowFunctions.find(id);
    if (found != gWindowFunctions.end() && found->second)
        found->second(state);
}

class GUIWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupGUIManager();
        InitGUIManager();
        GetPersistentGUIState().m_HotControl = 0;
        GetGUIEventManager().ClearEvents();
        IMGUI::SetCallWindowDelegate(&CallWindow);
        gLog = &log;
        function = vx::New<vx::StringObject>(u"window function");
        script.name = "s";
        script.log = &log;
        script.onGUI = [this](GUIState& state) {
            for (const auto& declared : windows)
                rects[declared.first] = IMGUI::DoWindow(state, declared.first, declared.second, function,
                                                        GUIContent(), ScriptingObjectPtr(), ScriptingObjectPtr(),
                                                        false, modal.count(declared.first) != 0);
        };
        GetGUIManager().AddGUIScript(script.Wrapper());
    }
    void TearDown() override
    {
        gWindowFunctions.clear();
        gLog = nullptr;
        IMGUI::SetCallWindowDelegate(nullptr);
        GetPersistentGUIState().m_HotControl = 0;
        GetGUIEventManager().ClearEvents();
        CleanupGUIManager();
    }
    void Send(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        GetGUIManager().DoGUIEvent(event, true);
        lastType = event.type;
    }
    void Repaint(float x, float y)
    {
        InputEvent event;
        event.type = InputEvent::kRepaint;
        event.mousePosition = Vector2f(x, y);
        GetGUIManager().DoGUIEvent(event, false);
    }
    // Window 1 with a button in its corner, pressed: the button holds the
    // finger.
    void PressTheButtonOfWindowOne()
    {
        windows = {{1, Rectf(0, 0, 100, 100)}};
        gWindowFunctions[1] = [](GUIState& state) {
            static GUIStyle style;
            GUIContent content;
            IMGUI::GUIButton(state, Rectf(0, 0, 50, 50), content, style);
        };
        Repaint(-1, -1);
        Send(InputEvent::kMouseDown, 10, 10);
    }
    // Window ids front to back.
    std::vector<int> Order()
    {
        std::vector<int> ids;
        if (IMGUI::GUIWindowState* state = GetGUIManagerKeyboardWindows())
            for (const auto& window : state->m_Windows)
                ids.push_back(window->m_ID);
        return ids;
    }
    IMGUI::GUIWindowState* GetGUIManagerKeyboardWindows()
    {
        // Between events the windows live in the manager's keyboard state;
        // an empty layout pass puts them into the GUI state for a look.
        return windowState;
    }
    void Capture()
    {
        windowState = nullptr;
        gWindowFunctions[-1] = nullptr;
        script.onGUI = [this, declare = script.onGUI](GUIState& state) {
            declare(state);
            windowState = state.GetWindowState();
        };
    }

    TestScript script;
    ScriptingObjectPtr function;
    std::map<int, Rectf> windows;
    std::set<int> modal;
    std::map<int, Rectf> rects;
    Log log;
    int lastType = 0;
    IMGUI::GUIWindowState* windowState = nullptr;
};

TEST_F(GUIWindowTest, ANewWindowGoesInFrontAndClicksMoveFocusAndOrder)
{
    Capture();
    windows = {{1, Rectf(0, 0, 100, 100)}};
    Repaint(-1, -1);
    windows[2] = Rectf(50, 50, 100, 100);
    Repaint(-1, -1);
    EXPECT_EQ(std::vector<int>({2, 1}), Order());
    // A click on the part of window 1 that window 2 does not cover.
    Send(InputEvent::kMouseDown, 10, 10);
    EXPECT_EQ(std::vector<int>({1, 2}), Order());
    EXPECT_EQ(1, windowState->m_FocusedWindow);
    // Where both overlap the front window (now 1) wins.
    Send(InputEvent::kMouseDown, 60, 60);
    EXPECT_EQ(1, windowState->m_FocusedWindow);
    Send(InputEvent::kMouseDown, 140, 140);
    EXPECT_EQ(2, windowState->m_FocusedWindow);
    // Empty space clears the focus.
    Send(InputEvent::kMouseDown, 400, 400);
    EXPECT_EQ(-1, windowState->m_FocusedWindow);
}

TEST_F(GUIWindowTest, WindowsRunAfterTheScriptsLayoutAndPaintOverThem)
{
    windows = {{1, Rectf(0, 0, 100, 100)}};
    Repaint(-1, -1);
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "s:Repaint", "w1:Repaint"}), log);
    log.clear();
    Send(InputEvent::kMouseDown, 10, 10);
    // The window gets the press before the script.
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "w1:MouseDown", "s:MouseDown"}), log);
}

TEST_F(GUIWindowTest, AWindowNoLongerDeclaredIsDroppedAtTheEndOfTheLayoutPass)
{
    Capture();
    windows = {{1, Rectf(0, 0, 10, 10)}, {2, Rectf(20, 0, 10, 10)}};
    Repaint(-1, -1);
    Send(InputEvent::kMouseDown, 25, 5);
    EXPECT_EQ(2, windowState->m_FocusedWindow);
    windows.erase(2);
    log.clear();
    Repaint(-1, -1);
    EXPECT_EQ(std::vector<int>({1}), Order());
    EXPECT_EQ(-1, windowState->m_FocusedWindow);
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "s:Repaint", "w1:Repaint"}), log);
}

TEST_F(GUIWindowTest, AWindowFunctionThatDropsOrAddsWindowsDuringTheWalkIsSafe)
{
    Capture();
    windows = {{1, Rectf(0, 0, 10, 10)}, {2, Rectf(20, 0, 10, 10)}, {3, Rectf(40, 0, 10, 10)}};
    Repaint(-1, -1);
    // Declared in one frame, the windows keep their order: 1 is in front.
    // Window 3 (back, painted first) makes window 1 modal and declares
    // window 4 while the repaint walks back to front.
    gWindowFunctions[3] = [this](GUIState& state) {
        if (state.GetCurrentEvent().type != InputEvent::kRepaint)
            return;
        IMGUI::DoWindow(state, 1, Rectf(0, 0, 10, 10), function, GUIContent(), ScriptingObjectPtr(),
                        ScriptingObjectPtr(), false, true);
        IMGUI::DoWindow(state, 4, Rectf(60, 0, 10, 10), function, GUIContent(), ScriptingObjectPtr(),
                        ScriptingObjectPtr(), false, false);
    };
    gWindowFunctions[2] = [](GUIState& state) {
        // Also drop a window from the list outright while walked.
        if (state.GetCurrentEvent().type != InputEvent::kRepaint)
            return;
        IMGUI::GUIWindowState* windows = state.GetWindowState();
        for (auto it = windows->m_Windows.begin(); it != windows->m_Windows.end(); ++it)
            if ((*it)->m_ID == 3)
            {
                windows->m_Windows.erase(it);
                break;
            }
    };
    log.clear();
    Repaint(-1, -1);
    // Window 1 left the list for the modal slot before its turn and is not
    // painted as a listed window; window 2 removed 3 after it ran.
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "w2:Layout", "w3:Layout", "s:Repaint", "w3:Repaint", "w2:Repaint"}),
              log);
    gWindowFunctions.clear();
    windows = {{1, Rectf(0, 0, 10, 10)}};
    log.clear();
    Repaint(-1, -1);
    // Window 4 was not declared again and is gone; 1 stays modal.
    EXPECT_EQ(std::vector<int>(), Order());
    ASSERT_NE(nullptr, windowState->m_ModalWindow);
    EXPECT_EQ(1, windowState->m_ModalWindow->m_ID);
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "s:Repaint", "w1:Repaint"}), log);
}

TEST_F(GUIWindowTest, DragsGoToTheFocusedWindowWhileAControlIsHot)
{
    PressTheButtonOfWindowOne();
    EXPECT_EQ(InputEvent::kUsed, lastType);
    EXPECT_NE(0, GetPersistentGUIState().m_HotControl);
    log.clear();
    Send(InputEvent::kMouseDrag, 500, 500);
    EXPECT_EQ(InputEvent::kUsed, lastType);
    // The script that carries the windows still runs, with the used event.
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "w1:MouseDrag", "s:Used"}), log);
    Send(InputEvent::kMouseUp, 500, 500);
    EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
}

TEST_F(GUIWindowTest, OnlyTheFrontWindowUnderTheFingerMayShowHover)
{
    windows = {{1, Rectf(0, 0, 100, 100)}, {2, Rectf(50, 50, 100, 100)}};
    std::map<std::string, int> hover;
    script.log = nullptr;
    auto declare = script.onGUI;
    script.onGUI = [&, declare](GUIState& state) {
        declare(state);
        if (state.GetCurrentEvent().type == InputEvent::kRepaint)
            hover["script"] = state.m_EternalGUIState->m_HoverAllowed;
    };
    for (int id : {1, 2})
        gWindowFunctions[id] = [&, id](GUIState& state) {
            if (state.GetCurrentEvent().type == InputEvent::kRepaint)
                hover["w" + std::to_string(id)] = state.m_EternalGUIState->m_HoverAllowed;
        };
    Repaint(-1, -1);
    // Window 1 was declared first and is in front.
    Repaint(60, 60);
    EXPECT_EQ(0, hover["script"]);
    EXPECT_EQ(1, hover["w1"]);
    EXPECT_EQ(0, hover["w2"]);
    Repaint(140, 140);
    EXPECT_EQ(0, hover["w1"]);
    EXPECT_EQ(1, hover["w2"]);
    Repaint(400, 400);
    EXPECT_EQ(1, hover["script"]);
    EXPECT_EQ(0, hover["w2"]);
}

TEST_F(GUIWindowTest, ALayoutMoveIsReturnedOnceByTheNextDeclaration)
{
    windows = {{1, Rectf(0, 0, 10, 10)}};
    bool move = true;
    auto declare = script.onGUI;
    script.onGUI = [&, declare](GUIState& state) {
        declare(state);
        if (move && state.GetCurrentEvent().type == InputEvent::kLayout)
        {
            move = false;
            IMGUI::MoveWindowFromLayout(state, 1, Rectf(5, 5, 20, 20));
            IMGUI::MoveWindowFromLayout(state, 9, Rectf(5, 5, 20, 20));  // no such window
            EXPECT_EQ(Rectf(5, 5, 20, 20), IMGUI::GetWindowRect(state, 1));
            EXPECT_EQ(Rectf(0, 0, 0, 0), IMGUI::GetWindowRect(state, 9));
        }
    };
    // Layout declares and moves; the repaint's declaration gets the move.
    Repaint(-1, -1);
    EXPECT_EQ(Rectf(5, 5, 20, 20), rects[1]);
    Repaint(-1, -1);
    EXPECT_EQ(Rectf(0, 0, 10, 10), rects[1]);
}

TEST_F(GUIWindowTest, AModalWindowTakesInputFirstAndHidesItFromTheRest)
{
    windows = {{1, Rectf(0, 0, 100, 100)}, {2, Rectf(200, 0, 100, 100)}};
    modal = {2};
    Repaint(-1, -1);
    log.clear();
    Send(InputEvent::kMouseDown, 10, 10);
    // The modal window gets the press; nobody behind it sees it.
    EXPECT_EQ(Log({"s:Layout", "w2:Layout", "w1:Layout", "w2:MouseDown", "s:Ignore"}), log);
    ScopedLogCapture capture;
    modal = {1, 2};
    Repaint(-1, -1);
    // Declared in the layout pass and again in the repaint.
    EXPECT_EQ(2, capture.Count("Attempting to show modal windows at once"));
}

TEST_F(GUIWindowTest, AModalWindowDeclaredInAnEventsLayoutTakesPartFromTheNextEvent)
{
    windows = {{1, Rectf(0, 0, 100, 100)}, {2, Rectf(200, 0, 100, 100)}};
    modal = {2};
    // The event that first declares it has not laid it out: it is neither
    // drawn nor given the carrying of the windows yet.
    Repaint(-1, -1);
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "s:Repaint", "w1:Repaint"}), log);
    log.clear();
    Repaint(-1, -1);
    EXPECT_EQ(Log({"s:Layout", "w2:Layout", "w1:Layout", "s:Repaint", "w1:Repaint", "w2:Repaint"}), log);
}

TEST_F(GUIWindowTest, ARestartLetsGoOfTheControlThatHeldTheFinger)
{
    PressTheButtonOfWindowOne();
    ASSERT_NE(0, GetPersistentGUIState().m_HotControl);

    // The engine stops with the finger down and starts again.
    CleanupGUIManager();
    InitGUIManager();
    GetGUIManager().AddGUIScript(script.Wrapper());
    EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
    Repaint(-1, -1);
    // Nothing holds the finger: a move goes to the window under it.
    log.clear();
    Send(InputEvent::kMouseMove, 10, 10);
    EXPECT_EQ(Log({"s:Layout", "w1:Layout", "w1:MouseMove", "s:MouseMove"}), log);
}
}  // namespace
