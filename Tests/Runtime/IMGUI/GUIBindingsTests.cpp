// The native bodies of the script-facing GUI classes: every key the
// registry enters resolves to its body, colours and flags cross as the
// script side sends them, records behind wrappers are made, read and freed,
// a wrapper without a record raises "GetRef", and indices outside a style
// give no address.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/IMGUI/GUIBindings.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// Calls the native GUI bodies directly with script wrappers, then reads the result back through
// other bindings, through the shared GUI state or through the native record behind the wrapper.
// The tests that use a record follow one order: Init gives the wrapper its record, the accessors
// work on it, and Cleanup frees it, after which pointers into it are dead. The GUI state is
// rebuilt for each test, while the internal calls are registered once for the suite.
template <class F>
std::string RaisedMessage(F raise)
{
    // Only vx::Exception is turned into text. Any other exception leaves this helper and fails the
    // test. Returning a sentence when nothing was thrown lets one string comparison cover both
    // outcomes.
    try
    {
        raise();
    }
    catch (const vx::Exception& thrown)
    {
        return thrown.GetScriptClass().FullName() + ": " + thrown.GetMessage().ToUTF8();
    }
    return "nothing raised";
}

// The wrapper comes without a native record, so a test must call the matching Init before it uses
// the accessors, unless the missing record is what it tests.
ScriptingObjectPtr NewWrapper() { return vx::New<vx::NativeOwnedObject>(); }

class GUIBindingsTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The GUI state, by contrast, is set up per
    // test.
    static void SetUpTestSuite() { RegisterAllStrippedInternalCalls(); }
    void SetUp() override
    {
        // Drops whatever an earlier suite left in the state before building a new one. As TearDown
        // cleans up too, CleanupGUIState runs twice in a row between two tests and has to bear
        // that.
        CleanupGUIState();
        InitGUIState();
    }
    void TearDown() override { CleanupGUIState(); }
};

TEST_F(GUIBindingsTest, EveryGUIKeyResolvesToItsBodyByItsLookupString)
{
    struct Case
    {
        const char* lookup;
        const void* body;
    };
    // A lookup string is the class, "::", the method and its argument types without spaces, with
    // "&" after a type passed by reference. Comparing addresses catches a key bound to the wrong
    // body, which a mere null check would let pass.
    const Case cases[] = {
        {"VexelEngine.GUI::INTERNAL_get_color(VexelEngine.Color&)",
         reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_get_color)},
        {"VexelEngine.GUI::INTERNAL_CALL_DoButton(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)",
         reinterpret_cast<const void*>(&GUI_CUSTOM_INTERNAL_CALL_DoButton)},
        {"VexelEngine.GUIUtility::GetControlID(System.Int32,VexelEngine.FocusType)",
         reinterpret_cast<const void*>(&GUIUtility_CUSTOM_GetControlID)},
        {"VexelEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2)},
        {"VexelEngine.GUIStyleState::Init()", reinterpret_cast<const void*>(&GUIStyleState_CUSTOM_Init)},
        {"VexelEngine.RectOffset::INTERNAL_CALL_Remove(VexelEngine.RectOffset,VexelEngine.Rect&)",
         reinterpret_cast<const void*>(&RectOffset_CUSTOM_INTERNAL_CALL_Remove)},
        {"VexelEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VexelEngine.GUIContent,VexelEngine.Vector2&)",
         reinterpret_cast<const void*>(&GUIStyle_CUSTOM_Internal_CalcSize)},
        {"VexelEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)",
         reinterpret_cast<const void*>(&GUILayoutUtility_CUSTOM_Internal_GetWindowRect)},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.body, ResolveInternalCall(test.lookup)) << test.lookup;
    // No GUI row is left unbuilt.
    size_t count = 0;
    // The rows are counted because the loop below would also pass if no name matched a prefix at
    // all.
    int gui = 0;
    const EngineInternalCall* calls = GetEngineInternalCalls(count);
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = calls[i].name;
        // Each prefix ends in "::", so "VexelEngine.GUI::" does not match
        // "VexelEngine.GUIStyle::Init" and a row is counted at most once. rfind with position 0
        // tests only the start of the name.
        for (const char* prefix : {"VexelEngine.GUI::", "VexelEngine.GUIClip::", "VexelEngine.GUILayoutUtility::",
                                   "VexelEngine.GUIStyle::", "VexelEngine.GUIStyleState::", "VexelEngine.GUIUtility::",
                                   "VexelEngine.RectOffset::"})
            if (name.rfind(prefix, 0) == 0)
            {
                ++gui;
                EXPECT_TRUE(calls[i].implemented) << name;
            }
    }
    // The exact number of rows in these seven classes; adding or removing one means changing it.
    EXPECT_EQ(79, gui);
}

TEST_F(GUIBindingsTest, ColoursAndFlagsCrossAsSent)
{
    // Four different values, each exact in binary, so that a swapped channel shows and the bytes
    // can be compared without a tolerance.
    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 0.125f);
    GUI_CUSTOM_INTERNAL_set_color(color);
    ColorRGBAf back(0, 0, 0, 0);
    GUI_CUSTOM_INTERNAL_get_color(back);
    EXPECT_EQ(0, std::memcmp(&color, &back, sizeof(color)));
    // Flags arrive as integers and any value but 0 should count as set: 7 reads as true.
    GUI_Set_Custom_PropChanged(7);
    EXPECT_TRUE(GetGUIState().m_OnGUIState.m_Changed);
    GUI_Set_Custom_PropChanged(0);
    EXPECT_FALSE(GetGUIState().m_OnGUIState.m_Changed);
    // 200 has to be stored as 1. Copying the number unchanged would fail here.
    GUIUtility_Set_Custom_PropMouseUsed(200);
    EXPECT_EQ(1, GetGUIState().m_MouseUsed);
    // Nothing in this test sets the flag, so this checks its value after InitGUIState.
    EXPECT_TRUE(GUI_Get_Custom_PropUsePageScrollbars());
    GUIUtility_Set_Custom_PropKeyboardControl(42);
    EXPECT_EQ(42, GUIUtility_Get_Custom_PropKeyboardControl());
    GUIUtility_CUSTOM_Internal_SetHotControl(9);
    EXPECT_EQ(9, GUIUtility_CUSTOM_Internal_GetHotControl());
    GUIUtility_CUSTOM_Internal_SetHotControl(0);
}

TEST_F(GUIBindingsTest, UnclipWritesIntoThePointItWasGiven)
{
    // The Push and Pop bindings take no event, so the clip state is begun with the GUI state's own
    // current event.
    InputEvent& event = GetGUIState().GetCurrentEvent();
    GetGUIState().GetClipState().BeginOnGUI(event);
    GUIClip_CUSTOM_INTERNAL_CALL_Push(Rectf(10, 20, 100, 100), Vector2f(0, 0), Vector2f(0, 0), 0);
    Vector2f point(1, 2);
    // The point is both input and output: (1, 2) inside a clip at (10, 20) becomes (11, 22).
    GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(point);
    EXPECT_EQ(11.0f, point.x);
    EXPECT_EQ(22.0f, point.y);
    GUIClip_CUSTOM_Pop();
}

TEST_F(GUIBindingsTest, ANullCopyBufferReadsBackEmpty)
{
    // A default ICallString stands for a null script string.
    GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString());
    EXPECT_EQ("", vx::String(GUIUtility_Get_Custom_PropSystemCopyBuffer()).ToUTF8());
    // One UTF-16 unit, U+00E9, has to come back as the two UTF-8 bytes C3 A9.
    GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString(vx::New<vx::StringObject>(u"h\u00e9")));
    EXPECT_EQ("h\xc3\xa9", vx::String(GUIUtility_Get_Custom_PropSystemCopyBuffer()).ToUTF8());
}

TEST_F(GUIBindingsTest, RectOffsetsShrinkRectanglesAndStartAtZero)
{
    ScriptingObjectPtr wrapper = NewWrapper();
    RectOffset_CUSTOM_Init(wrapper);
    EXPECT_EQ(0, RectOffset_Get_Custom_PropHorizontal(wrapper));
    EXPECT_EQ(0, RectOffset_Get_Custom_PropVertical(wrapper));
    // With all four offsets at zero the rectangle comes back unchanged.
    EXPECT_EQ(Rectf(10, 20, 100, 50), RectOffset_CUSTOM_INTERNAL_CALL_Remove(wrapper, Rectf(10, 20, 100, 50)));
    RectOffset_Set_Custom_PropLeft(wrapper, 5);
    RectOffset_Set_Custom_PropRight(wrapper, 7);
    RectOffset_Set_Custom_PropTop(wrapper, 2);
    RectOffset_Set_Custom_PropBottom(wrapper, 3);
    // Left and top move the origin, and both sides shrink the size: x 10 + 5 = 15, y 20 + 2 = 22,
    // width 100 - 5 - 7 = 88, height 50 - 2 - 3 = 45.
    EXPECT_EQ(Rectf(15, 22, 88, 45), RectOffset_CUSTOM_INTERNAL_CALL_Remove(wrapper, Rectf(10, 20, 100, 50)));
    EXPECT_EQ(12, RectOffset_Get_Custom_PropHorizontal(wrapper));
    EXPECT_EQ(5, RectOffset_Get_Custom_PropVertical(wrapper));
    RectOffset_CUSTOM_Cleanup(wrapper);
}

TEST_F(GUIBindingsTest, AStandaloneStyleStateStartsWithoutBackgroundInBlack)
{
    ScriptingObjectPtr wrapper = NewWrapper();
    GUIStyleState_CUSTOM_Init(wrapper);
    // Points at the record itself, so the later read of the green channel sees what the setter
    // wrote in place. It must not be used after Cleanup.
    const GUIStyleState* state = ICallGUIStyleState(wrapper).GetPtr();
    ASSERT_NE(nullptr, state);
    EXPECT_TRUE(state->m_Background.IsNull());
    EXPECT_EQ(1.0f, state->m_TextColor.a);
    EXPECT_EQ(0.0f, state->m_TextColor.r);
    GUIStyleState_CUSTOM_INTERNAL_set_textColor(wrapper, ColorRGBAf(1, 0.5f, 0, 1));
    EXPECT_EQ(0.5f, state->m_TextColor.g);
    GUIStyleState_CUSTOM_Cleanup(wrapper);
}

TEST_F(GUIBindingsTest, AWrapperWithoutARecordRaisesGetRefAndCleanupIgnoresIt)
{
    // A wrapper that never went through Init and a null object must raise the same message, in
    // getters and setters alike.
    ScriptingObjectPtr empty = NewWrapper();
    EXPECT_EQ("System.NullReferenceException: GetRef", RaisedMessage([&] { GUIStyle_Get_Custom_PropName(empty); }));
    EXPECT_EQ("System.NullReferenceException: GetRef",
              RaisedMessage([&] { RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr()); }));
    EXPECT_EQ("System.NullReferenceException: GetRef",
              RaisedMessage([&] { GUIStyleState_CUSTOM_INTERNAL_set_textColor(empty, ColorRGBAf(1, 1, 1, 1)); }));
    // Cleanup is the exception: it accepts both cases silently, so it can run on a wrapper whose
    // Init never happened.
    EXPECT_EQ("nothing raised", RaisedMessage([&] {
                  GUIStyle_CUSTOM_Cleanup(empty);
                  GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr());
              }));
}

TEST_F(GUIBindingsTest, StylePropertiesRecordsAndOffsetsByIndex)
{
    ScriptingObjectPtr style = NewWrapper();
    GUIStyle_CUSTOM_Init(style);
    GUIStyle_Set_Custom_PropName(style, ICallString(vx::New<vx::StringObject>(u"button")));
    EXPECT_EQ("button", vx::String(GUIStyle_Get_Custom_PropName(style)).ToUTF8());
    // A null name replaces "button" with the empty string; it does not leave the old name in
    // place.
    GUIStyle_Set_Custom_PropName(style, ICallString());
    EXPECT_EQ("", vx::String(GUIStyle_Get_Custom_PropName(style)).ToUTF8());
    GUIStyle_Set_Custom_PropWordWrap(style, 3);
    EXPECT_TRUE(GUIStyle_Get_Custom_PropWordWrap(style));
    // Neither stretch flag was set here: a new style stretches in width but not in height.
    EXPECT_TRUE(GUIStyle_Get_Custom_PropStretchWidth(style));
    EXPECT_FALSE(GUIStyle_Get_Custom_PropStretchHeight(style));
    GUIStyle* native = ICallGUIStyle(style).GetPtr();
    // The returned numbers are addresses inside the style's own record, valid only as long as it
    // lives. State indices end at 7 and offset indices at 3; 8 and -1 give 0.
    EXPECT_EQ(reinterpret_cast<intptr_t>(&native->m_OnFocused), GUIStyle_CUSTOM_GetStyleStatePtr(style, 7));
    EXPECT_EQ(reinterpret_cast<intptr_t>(&native->m_Overflow), GUIStyle_CUSTOM_GetRectOffsetPtr(style, 3));
    EXPECT_EQ(0, GUIStyle_CUSTOM_GetStyleStatePtr(style, 8));
    EXPECT_EQ(0, GUIStyle_CUSTOM_GetRectOffsetPtr(style, -1));
    // AssignRectOffset copies: a later change of the source stays out.
    RectOffset source{1, 2, 3, 4};
    GUIStyle_CUSTOM_AssignRectOffset(style, 2, reinterpret_cast<intptr_t>(&source));
    source.m_Left = 99;
    EXPECT_EQ(1, native->m_Padding.m_Left);
    EXPECT_EQ(4, native->m_Padding.m_Bottom);
    // Index 4 is one past the last offset. The source now holds 99, so a write that landed in the
    // padding would show.
    GUIStyle_CUSTOM_AssignRectOffset(style, 4, reinterpret_cast<intptr_t>(&source));
    EXPECT_EQ(1, native->m_Padding.m_Left);
    GUIStyle_CUSTOM_Cleanup(style);
}
}  // namespace
