// A script component's OnGUI run by the GUI manager through the real
// script GUI classes and their native bodies: presses land on the control
// under the finger, and the hot control follows the press.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include "Runtime/IMGUI/GUIManager.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"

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
}

namespace
{
using GUIBehaviourTests::StartScreen;

class GUIBehaviourTest : public BehaviourFixture
{
protected:
    void SetUp() override
    {
        BehaviourFixture::SetUp();
        CleanupGUIManager();
        InitGUIManager();
        GetPersistentGUIState().m_HotControl = 0;
    }
    void TearDown() override
    {
        StartScreen::style = nullptr;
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
