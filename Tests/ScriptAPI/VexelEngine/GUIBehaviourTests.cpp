// A script component's OnGUI run by the GUI manager through the real
// script GUI classes and their native bodies: presses land on the control
// under the finger, and the hot control follows the press.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Platform/Host/TouchDriver.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_GUIBehaviourTests
{
using namespace BehaviourApiTest;
namespace VE = VexelEngine;

namespace GUIBehaviourTests
{
// Two buttons side by side and a label under them.
class StartScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(StartScreen, VE::MonoBehaviour)
    void OnGUI()
    {
        // Styles of their own: the test has no built-in skin.
        if (!style)
            style = vx::New<VE::GUIStyle>();
        VE::GUI::Label(VE::Rect(10, 50, 100, 20), VE::GUIContent::Temp(vx::String("Stable")), style);
        if (VE::GUI::Button(VE::Rect(10, 10, 50, 30), VE::GUIContent::Temp(vx::String("Race")), style))
            Note("Race");
        if (VE::GUI::Button(VE::Rect(100, 10, 50, 30), VE::GUIContent::Temp(vx::String("Train")), style))
            Note("Train");
        hot = VE::GUIUtility::hotControl();
    }

public:
    static inline int32_t hot = 0;
    static inline vx::Ref<VE::GUIStyle> style;
};

VX_REGISTER_CLASS(StartScreen, "GUIBehaviourTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }

// A window with a button, and a scroll view whose button moves with the
// scroll position.
class TrackScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(TrackScreen, VE::MonoBehaviour)
    void OnGUI()
    {
        if (!style)
        {
            style = vx::New<VE::GUIStyle>();
            skin = vx::New<VE::GUISkin>();
            window = vx::New<VE::GUIWindowFunction>([](int32_t id) {
                if (VE::GUI::Button(VE::Rect(10, 10, 40, 20), VE::GUIContent::Temp(vx::String("Enter")), style))
                    Note("Enter" + std::to_string(id));
            });
        }
        // A skin of empty styles: the test has no built-in skin.
        VE::GUI::set_skin(skin);
        VE::GUI::Window(7, VE::Rect(100, 50, 80, 40), window, VE::GUIContent::Temp(vx::String("Entry")), style);
        scroll = VE::GUI::BeginScrollView(VE::Rect(0, 0, 80, 50), scroll, VE::Rect(0, 0, 80, 200), false, false,
                                          VE::GUIStyle::none(), VE::GUIStyle::none(), style);
        if (VE::GUI::Button(VE::Rect(0, 60, 80, 20), VE::GUIContent::Temp(vx::String("Horse")), style))
            Note("Horse");
        VE::GUI::EndScrollView(true);
    }

public:
    static inline vx::Ref<VE::GUIStyle> style;
    static inline vx::Ref<VE::GUIWindowFunction> window;
    static inline vx::Ref<VE::GUISkin> skin;
    static inline VE::Vector2 scroll;
};

VX_REGISTER_CLASS(TrackScreen, "GUIBehaviourTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }
}

namespace
{
using GUIBehaviourTests::StartScreen;
using GUIBehaviourTests::TrackScreen;

class GUIBehaviourTest : public BehaviourFixture
{
protected:
    void SetUp() override
    {
        BehaviourFixture::SetUp();
        CleanupGUIManager();
        InitGUIManager();
        GetPersistentGUIState().m_HotControl = 0;
        input = NewObject<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        touches.Start();
        GetGUIEventManager().ClearEvents();
        // As in the player, where the script API is linked whole.
        VE::InstallGUINativeHooks();
    }
    // A tap through the host's touch input and the player loop's GUI steps.
    void Tap(float x, float y)
    {
        touches.Send({{1, kTouchBegan, x, y}});
        Frame();
        touches.Send({{1, kTouchEnded, x, y}});
        Frame();
        Frame();
    }
    void Frame()
    {
        InputProcess();
        const PlayerLoopServices& services = GetPlayerLoopServices();
        services.SendQueuedGUIEvents();
        input->InputEndFrame();
        services.ClearGUIEvents();
    }
    void TearDown() override
    {
        StartScreen::style = nullptr;
        TrackScreen::style = nullptr;
        TrackScreen::window = nullptr;
        TrackScreen::skin = nullptr;
        TrackScreen::scroll = VE::Vector2(0, 0);
        touches.Stop();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        GetPersistentGUIState().m_HotControl = 0;
        CleanupGUIManager();
        BehaviourFixture::TearDown();
    }
    bool Send(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.button = 0;
        event.clickCount = 1;
        GetGUIManager().DoGUIEvent(event, true);
        return event.type == InputEvent::kUsed;
    }

    InputManager* input = nullptr;
    TouchDriver touches;
};
}

TEST_F(GUIBehaviourTest, APressAndReleaseClicksTheButtonUnderTheFinger)
{
    AddScript<StartScreen>();
    struct Case
    {
        float x, y;
        const char* clicked;
        bool used;
    };
    const Case cases[] = {{20, 20, "Race", true}, {120, 20, "Train", true}, {70, 20, "", false}, {20, 55, "", false}};
    for (const Case& c : cases)
    {
        TakeTrace();
        EXPECT_EQ(c.used, Send(InputEvent::kMouseDown, c.x, c.y)) << c.x;
        EXPECT_EQ(c.used, StartScreen::hot != 0) << c.x;
        EXPECT_EQ(c.used, Send(InputEvent::kMouseUp, c.x, c.y)) << c.x;
        EXPECT_EQ(c.clicked, TakeTrace()) << c.x;
        EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
    }
}

TEST_F(GUIBehaviourTest, AReleaseAwayFromThePressedButtonClicksNothing)
{
    AddScript<StartScreen>();
    TakeTrace();
    EXPECT_TRUE(Send(InputEvent::kMouseDown, 20, 20));
    const int32_t pressed = StartScreen::hot;
    EXPECT_NE(0, pressed);
    // Over the other button: the hot control stays the pressed one.
    Send(InputEvent::kMouseUp, 120, 20);
    EXPECT_EQ("", TakeTrace());
    EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
}

TEST_F(GUIBehaviourTest, TapsOnTheScreenReachTheWindowAndTheScrolledButton)
{
    AddScript<TrackScreen>();
    struct Case
    {
        float scrollY;
        float x, y;
        const char* clicked;
    };
    // The window's button sits at (110, 60) on the screen; the scrolled
    // button at 60 - scroll inside the 50 high view.
    const Case cases[] = {{0, 120, 65, "Enter7"}, {0, 20, 20, ""}, {40, 20, 25, "Horse"}, {40, 20, 45, ""}};
    for (const Case& c : cases)
    {
        TrackScreen::scroll = VE::Vector2(0, c.scrollY);
        TakeTrace();
        Tap(c.x, c.y);
        // Nothing logged: no script exception, no null content.
        for (const auto& line : log.lines)
            ADD_FAILURE() << line.text;
        EXPECT_EQ(c.clicked, TakeTrace()) << c.x << "," << c.y << " scrolled " << c.scrollY;
        EXPECT_EQ(0, GetPersistentGUIState().m_HotControl);
    }
}
}  // namespace file_ScriptAPI_VexelEngine_GUIBehaviourTests
