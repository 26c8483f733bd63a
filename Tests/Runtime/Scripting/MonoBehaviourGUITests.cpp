// Script components in the GUI manager's list: joining when the script has
// OnGUI, leaving on disable and destroy, Start before the first GUI pass,
// a component destroyed by another's OnGUI, and an OnGUI that throws.
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_MonoBehaviourGUITests
{
using namespace MonoBehaviourTest;

namespace MonoBehaviourGUITest
{
// A script with OnGUI that notes its name, then does what the test set.
class Screen : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Screen, ScriptManagerTest::ScriptMonoBehaviour)
    void Start() { Note("Start"); }
    void OnGUI();

public:
    static inline std::function<void(Screen&)> onGUI;
};

void Screen::OnGUI()
{
    Note("OnGUI:" + get_name().ToUTF8());
    if (onGUI)
        onGUI(*this);
}

// Without OnGUI: never in the list.
class Plain : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Plain, ScriptManagerTest::ScriptMonoBehaviour)
    void Update() {}
};

VX_REGISTER_CLASS(Screen, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(Start);
    VX_METHOD(OnGUI);
}
VX_REGISTER_CLASS(Plain, "Tests", "ScriptingTests.dll") { VX_METHOD(Update); }
}

namespace
{
using MonoBehaviourGUITest::Plain;
using MonoBehaviourGUITest::Screen;

class MonoBehaviourGUITestFixture : public MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        MonoBehaviourFixture::SetUp();
        CleanupGUIManager();
        InitGUIManager();
    }
    void TearDown() override
    {
        Screen::onGUI = nullptr;
        CleanupGUIManager();
        MonoBehaviourFixture::TearDown();
    }
    MonoBehaviour& AddScreen(const char* name, bool enabled = true)
    {
        MonoBehaviour& behaviour = AddScript(&Screen::StaticScriptClass(), true, enabled);
        behaviour.GetGameObject().SetName(name);
        return behaviour;
    }
    // One input event through the manager: the layout pass, then the
    // event front to back. Answers whether it was used.
    bool SendMouseDown()
    {
        InputEvent event;
        event.type = InputEvent::kMouseDown;
        GetGUIManager().DoGUIEvent(event, true);
        return event.type == InputEvent::kUsed;
    }
};
}

TEST_F(MonoBehaviourGUITestFixture, OnlyAnEnabledScriptWithOnGUIJoinsTheList)
{
    struct Case
    {
        bool withOnGUI, enabled, active;
        int listed;
    };
    const Case cases[] = {{true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}};
    for (const Case& c : cases)
    {
        CleanupGUIManager();
        InitGUIManager();
        MonoBehaviour& behaviour =
            AddScript(c.withOnGUI ? &Screen::StaticScriptClass() : &Plain::StaticScriptClass(), c.active, c.enabled);
        EXPECT_EQ(c.listed, GetGUIManager().GetGUIScriptCount()) << c.withOnGUI << c.enabled << c.active;
        EXPECT_EQ(c.listed == 1, behaviour.IsInGUIList());
        Vexel::DestroyObjectHighLevel(&behaviour.GetGameObject());
        EXPECT_EQ(0, GetGUIManager().GetGUIScriptCount());
    }
}

TEST_F(MonoBehaviourGUITestFixture, StartRunsBeforeTheFirstOnGUIAndEachPassCallsOnGUIOnce)
{
    AddScreen("A");
    TakeTrace();
    EXPECT_FALSE(SendMouseDown());
    // The layout pass, then the mouse-down pass.
    EXPECT_EQ("Start OnGUI:A OnGUI:A", TakeTrace());
    EXPECT_FALSE(SendMouseDown());
    EXPECT_EQ("OnGUI:A OnGUI:A", TakeTrace());
}

TEST_F(MonoBehaviourGUITestFixture, DisablingLeavesTheListAndEnablingJoinsItOnce)
{
    MonoBehaviour& behaviour = AddScreen("A");
    behaviour.SetEnabled(false);
    EXPECT_EQ(0, GetGUIManager().GetGUIScriptCount());
    TakeTrace();
    SendMouseDown();
    EXPECT_EQ("", TakeTrace());
    behaviour.SetEnabled(true);
    behaviour.SetEnabled(true);
    EXPECT_EQ(1, GetGUIManager().GetGUIScriptCount());
    behaviour.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(0, GetGUIManager().GetGUIScriptCount());
    behaviour.GetGameObject().Activate();
    EXPECT_EQ(1, GetGUIManager().GetGUIScriptCount());
}

TEST_F(MonoBehaviourGUITestFixture, AComponentDestroyedByAnotherDuringOnGUIIsNotCalledAgain)
{
    MonoBehaviour& first = AddScreen("A");
    MonoBehaviour* second = &AddScreen("B");
    (void)first;
    Screen::onGUI = [&second](Screen& screen) {
        if (screen.get_name().ToUTF8() == "A" && second != nullptr)
        {
            Vexel::DestroyObjectHighLevel(&second->GetGameObject());
            second = nullptr;
        }
    };
    TakeTrace();
    SendMouseDown();
    // B is gone before its layout call; the mouse-down pass sees A only.
    EXPECT_EQ("Start OnGUI:A OnGUI:A", TakeTrace());
    EXPECT_EQ(1, GetGUIManager().GetGUIScriptCount());
}

TEST_F(MonoBehaviourGUITestFixture, AnOnGUIThatThrowsIsLoggedAndTheNextScriptStillRuns)
{
    AddScreen("A");
    AddScreen("B");
    Screen::onGUI = [](Screen& screen) {
        if (screen.get_name().ToUTF8() == "A")
            throw vx::InvalidOperationException(vx::String("broken screen"));
    };
    TakeTrace();
    EXPECT_FALSE(SendMouseDown());
    EXPECT_EQ("Start OnGUI:A Start OnGUI:B OnGUI:A OnGUI:B", TakeTrace());
    EXPECT_EQ(2, CountContaining("broken screen"));
}
}  // namespace file_Runtime_Scripting_MonoBehaviourGUITests
