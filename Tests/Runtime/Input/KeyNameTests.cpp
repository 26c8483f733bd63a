// Key names: the fixed and generated names in both directions, the codes
// without a name, exact matching, and the tables' life with the input
// manager's class.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
class KeyNameTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Object::CallInitializeClass();
    }
};

TEST_F(KeyNameTest, NamesAndCodesMapBothWays)
{
    struct Case
    {
        std::string name;
        int code;
    };
    const Case cases[] = {
        {"backspace", 8},
        {"tab", 9},
        {"clear", 12},
        {"return", 13},
        {"pause", 19},
        {"escape", 27},
        {"space", 32},
        {"!", 33},
        {"\"", 34},
        {"'", 39},
        {"/", 47},
        {"0", 48},
        {"9", 57},
        {"@", 64},
        {"[", 91},
        {"\\", 92},
        {"`", 96},
        {"a", 97},
        {"z", 122},
        {"delete", 127},
        {"world 0", 160},
        {"world 95", 255},
        {"[0]", 256},
        {"[9]", 265},
        {"[.]", 266},
        {"[+]", 270},
        {"enter", 271},
        {"equals", 272},
        {"up", 273},
        {"page down", 281},
        {"f1", 282},
        {"f15", 296},
        {"numlock", 300},
        {"left ctrl", 306},
        {"left cmd", 310},
        {"undo", 322},
        {"mouse 0", 323},
        {"mouse 6", 329},
        {"joystick button 0", 330},
        {Format("joystick button %d", 19), 349},
        {Format("joystick %d button %d", 1, 0), 350},
        {Format("joystick %d button %d", 3, 7), 397},
        {Format("joystick %d button %d", 11, 19), 569},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
        EXPECT_EQ(c.name, KeyToString(c.code)) << c.code;
    }
}

TEST_F(KeyNameTest, ExactlyTheListedCodesHaveNoName)
{
    std::set<int> unnamed{10, 11, 37};
    for (auto range : {std::pair{0, 7}, std::pair{14, 18}, std::pair{20, 26}, std::pair{28, 31}, std::pair{65, 90},
                       std::pair{123, 126}, std::pair{128, 159}, std::pair{297, 299}})
        for (int code = range.first; code <= range.second; ++code)
            unnamed.insert(code);

    int named = 0;
    for (int code = 0; code < kKeyCount; ++code)
    {
        const std::string& name = KeyToString(code);
        EXPECT_EQ(unnamed.count(code) == 1, name.empty()) << code;
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(code, StringToKey(name)) << name;
    }
    EXPECT_EQ(478, named);
}

TEST_F(KeyNameTest, LookupsAreExactAndUnknownsGiveNoKey)
{
    for (const char* name : {"Space", "SPACE", "A", " space", "space ", "", "joystick 12 button 0",
                             "joystick button 20", "mouse 7", "f16"})
        EXPECT_EQ(0, StringToKey(name)) << name;
    for (int code : {0, 37, 600, 570, -1})
        EXPECT_EQ("", KeyToString(code)) << code;
}

TEST_F(KeyNameTest, NamesComeBackWhenTheClassIsInitialisedAgain)
{
    InputManager::CleanupClass();
    EXPECT_EQ(0, StringToKey("space"));
    EXPECT_EQ("", KeyToString(32));
    InputManager::InitializeClass();
    EXPECT_EQ(32, StringToKey("space"));
    EXPECT_EQ("mouse 2", KeyToString(325));

    // A second set-up leaves the tables as they are.
    SetupKeyNameMapping();
    EXPECT_EQ(32, StringToKey("space"));
}
}  // namespace
