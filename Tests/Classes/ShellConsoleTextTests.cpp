// The shell's console lines: an engine entry without a stack trace is one
// line, with its file and line; other text is kept.
#include <gtest/gtest.h>

#include <string>

#include "Classes/VexelAppController.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// What the engine's console writes for one entry.
std::string EngineConsoleText(const char* message, int errorNum, const char* file, int line, int mode)
{
    ScopedLogCapture capture;
    DebugStringToFile(message, errorNum, file, line, mode);
    return capture.lines.size() == 1 ? capture.lines[0].text : std::string("lines: ") + std::to_string(capture.lines.size());
}
}

TEST(ShellConsoleTextTest, AnEntryWithoutStackTraceIsOneLine)
{
    struct Case
    {
        const char* message;
        int errorNum;
        const char* file;
        int line;
        const char* shown;
    };
    const Case cases[] = {
        {"The referenced script is missing", 0, "", 26, "The referenced script is missing (Filename:  Line: 26)\n"},
        {"w", 5, "a.cpp", 3, "w (Error: 5 Filename: a.cpp Line: 3)\n"},
        // A message of several lines keeps them; only the empty trace goes.
        {"first\nsecond", 0, "", 7, "first\nsecond (Filename:  Line: 7)\n"},
        {"", 0, "", 1, " (Filename:  Line: 1)\n"},
    };
    for (const Case& c : cases)
    {
        const std::string engine = EngineConsoleText(c.message, c.errorNum, c.file, c.line, kLogModeWarning);
        EXPECT_NE(engine, c.shown) << "the engine's own form is not the shell's: " << c.message;
        EXPECT_EQ(c.shown, ShellConsoleText(engine)) << engine;
    }
}

TEST(ShellConsoleTextTest, OtherTextIsKept)
{
    const char* kept[] = {
        "M\nfull trace \n(Error: 7 Filename: Assets/Script.cs Line: 99)\n\n",  // a real stack trace
        "M (Filename: f Line: 7)\n",                                          // already one line
        "Initialize engine version: 1.0\n",
        "\n \n(",
        "",
        "M\n \n(Filename:  Line: 3)\nmore\n\n",
    };
    for (const char* text : kept)
        EXPECT_EQ(text, ShellConsoleText(text)) << text;
}
