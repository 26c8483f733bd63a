// From a finger on the game view to a clicked button: the touch table's
// frame, the mouse simulation's queued events, the GUI manager's dispatch
// through the player loop's GUI steps, and the end-of-frame clear.
#include <gtest/gtest.h>

#include <map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIButton.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Platform/Host/TouchDriver.h"
#include "Tests/Runtime/IMGUI/GUITestScripts.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
class TouchToButtonTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        touches.Start();
        CleanupGUIManager();
        InitGUIManager();
        GetPersistentGUIState().m_HotControl = 0;
        GetGUIEventManager().ClearEvents();
        screen.name = "screen";
        screen.onGUI = [this](GUIState& state) {
            static GUIStyle style;
            GUIContent content;
            if (IMGUI::GUIButton(state, Rectf(10, 10, 50, 30), content, style))
                clicks.push_back("left");
            if (IMGUI::GUIButton(state, Rectf(100, 10, 50, 30), content, style))
                clicks.push_back("right");
        };
        GetGUIManager().AddGUIScript(screen.Wrapper());
    }
    void TearDown() override
    {
        GetGUIManager().RemoveGUIScript(&screen);
        GetPersistentGUIState().m_HotControl = 0;
        CleanupGUIManager();
        GetGUIEventManager().ClearEvents();
        touches.Stop();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }
    void Touch(uintptr_t id, int phase, float x, float y) { touches.Send({{id, phase, x, y}}); }
    // The input step and the GUI steps of one frame, as the player runs them.
    void Frame()
    {
        InputProcess();
        const PlayerLoopServices& services = GetPlayerLoopServices();
        services.SendQueuedGUIEvents();
        usedMouse.push_back(services.GUIUsedMouseThisFrame());
        services.RepaintGUI();
        input->InputEndFrame();
        services.ClearGUIEvents();
    }

    InputManager* input = nullptr;
    TestScript screen;
    TouchDriver touches;
    std::vector<std::string> clicks;
    std::vector<bool> usedMouse;
};

TEST_F(TouchToButtonTest, ATapClicksTheButtonUnderTheFingerOnRelease)
{
    Touch(1, kTouchBegan, 20, 20);
    Frame();
    EXPECT_TRUE(clicks.empty());
    Frame();
    Touch(1, kTouchEnded, 22, 21);
    Frame();
    EXPECT_EQ(std::vector<std::string>({"left"}), clicks);
    // A finger held still over the button queues nothing, yet the last
    // repaint drew a control under it: the GUI still covers the finger.
    EXPECT_EQ(std::vector<bool>({true, true, true}), usedMouse);
    EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
}

TEST_F(TouchToButtonTest, AFingerSlidFromOneButtonToTheOtherClicksNeither)
{
    Touch(1, kTouchBegan, 20, 20);
    Frame();
    Touch(1, kTouchMoved, 120, 20);
    Frame();
    Touch(1, kTouchEnded, 120, 20);
    Frame();
    EXPECT_TRUE(clicks.empty());
    // A tap on empty space afterwards uses nothing.
    Touch(2, kTouchBegan, 180, 90);
    Frame();
    EXPECT_FALSE(usedMouse.back());
    Touch(2, kTouchEnded, 180, 90);
    Frame();
    EXPECT_TRUE(clicks.empty());
    Touch(3, kTouchBegan, 110, 15);
    Frame();
    Touch(3, kTouchEnded, 110, 15);
    Frame();
    EXPECT_EQ(std::vector<std::string>({"right"}), clicks);
}
}  // namespace
