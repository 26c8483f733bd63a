// The native GUI's roads back into the script GUI classes: installed once
// the script GUI classes are linked, the content reader's fields and its
// refusal of other objects, and a window delegate that cannot run.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "ScriptAPI/VexelEngine/Event.h"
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
