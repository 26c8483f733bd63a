// A script component's OnGUI run by the GUI manager through the real
// script GUI classes and their native bodies: presses land on the control
// under the finger, and the hot control follows the press. The label,
// button and size calls over the engine's own native bodies: the bodies
// see what the script content holds (its tooltip under the finger in a
// repaint), a null content is named in every event, a button takes one
// control id, a reader installed in place of the engine's is still asked,
// and no call leaves a count changed.
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"

#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayoutGroup.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"
#include "Tests/Platform/Host/TouchDriver.h"
#include "Tests/Support/LogCapture.h"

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

TEST_F(GUIBehaviourTest, AContentsImageIsItsTexturesIdUntilTheTextureIsDestroyed)
{
    Texture2D* texture = NewObject<Texture2D>();
    const vx::Ref<VE::GUIContent> content = vx::New<VE::GUIContent>(vx::String("Horse"));
    content->set_image(vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(texture)));
    const int id = texture->GetInstanceID();
    ASSERT_NE(0, id);
    EXPECT_EQ(id, MonoGUIContentToTempNative(content).m_Image.GetInstanceID());
    DestroySingleObject(texture);
    EXPECT_EQ(0, MonoGUIContentToTempNative(content).m_Image.GetInstanceID());
}

TEST_F(GUIBehaviourTest, AStyleStatesBackgroundIsATexture2DThatStillLives)
{
    const ScriptingObjectPtr state = vx::New<vx::NativeOwnedObject>();
    GUIStyleState_CUSTOM_Init(state);
    Texture2D* texture = NewObject<Texture2D>();
    const ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(texture);
    GUIStyleState_CUSTOM_SetBackgroundInternal(state, wrapper);
    EXPECT_EQ(wrapper.Get(), GUIStyleState_CUSTOM_GetBackgroundInternal(state).Get());
    // An object of another class clears the background.
    GUIStyleState_CUSTOM_SetBackgroundInternal(state, Scripting::ScriptingWrapperFor(NewObject<Font>()));
    EXPECT_TRUE(ICallGUIStyleState(state).GetPtr()->m_Background.IsNull());
    EXPECT_EQ(nullptr, GUIStyleState_CUSTOM_GetBackgroundInternal(state).Get());
    // A texture destroyed after it was set reads back as none; one
    // destroyed before is not set.
    GUIStyleState_CUSTOM_SetBackgroundInternal(state, wrapper);
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, GUIStyleState_CUSTOM_GetBackgroundInternal(state).Get());
    GUIStyleState_CUSTOM_SetBackgroundInternal(state, wrapper);
    EXPECT_TRUE(ICallGUIStyleState(state).GetPtr()->m_Background.IsNull());
    GUIStyleState_CUSTOM_Cleanup(state);

    // The default font likewise: a font is taken, another object is no font.
    Font* font = NewObject<Font>();
    GUIStyle_CUSTOM_SetDefaultFont(Scripting::ScriptingWrapperFor(font));
    EXPECT_EQ(font, GUIStyle::GetDefaultFont());
    Texture2D* other = NewObject<Texture2D>();
    GUIStyle_CUSTOM_SetDefaultFont(Scripting::ScriptingWrapperFor(other));
    EXPECT_NE(static_cast<Object*>(other), static_cast<Object*>(GUIStyle::GetDefaultFont()));
    EXPECT_NE(font, GUIStyle::GetDefaultFont());
    ::GUIStyle::SetDefaultFont(nullptr);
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

namespace NativeBodyCalls
{
constexpr const char* kNullContent = "GUIContent is null. Use GUIContent.none.";

class GUINativeBodyCallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterAllStrippedInternalCalls(); }
    void SetUp() override
    {
        CleanupGUIState();
        InitGUIState();
        state = &GetGUIState();
        state->SetHotControl(0);
        VE::InstallGUINativeHooks();
    }
    void TearDown() override
    {
        state->SetHotControl(0);
        VE::InstallGUINativeHooks();
        CleanupGUIState();
    }

    // One event of the given type with the finger at (20, 20), around f.
    template <class F>
    void InEvent(int type, ObjectGUIState& ids, F f)
    {
        InputEvent& event = state->GetCurrentEvent();
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(500, 500);
        state->GetClipState().BeginOnGUI(event);
        state->BeginOnGUI(ids);
        event.mousePosition = Vector2f(20, 20);
        f();
        state->SetHotControl(0);
        state->EndOnGUI();
        state->GetClipState().EndOnGUI(event);
    }

    GUIState* state = nullptr;
    ::GUIStyle style;
};

// A content whose tooltip only the content holds: the script's own handle
// to the string is gone before the GUI reads it.
vx::Ref<VE::GUIContent> ContentWithTooltip(const char* text, const char* tooltip)
{
    vx::Ref<VE::GUIContent> content = vx::New<VE::GUIContent>(vx::String(text));
    {
        const vx::String tip(tooltip);
        content->set_tooltip(tip);
    }
    return content;
}

TEST_F(GUINativeBodyCallTest, LabelAndButtonDrawWhatTheContentHoldsAndNameANullOneInEveryEvent)
{
    const vx::Ref<VE::GUIContent> content = ContentWithTooltip("Race", "Start the race");
    const vx::StringObject* tooltip = content->tooltip().Object().Get();
    const int contentCount = content->GetRefCount();
    const int tooltipCount = tooltip->GetRefCount();
    struct Case
    {
        int type;
        bool button;
        bool nullContent;
        bool tooltip;  // the content was read to be drawn: its tooltip is under the finger
    };
    const Case cases[] = {
        {InputEvent::kLayout, false, false, false},   {InputEvent::kLayout, true, false, false},
        {InputEvent::kLayout, false, true, false},    {InputEvent::kLayout, true, true, false},
        {InputEvent::kMouseDown, true, false, false}, {InputEvent::kMouseDown, true, true, false},
        {InputEvent::kRepaint, false, false, true},   {InputEvent::kRepaint, true, false, true},
        {InputEvent::kRepaint, false, true, false},   {InputEvent::kRepaint, true, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.type) + (test.button ? " button" : " label") +
                     (test.nullContent ? " null" : ""));
        ObjectGUIState ids;
        ScopedLogCapture capture;
        std::u16string seen;
        bool sawTooltip = false;
        InEvent(test.type, ids, [&] {
            const vx::Ref<VE::GUIContent> given = test.nullContent ? nullptr : content;
            const VE::Rect position(10, 10, 100, 40);
            const intptr_t styleAddress = reinterpret_cast<intptr_t>(&style);
            if (test.button)
                VE::GUI::DoButton(position, given, styleAddress);
            else
                VE::GUI::DoLabel(position, given, styleAddress);
            sawTooltip = state->m_OnGUIState.m_MouseTooltip != nullptr;
            if (sawTooltip)
                seen = std::u16string(reinterpret_cast<const char16_t*>(state->m_OnGUIState.m_MouseTooltip->text),
                                      size_t(state->m_OnGUIState.m_MouseTooltip->length));
        });
        EXPECT_EQ(test.tooltip, sawTooltip);
        if (test.tooltip)
        {
            EXPECT_EQ(u"Start the race", seen);
        }
        EXPECT_EQ(test.nullContent ? 1 : 0, capture.Count(kNullContent));
        EXPECT_EQ(size_t(test.button ? 1 : 0), ids.GetIDs().size());
        EXPECT_EQ(contentCount, content->GetRefCount());
        EXPECT_EQ(tooltipCount, tooltip->GetRefCount());
    }
}

// The engine's own bodies are given the rectangle the script gave, each of
// its four values where it belongs: a press at (30, 60) makes the button
// hot, and a repaint shows the label's tooltip, only when the rectangle
// holds the finger (a rectangle whose values were swapped or shifted would
// hold it in other rows).
TEST_F(GUINativeBodyCallTest, LabelAndButtonBodiesAreGivenTheScriptsRectangle)
{
    const vx::Ref<VE::GUIContent> content = ContentWithTooltip("Race", "Start the race");
    struct Case
    {
        VE::Rect position;
        bool holdsFinger;
    };
    const Case cases[] = {
        {VE::Rect(25, 50, 10, 20), true},   {VE::Rect(29.5f, 59.5f, 1, 1), true},
        {VE::Rect(50, 25, 20, 10), false},  {VE::Rect(31, 50, 10, 20), false},
        {VE::Rect(25, 61, 10, 20), false},  {VE::Rect(25, 50, 5, 20), false},
        {VE::Rect(25, 50, 10, 10), false},  {VE::Rect(10, 20, 25, 45), true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.position.ToString().ToUTF8());
        const intptr_t styleAddress = reinterpret_cast<intptr_t>(&style);
        ObjectGUIState pressIDs;
        int hot = -1;
        InEvent(InputEvent::kMouseDown, pressIDs, [&] {
            state->GetCurrentEvent().mousePosition = Vector2f(30, 60);
            VE::GUI::DoButton(test.position, content, styleAddress);
            hot = state->GetHotControl();
        });
        EXPECT_EQ(test.holdsFinger, hot != 0);
        ObjectGUIState repaintIDs;
        bool sawTooltip = false;
        InEvent(InputEvent::kRepaint, repaintIDs, [&] {
            state->GetCurrentEvent().mousePosition = Vector2f(30, 60);
            VE::GUI::DoLabel(test.position, content, styleAddress);
            sawTooltip = state->m_OnGUIState.m_MouseTooltip != nullptr;
        });
        EXPECT_EQ(test.holdsFinger, sawTooltip);
    }
}

TEST_F(GUINativeBodyCallTest, SizeIsTheBodysForTheObjectAndANullContentIsNamed)
{
    const vx::Ref<VE::GUIStyle> scriptStyle = vx::New<VE::GUIStyle>();
    ::GUIStyle& native = *reinterpret_cast<::GUIStyle*>(scriptStyle->Ptr());
    native.m_Padding.m_Left = 7;
    native.m_Padding.m_Right = 5;
    native.m_Padding.m_Top = 3;
    native.m_Padding.m_Bottom = 2;
    native.m_FixedHeight = 0;
    const char* const texts[] = {"", "Stable", nullptr};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text == nullptr ? "null" : text);
        const vx::Ref<VE::GUIContent> content =
            text == nullptr ? nullptr : vx::New<VE::GUIContent>(vx::String(text));
        ScopedLogCapture capture;
        Vector2f byObject(-1, -1);
        GUIStyle_CUSTOM_Internal_CalcSize(scriptStyle->Ptr(), ScriptingObjectPtr(content), byObject);
        const VE::Vector2 size = scriptStyle->CalcSize(content);
        EXPECT_EQ(byObject.x, size.x);
        EXPECT_EQ(byObject.y, size.y);
        EXPECT_LE(12.0f, size.x);
        EXPECT_EQ(text == nullptr ? 2 : 0, capture.Count(kNullContent));
    }
}

// A group given a style copies the style's margin over the engine's own
// getters as the getters read it: values written to the style's record by
// its own handle or past it are what the next group reads, and a handle
// without a record fails as each getter does.
TEST_F(GUINativeBodyCallTest, AGroupCopiesItsStylesMarginAsTheGettersReadIt)
{
    const vx::Ref<VE::GUIStyle> scriptStyle = vx::New<VE::GUIStyle>();
    ::GUIStyle& native = *reinterpret_cast<::GUIStyle*>(scriptStyle->Ptr());
    struct Case
    {
        bool throughHandle;  // set through the style's margin handle, else in the record
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {false, 7, 5, 3, 2}, {true, 1, -4, 0, 9}, {false, 0, 0, 0, 0}, {true, 2147483647, -2147483647 - 1, 6, 8}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.left) + (test.throughHandle ? " through the handle" : " in the record"));
        if (test.throughHandle)
        {
            VE::RectOffset& margin = *scriptStyle->margin();
            margin.set_left(test.left);
            margin.set_right(test.right);
            margin.set_top(test.top);
            margin.set_bottom(test.bottom);
        }
        else
            native.m_Margin = ::RectOffset{test.left, test.right, test.top, test.bottom};
        const vx::Ref<VE::GUILayoutGroup> group = vx::New<VE::GUILayoutGroup>();
        group->set_style(scriptStyle);
        const VE::RectOffset::Values values = group->margin()->AllValues();
        EXPECT_EQ(test.left, values.left);
        EXPECT_EQ(test.right, values.right);
        EXPECT_EQ(test.top, values.top);
        EXPECT_EQ(test.bottom, values.bottom);
        EXPECT_EQ(test.left, native.m_Margin.m_Left);
        EXPECT_EQ(test.bottom, native.m_Margin.m_Bottom);
    }
    const vx::Ref<VE::RectOffset> withoutRecord = vx::New<VE::RectOffset>(scriptStyle.Get(), nullptr);
    EXPECT_THROW(withoutRecord->left(), vx::NullReferenceException);
    EXPECT_THROW(withoutRecord->AllValues(), vx::NullReferenceException);
}

// A layout entry takes its stretch from its style's record as the engine's
// getters read it, fixed sizes and word wrap included, and a record written
// between two Layout events is what the next entry reads.
TEST_F(GUINativeBodyCallTest, AnEntryTakesItsStretchFromTheStyleAsTheGettersReadIt)
{
    const vx::Ref<VE::GUIStyle> scriptStyle = vx::New<VE::GUIStyle>();
    ::GUIStyle& native = *reinterpret_cast<::GUIStyle*>(scriptStyle->Ptr());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        bool stretchWidth, stretchHeight;
        float fixedWidth, fixedHeight;
        bool wordWrap;
        int32_t expectedStretchWidth, expectedStretchHeight;
        bool heightFollowsWidth;
    };
    const Case cases[] = {
        {true, false, 0.0f, 0.0f, false, 1, 0, false}, {false, true, 0.0f, 0.0f, true, 0, 1, true},
        {true, true, 12.0f, 0.0f, true, 0, 1, true},   {true, true, 0.0f, -3.0f, true, 1, 0, false},
        {true, true, nan, nan, false, 0, 0, false},    {false, false, 1e30f, 0.0f, true, 0, 0, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(&test - cases));
        native.m_StretchWidth = test.stretchWidth;
        native.m_StretchHeight = test.stretchHeight;
        native.m_FixedWidth = test.fixedWidth;
        native.m_FixedHeight = test.fixedHeight;
        native.m_WordWrap = test.wordWrap;
        const vx::Ref<VE::GUILayoutEntry> entry =
            vx::New<VE::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, scriptStyle, nullptr);
        EXPECT_EQ(test.expectedStretchWidth, entry->stretchWidth);
        EXPECT_EQ(test.expectedStretchHeight, entry->stretchHeight);
        EXPECT_EQ(test.wordWrap, scriptStyle->wordWrap());
        EXPECT_EQ(test.heightFollowsWidth, scriptStyle->isHeightDependantOnWidth());
    }
    // A handle without a record fails as the getter does.
    void* const record = scriptStyle->m_Ptr;
    scriptStyle->m_Ptr = nullptr;
    EXPECT_THROW(scriptStyle->stretchWidth(), vx::NullReferenceException);
    EXPECT_THROW(scriptStyle->fixedHeight(), vx::NullReferenceException);
    scriptStyle->m_Ptr = record;
}

// The script event's type over the engine's own body: what the record
// holds, as the GUI state lets controls see it (a disabled GUI sees only
// repaints, layouts and used events), and the body's error for a handle
// without a record.
TEST_F(GUINativeBodyCallTest, AnEventsTypeIsTheRecordsAsTheGUIStateShowsIt)
{
    const vx::Ref<VE::Event> event = vx::New<VE::Event>();
    InputEvent& record = *static_cast<InputEvent*>(event->m_Ptr);
    struct Case
    {
        int type;
        bool enabled;
        int expected;
    };
    const Case cases[] = {
        {InputEvent::kLayout, true, InputEvent::kLayout},     {InputEvent::kRepaint, true, InputEvent::kRepaint},
        {InputEvent::kKeyDown, true, InputEvent::kKeyDown},   {InputEvent::kKeyDown, false, InputEvent::kIgnore},
        {InputEvent::kRepaint, false, InputEvent::kRepaint},  {InputEvent::kUsed, false, InputEvent::kUsed},
        {InputEvent::kScrollWheel, false, InputEvent::kIgnore},
    };
    const int enabledBefore = state->m_OnGUIState.m_Enabled;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.type) + (test.enabled ? " enabled" : " disabled"));
        record.type = test.type;
        state->m_OnGUIState.m_Enabled = test.enabled ? 1 : 0;
        EXPECT_EQ(test.expected, int(event->type()));
        EXPECT_EQ(test.type, int(event->rawType()));
    }
    state->m_OnGUIState.m_Enabled = enabledBefore;
    void* const kept = event->m_Ptr;
    event->m_Ptr = nullptr;
    EXPECT_THROW(event->type(), vx::NullReferenceException);
    event->m_Ptr = kept;
}

// An event's text by its kind, over the engine's own bodies: a key names
// its character's code and its key code by the key code's member (a code
// without one by its number), a key without a character keeps the literal
// backslash and zero, a mouse event its position, a command its name in
// quotes, anything else its type alone.
TEST_F(GUINativeBodyCallTest, AnEventsTextNamesWhatItsKindCarries)
{
    const vx::Ref<VE::Event> event = vx::New<VE::Event>();
    InputEvent& record = *static_cast<InputEvent*>(event->m_Ptr);
    struct Case
    {
        int type;
        uint16_t character;
        uint16_t keyCode;
        int modifiers;
        const char* command;
        const char* expected;
    };
    const Case cases[] = {
        {InputEvent::kKeyDown, 9, 9, 0, nullptr, "Event:KeyDown   Character:9   Modifiers:None   KeyCode:Tab"},
        {InputEvent::kKeyDown, 97, 97, InputEvent::kShift, nullptr,
         "Event:KeyDown   Character:97   Modifiers:Shift   KeyCode:97"},
        {InputEvent::kKeyUp, 0, 32, InputEvent::kControl, nullptr,
         "Event:KeyUp   Character:\\0   Modifiers:Control   KeyCode:Space"},
        {InputEvent::kKeyUp, 0, 325, 0, nullptr, "Event:KeyUp   Character:\\0   Modifiers:None   KeyCode:Mouse2"},
        {InputEvent::kMouseDrag, 0, 0, 0, nullptr, "Event: MouseDrag   Position: (20.0, 20.0) Modifiers: None"},
        {InputEvent::kExecuteCommand, 0, 0, 0, "Copy", "Event: ExecuteCommand  \"Copy\""},
        {InputEvent::kValidateCommand, 0, 0, 0, nullptr, "Event: ValidateCommand  \"\""},
        {InputEvent::kRepaint, 0, 0, 0, nullptr, "Repaint"},
    };
    ObjectGUIState ids;
    InEvent(InputEvent::kLayout, ids, [&] {
        for (const Case& test : cases)
        {
            record.Init();
            record.type = test.type;
            record.character = test.character;
            record.keyCode = test.keyCode;
            record.modifiers = test.modifiers;
            record.mousePosition = Vector2f(20, 20);
            record.SetCommandName(test.command);
            EXPECT_EQ(test.expected, event->ToString().ToUTF8());
            EXPECT_EQ(int(test.keyCode), int(event->keyCode()));
        }
    });
}

// Two events compare by kind: keys by key code and modifiers, mouse events
// by position and modifiers, any other two distinct events never; the hash
// follows the same fields.
TEST_F(GUINativeBodyCallTest, EventsCompareAndHashByWhatTheirKindCarries)
{
    const vx::Ref<VE::Event> a = vx::New<VE::Event>();
    const vx::Ref<VE::Event> b = vx::New<VE::Event>();
    InputEvent& ra = *static_cast<InputEvent*>(a->m_Ptr);
    InputEvent& rb = *static_cast<InputEvent*>(b->m_Ptr);
    struct Case
    {
        const char* title;
        int typeA, typeB;
        uint16_t keyA, keyB;
        float xA, xB;
        int modifiersA, modifiersB;
        bool equal;
    };
    const Case cases[] = {
        {"same key", InputEvent::kKeyDown, InputEvent::kKeyDown, 32, 32, 0, 5, 1, 1, true},
        {"other key", InputEvent::kKeyDown, InputEvent::kKeyDown, 32, 9, 0, 0, 0, 0, false},
        {"other modifiers", InputEvent::kKeyDown, InputEvent::kKeyDown, 32, 32, 0, 0, 1, 0, false},
        {"other type", InputEvent::kKeyDown, InputEvent::kKeyUp, 32, 32, 0, 0, 0, 0, false},
        {"drags at one place", InputEvent::kMouseDrag, InputEvent::kMouseDrag, 1, 2, 7, 7, 0, 0, true},
        {"drags apart", InputEvent::kMouseDrag, InputEvent::kMouseDrag, 0, 0, 7, 8, 0, 0, false},
        {"two repaints", InputEvent::kRepaint, InputEvent::kRepaint, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.title);
        ra.Init();
        rb.Init();
        ra.type = test.typeA;
        rb.type = test.typeB;
        ra.keyCode = test.keyA;
        rb.keyCode = test.keyB;
        ra.mousePosition = Vector2f(test.xA, 3);
        rb.mousePosition = Vector2f(test.xB, 3);
        ra.modifiers = test.modifiersA;
        rb.modifiers = test.modifiersB;
        EXPECT_EQ(test.equal, a->Equals(b));
        EXPECT_TRUE(a->Equals(a));
        if (test.equal)
        {
            EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
        }
    }
    ra.Init();
    ra.type = InputEvent::kKeyDown;
    ra.keyCode = 32;
    ra.modifiers = InputEvent::kShift;
    EXPECT_EQ(32 * 37 | 1, a->GetHashCode());
    ra.type = InputEvent::kRepaint;
    EXPECT_EQ(37 | 1, a->GetHashCode());
}

// The current event's type, asked for every control and group, is read
// from the master event's record at every asking, through the GUI state's
// filter: a type a script sets, an event used and a GUI disabled between
// two askings are seen at the next; a handle without a record fails as
// the getter does.
TEST_F(GUINativeBodyCallTest, TheCurrentEventsTypeIsTheRecordsAtEveryAsking)
{
    VE::Event::Internal_MakeMasterEventCurrent();
    const vx::Ref<VE::Event> current = VE::Event::current();
    ASSERT_FALSE(current.IsNull());
    InputEvent& record = *static_cast<InputEvent*>(current->m_Ptr);
    const int enabledBefore = state->m_OnGUIState.m_Enabled;
    struct Step
    {
        const char* title;
        int type;      // set on the record before asking; -1: the event is used instead
        bool enabled;
        int expected;
    };
    const Step steps[] = {
        {"layout", InputEvent::kLayout, true, InputEvent::kLayout},
        {"repaint set after the layout", InputEvent::kRepaint, true, InputEvent::kRepaint},
        {"a key", InputEvent::kKeyDown, true, InputEvent::kKeyDown},
        {"the key used", -1, true, InputEvent::kUsed},
        {"a key on a disabled GUI", InputEvent::kKeyDown, false, InputEvent::kIgnore},
        {"a repaint on a disabled GUI", InputEvent::kRepaint, false, InputEvent::kRepaint},
        {"the GUI enabled again", InputEvent::kKeyDown, true, InputEvent::kKeyDown},
        {"a layout again", InputEvent::kLayout, true, InputEvent::kLayout},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.title);
        state->m_OnGUIState.m_Enabled = step.enabled ? 1 : 0;
        if (step.type >= 0)
            record.type = step.type;
        else
            current->Use();
        EXPECT_EQ(step.expected, int(VE::Event::CurrentType()));
        EXPECT_EQ(step.expected, int(current->type()));
    }
    state->m_OnGUIState.m_Enabled = enabledBefore;
    void* const kept = current->m_Ptr;
    current->m_Ptr = nullptr;
    EXPECT_THROW(VE::Event::CurrentType(), vx::NullReferenceException);
    current->m_Ptr = kept;
}

// A reader installed in place of the engine's is asked for every content,
// through the script side as through the native call.
int gReads = 0;
const vx::ScriptObject* gLastRead = nullptr;
bool CountingReader(const ScriptingObjectPtr& object, ScriptGUIContentFields& fields)
{
    ++gReads;
    gLastRead = object.Get();
    return VE::ReadScriptGUIContent(object, fields);
}

TEST_F(GUINativeBodyCallTest, AnotherInstalledReaderIsAskedForTheContent)
{
    const vx::Ref<VE::GUIContent> content = ContentWithTooltip("Train", "tip");
    const vx::Ref<VE::GUIStyle> scriptStyle = vx::New<VE::GUIStyle>();
    SetScriptGUIContentReader(&CountingReader);
    gReads = 0;
    gLastRead = nullptr;
    ObjectGUIState ids;
    // The test has no default font; what that logs is not looked at.
    ScopedLogCapture capture;
    InEvent(InputEvent::kRepaint, ids, [&] {
        VE::GUI::DoLabel(VE::Rect(10, 10, 100, 40), content, reinterpret_cast<intptr_t>(&style));
        VE::GUI::DoButton(VE::Rect(10, 10, 100, 40), content, reinterpret_cast<intptr_t>(&style));
        scriptStyle->CalcSize(content);
    });
    SetScriptGUIContentReader(&VE::ReadScriptGUIContent);
    EXPECT_EQ(3, gReads);
    EXPECT_EQ(content.Get(), gLastRead);
}
}  // namespace NativeBodyCalls
}  // namespace file_ScriptAPI_VexelEngine_GUIBehaviourTests
