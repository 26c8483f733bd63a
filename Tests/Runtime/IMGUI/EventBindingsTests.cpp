// The script Event's native bodies: the record they own, what they read of
// it, Use, the GUI state's current event, and a null record.
#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/IMGUI/EventBindings.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
class EventBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupGUIState();
        InitGUIState();
        Event_CUSTOM_Init(event);
    }
    void TearDown() override
    {
        Event_CUSTOM_Cleanup(event);
        CleanupGUIState();
    }
    InputEvent& Record() { return *event.GetPtr(); }

    ICallEvent event{vx::New<vx::NativeOwnedObject>()};
};
}

TEST_F(EventBindingsTest, AFreshEventIsIgnoredAndReadsItsOwnFields)
{
    EXPECT_EQ(InputEvent::kIgnore, Event_Get_Custom_PropRawType(event));
    Record().type = InputEvent::kKeyDown;
    Record().mousePosition = Vector2f(3, 4);
    Record().delta = Vector2f(-1, 2);
    Record().modifiers = InputEvent::kShift;
    Record().character = u'A';
    Record().keyCode = 97;
    Vector2f position, delta;
    Event_CUSTOM_Internal_GetMousePosition(event, position);
    Event_CUSTOM_Internal_GetMouseDelta(event, delta);
    EXPECT_EQ(Vector2f(3, 4), position);
    EXPECT_EQ(Vector2f(-1, 2), delta);
    EXPECT_EQ(InputEvent::kShift, Event_Get_Custom_PropModifiers(event));
    EXPECT_EQ(u'A', Event_Get_Custom_PropCharacter(event));
    EXPECT_EQ(97, Event_Get_Custom_PropKeyCode(event));
    EXPECT_EQ(InputEvent::kKeyDown, Event_Get_Custom_PropType(event));
    EXPECT_EQ(u"", Event_Get_Custom_PropCommandName(event)->Units());
    Event_CUSTOM_Use(event);
    EXPECT_EQ(InputEvent::kUsed, Event_Get_Custom_PropRawType(event));
}

TEST_F(EventBindingsTest, TheNativeEventBecomesTheGUIStatesCurrentUntilItIsCleanedUp)
{
    Event_CUSTOM_Internal_SetNativeEvent(&Record());
    EXPECT_EQ(&Record(), &GetGUIState().GetCurrentEvent());
    // What the GUI state does to its current event, the script event sees.
    GetGUIState().GetCurrentEvent().type = InputEvent::kUsed;
    EXPECT_EQ(InputEvent::kUsed, Event_Get_Custom_PropRawType(event));
    Event_CUSTOM_Cleanup(event);
    EXPECT_EQ(nullptr, event.GetPtr());
    EXPECT_NE(nullptr, &GetGUIState().GetCurrentEvent());
    GetGUIState().GetCurrentEvent().type = InputEvent::kRepaint;  // its own record, alive
    Event_CUSTOM_Init(event);
}

TEST_F(EventBindingsTest, AnEventWithoutRecordRaisesTheNullReferenceError)
{
    ICallEvent empty{vx::New<vx::NativeOwnedObject>()};
    // The message names the missing record, as every record-owning
    // native's does.
    const auto raised = [](auto call) -> std::string {
        try
        {
            call();
        }
        catch (const vx::NullReferenceException& thrown)
        {
            return thrown.GetMessage().ToUTF8();
        }
        return "nothing raised";
    };
    EXPECT_EQ("GetRef", raised([&] { Event_Get_Custom_PropType(empty); }));
    EXPECT_EQ("GetRef", raised([&] { Event_CUSTOM_Use(empty); }));
    EXPECT_EQ("GetRef", raised([&] { Event_CUSTOM_GetTypeForControl(empty, 3); }));
    EXPECT_EQ("GetRef", raised([&] { Event_Get_Custom_PropRawType(ICallEvent(ScriptingObjectPtr())); }));
    Vector2f position;
    EXPECT_EQ("GetRef", raised([&] { Event_CUSTOM_Internal_GetMousePosition(empty, position); }));
    EXPECT_EQ("GetRef", raised([&] { Event_CUSTOM_PopEvent(empty); }));
    EXPECT_EQ("nothing raised", raised([&] { Event_CUSTOM_Cleanup(empty); }));
}
