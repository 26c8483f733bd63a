// The player's parser answers every case of PlayerArgumentCases.txt as the
// case says; scripts/player-arguments, which ./run asks before it builds
// anything, is held to the same cases by run-arguments-test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"

namespace
{
// One row of the table: the answer expected, the arguments that lead to it, and the whole row as
// read, kept for failure messages.
struct ArgumentCase
{
    std::string answer;
    std::vector<std::string> arguments;
    std::string line;
};

// A file that cannot be opened gives no rows and no error here, so the caller has to check the
// count.
std::vector<ArgumentCase> ReadCases()
{
    std::vector<ArgumentCase> cases;
    std::ifstream in(VEXEL_PLAYER_ARGUMENT_CASES);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        ArgumentCase item;
        item.line = line;
        const size_t tab = line.find('\t');
        item.answer = line.substr(0, tab);
        // Without a tab the answer is the whole row and the case adds no arguments.
        if (tab != std::string::npos)
        {
            std::istringstream words(line.substr(tab + 1));
            std::string word;
            // Splitting at white space can never yield an empty word, so the table writes <empty>
            // for an empty argument.
            while (words >> word)
                item.arguments.push_back(word == "<empty>" ? std::string() : word);
        }
        cases.push_back(item);
    }
    return cases;
}

TEST(PlayerArgumentTest, ThePlayerAnswersEveryCaseAsTheTableSays)
{
    const std::vector<ArgumentCase> cases = ReadCases();
    // With no rows the loop below would pass without testing anything.
    ASSERT_GE(cases.size(), 20u) << "the cases file " VEXEL_PLAYER_ARGUMENT_CASES " was not read";
    for (const ArgumentCase& item : cases)
    {
        std::vector<const char*> argv = {"vexel-player", "--data", "folder"};
        // The pointers borrow from the strings in cases, which stay unchanged while argv is used.
        for (const std::string& argument : item.arguments)
            argv.push_back(argument.c_str());
        PlayerRunOptions options;
        std::string error;
        const bool taken = ParsePlayerOptions(int(argv.size()), argv.data(), options, error);
        // A refusal is decided first, so options.help counts only when the parser succeeds.
        const std::string answer = !taken ? "refuses" : options.help ? "help" : "takes";
        EXPECT_EQ(item.answer, answer) << item.line << " (" << error << ")";
        EXPECT_EQ(taken, error.empty()) << item.line;
    }
}

TEST(PlayerArgumentTest, ArgumentsThatAreTakenReachTheOptions)
{
    // The leading zeros must not mean octal: 0600 has to give 600, not 384.
    const char* argv[] = {"vexel-player", "--data", "d", "--size", "0900x0600", "--frames", "42", "--threaded-device"};
    PlayerRunOptions options;
    std::string error;
    ASSERT_TRUE(ParsePlayerOptions(8, argv, options, error)) << error;
    EXPECT_EQ(900, options.screenWidth);
    EXPECT_EQ(600, options.screenHeight);
    EXPECT_EQ(42, options.frames);
    EXPECT_TRUE(options.threadedDevice);
    EXPECT_FALSE(options.help);
}
}  // namespace
