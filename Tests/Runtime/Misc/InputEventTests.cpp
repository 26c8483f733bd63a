// The input event record: a fresh record, and copies that own their
// command text (checked for leaks and double frees by the sanitizer build).
#include <gtest/gtest.h>

#include "Runtime/Misc/InputEvent.h"

namespace
{
InputEvent CommandEvent(const char* command)
{
    InputEvent event;
    event.type = 13;
    event.mousePosition = Vector2f(3, 4);
    event.delta = Vector2f(-1, 2);
    event.button = 1;
    event.modifiers = 6;
    event.pressure = 0.5f;
    event.clickCount = 2;
    event.character = 'x';
    event.keyCode = 27;
    event.SetCommandName(command);
    return event;
}

TEST(InputEventTest, InitGivesTypeElevenZerosAndNoCommandText)
{
    InputEvent event = CommandEvent("Copy");
    event.Init();
    EXPECT_EQ(11, event.type);
    EXPECT_EQ(0.0f, event.mousePosition.x);
    EXPECT_EQ(0.0f, event.delta.y);
    EXPECT_EQ(0, event.button);
    EXPECT_EQ(0, event.modifiers);
    EXPECT_EQ(0.0f, event.pressure);
    EXPECT_EQ(0, event.clickCount);
    EXPECT_EQ(0, event.character);
    EXPECT_EQ(0, event.keyCode);
    EXPECT_EQ(nullptr, event.commandName);
    EXPECT_EQ(11, InputEvent().type);
}

TEST(InputEventTest, CopiesCarryEveryFieldAndAnIndependentCommandText)
{
    const InputEvent original = CommandEvent("Paste");
    InputEvent copy(original);
    EXPECT_EQ(13, copy.type);
    EXPECT_EQ(4.0f, copy.mousePosition.y);
    EXPECT_EQ(-1.0f, copy.delta.x);
    EXPECT_EQ(6, copy.modifiers);
    EXPECT_EQ(0.5f, copy.pressure);
    EXPECT_EQ(2, copy.clickCount);
    EXPECT_EQ('x', copy.character);
    EXPECT_EQ(27, copy.keyCode);
    ASSERT_NE(nullptr, copy.commandName);
    EXPECT_STREQ("Paste", copy.commandName);
    EXPECT_NE(original.commandName, copy.commandName);
    copy.commandName[0] = 'p';
    EXPECT_STREQ("Paste", original.commandName);

    InputEvent assigned = CommandEvent("Cut");
    assigned = original;
    EXPECT_STREQ("Paste", assigned.commandName);
    EXPECT_NE(original.commandName, assigned.commandName);
    assigned = InputEvent();
    EXPECT_EQ(nullptr, assigned.commandName);
}

TEST(InputEventTest, AssigningAnEventToItselfKeepsItsText)
{
    InputEvent event = CommandEvent("SelectAll");
    InputEvent& same = event;
    event = same;
    ASSERT_NE(nullptr, event.commandName);
    EXPECT_STREQ("SelectAll", event.commandName);
}
}  // namespace
