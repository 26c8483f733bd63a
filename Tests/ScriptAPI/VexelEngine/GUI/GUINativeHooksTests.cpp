// The native GUI's roads back into the script GUI classes: installed once
// the script GUI classes are linked, the content reader's fields and its
// refusal of other objects, a window delegate that cannot run, and stand-in
// natives still given the content objects.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "Tests/ScriptAPI/VexelEngine/GUI/FakeGUINatives.h"

using VexelEngine::CallScriptWindowDelegate;
using VexelEngine::Event;
using VexelEngine::ReadScriptGUIContent;

TEST(GUINativeHooksTest, LinkingTheScriptGUIClassesInstallsTheMasterEventHook)
{
    EXPECT_EQ(&Event::Internal_MakeMasterEventCurrent, GetGUIScriptCallbacks().MakeMasterEventCurrent);
}

TEST(GUINativeHooksTest, TheContentReaderGivesTextTooltipAndImageOfAScriptContent)
{
    vx::Ref<VexelEngine::GUIContent> content = vx::New<VexelEngine::GUIContent>(vx::String("Race"));
    content->set_tooltip(vx::String("Start the race"));
    ScriptGUIContentFields fields;
    ASSERT_TRUE(ReadScriptGUIContent(content, fields));
    EXPECT_EQ(u"Race", fields.m_Text->Units());
    EXPECT_EQ(u"Start the race", fields.m_Tooltip->Units());
    EXPECT_FALSE(fields.m_Image);

    // Through the native conversion, as every native control reads it.
    ::GUIContent& native = MonoGUIContentToTempNative(ScriptingObjectPtr(content));
    EXPECT_EQ(UTF16String("Race"), native.m_Text);
    EXPECT_EQ(UTF16String("Start the race"), native.m_Tooltip);
}

TEST(GUINativeHooksTest, TheContentReaderRefusesOtherObjectsAndNull)
{
    // A style is made through its native side: the stand-ins, whichever
    // test of the program runs first.
    guitest::InstallFakeGUINatives();
    ScriptGUIContentFields fields;
    EXPECT_FALSE(ReadScriptGUIContent(ScriptingObjectPtr(vx::New<VexelEngine::GUIStyle>()), fields));
    EXPECT_FALSE(ReadScriptGUIContent(ScriptingObjectPtr(), fields));
    // A refused object converts to the empty content.
    ::GUIContent& native = MonoGUIContentToTempNative(ScriptingObjectPtr(vx::New<VexelEngine::GUIStyle>()));
    EXPECT_EQ(UTF16String(""), native.m_Text);
}

TEST(GUINativeHooksTest, AWindowDelegateWithoutAFunctionStaysInside)
{
    // A style is made through its native side: the stand-ins, whichever
    // test of the program runs first.
    guitest::InstallFakeGUINatives();
    EXPECT_NO_THROW(CallScriptWindowDelegate(ScriptingObjectPtr(), 3, ScriptingObjectPtr(), 0, 10, 10,
                                             ScriptingObjectPtr()));
    EXPECT_NO_THROW(CallScriptWindowDelegate(ScriptingObjectPtr(vx::New<VexelEngine::GUIStyle>()), 3, ScriptingObjectPtr(), 0, 10,
                                             10, ScriptingObjectPtr()));
}

// The script side hands the engine's own label, button and size bodies the
// content's fields; a stand-in registered in their place is still given
// the content object, with the engine's reader installed as in the player.
TEST(GUINativeHooksTest, StandInLabelButtonAndSizeNativesAreGivenTheContentWithTheEngineReaderInstalled)
{
    guitest::InstallFakeGUINatives();
    ASSERT_EQ(&ReadScriptGUIContent, GetScriptGUIContentReader());
    guitest::GUIState().depth = 1;
    guitest::GUIState().draws.clear();
    guitest::SetCurrentEvent(VexelEngine::EventType_Repaint);
    const vx::Ref<VexelEngine::GUIStyle> style = vx::New<VexelEngine::GUIStyle>();
    const vx::Ref<VexelEngine::GUIContent> content = vx::New<VexelEngine::GUIContent>(vx::String("Race"));

    VexelEngine::GUI::Label(VexelEngine::Rect(1, 2, 30, 10), content, style);
    ASSERT_EQ(1u, guitest::GUIState().draws.size());
    EXPECT_EQ("label", guitest::GUIState().draws[0].what);
    EXPECT_EQ("Race", guitest::GUIState().draws[0].text);

    const int32_t nextID = guitest::GUIState().nextControlID;
    VexelEngine::GUI::Button(VexelEngine::Rect(1, 20, 30, 10), content, style);
    EXPECT_EQ(nextID + 1, guitest::GUIState().nextControlID);

    // The stand-in measures 8 pixels a character.
    const float race = style->CalcSize(content).x;
    const float racing = style->CalcSize(vx::New<VexelEngine::GUIContent>(vx::String("Racing"))).x;
    EXPECT_EQ(16.0f, racing - race);

    guitest::GUIState().draws.clear();
    guitest::GUIState().depth = 0;
}
