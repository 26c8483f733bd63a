// Process arguments: case-insensitive switches, value collection and the
// human-control flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/Argv.h"

namespace
{
// Each test hands an argument vector to SetupArgv and then queries it through the global lookup
// functions, so the arguments are process-wide state that outlasts a single call. The fixture
// keeps the pointer array alive while it is installed, and its teardown installs an empty vector
// before the next test runs. The cases settle which words count as switches, where a switch's
// values end and how letter case is treated.
typedef std::vector<std::string> Strings;

class ArgvTest : public ::testing::Test
{
protected:
    void UseArguments(std::vector<const char*> arguments)
    {
        // Held in the fixture, not in a local: GetArgv returns the very pointer given to
        // SetupArgv, so the array must outlive this call.
        m_Arguments = std::move(arguments);
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    void TearDown() override { SetupArgv(0, nullptr); }
    std::vector<const char*> m_Arguments;
};
}

TEST_F(ArgvTest, ValuesRunUpToTheNextSwitch)
{
    UseArguments({"x", "-level", "3", "4", "-other", "5"});
    EXPECT_EQ(GetValuesForARGV("level"), (Strings{"3", "4"}));
    EXPECT_EQ(GetValuesForARGV("other"), (Strings{"5"}));
    // The program name has no leading dash, so it is no switch, and a lookup by its text finds
    // nothing.
    EXPECT_TRUE(GetValuesForARGV("x").empty());
    EXPECT_TRUE(GetValuesForARGV("missing").empty());
    EXPECT_EQ(GetFirstValueForARGV("level"), "3");
    EXPECT_TRUE(HasARGV("level"));
    EXPECT_FALSE(HasARGV("x"));
    // A prefix of a switch's name is not a match.
    EXPECT_FALSE(HasARGV("leve"));
    EXPECT_EQ(GetArgc(), 6);
    EXPECT_EQ(GetArgv()[4], m_Arguments[4]);
}

TEST_F(ArgvTest, SwitchAsLastArgumentHasNoValues)
{
    UseArguments({"app", "-level", "1", "-last"});
    EXPECT_TRUE(HasARGV("last"));
    EXPECT_TRUE(GetValuesForARGV("last").empty());
    EXPECT_EQ(GetFirstValueForARGV("last"), "");
}

TEST_F(ArgvTest, RepeatedSwitchYieldsOnlyTheValuesAfterItsFirstOccurrence)
{
    UseArguments({"app", "-LEVEL", "a", "-level", "b"});
    EXPECT_EQ(GetValuesForARGV("level"), (Strings{"a"}));
    EXPECT_EQ(GetValuesForARGV("Level"), (Strings{"a"}));
}

TEST_F(ArgvTest, BatchModeAndAutomatedMeanNoHumanInControl)
{
    struct Case { std::vector<const char*> arguments; bool human; };
    // The last row stays true because neither a bare word nor one with two dashes matches the
    // switch.
    const Case cases[] = {
        {{"app"}, true},
        {{"app", "-BatchMode"}, false},
        {{"app", "-batchmode"}, false},
        {{"app", "-AUTOMATED", "x"}, false},
        {{"app", "batchmode", "--batchmode"}, true},
    };
    for (const Case& c : cases)
    {
        UseArguments(c.arguments);
        EXPECT_EQ(IsHumanControllingUs(), c.human) << c.arguments.back();
    }
}

TEST_F(ArgvTest, TakesTheVectorAsTheProcessReceivedIt)
{
    char program[] = "app";
    char option[] = "-level";
    char value[] = "2";
    char* argv[] = {program, option, value, nullptr};
    // The count leaves out the terminating null pointer.
    SetupArgv(3, argv);
    EXPECT_EQ(GetArgv(), argv);
    EXPECT_EQ(GetFirstValueForARGV("level"), "2");
}
