// The log sink: console formats, classification and re-entrancy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct CapturedLine
{
    LogType type;
    std::string text;
};

std::vector<CapturedLine>* gCaptured = nullptr;

bool CaptureEntry(LogType type, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    gCaptured->push_back({type, buffer});
    return false;
}

class LogSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCaptured = &lines;
        SetLogEntryHandler(CaptureEntry);
    }
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        RegisterLogCallback(nullptr, false);
        RegisterLogPreprocessor(nullptr);
        gCaptured = nullptr;
    }
    std::vector<CapturedLine> lines;
};
}

TEST_F(LogSinkTest, MessageThroughSinkPrintsFileAndLineOnItsOwnLine)
{
    DebugStringToFile("M", 0, "", 12, kLogModeLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Log);
    EXPECT_EQ(lines[0].text, "M\n \n(Filename:  Line: 12)\n\n");
}

TEST_F(LogSinkTest, ErrorNumberSelectsTheErrorForm)
{
    DebugStringToFile("M", 5, "a.cpp", 3, kLogModeError);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Error);
    EXPECT_EQ(lines[0].text, "M\n \n(Error: 5 Filename: a.cpp Line: 3)\n\n");
}

TEST_F(LogSinkTest, WithoutStackTraceTheShortFormIsUsed)
{
    DebugStringToFilePostprocessedStacktrace("M", nullptr, nullptr, 0, "f", 7, kLogModeWarning);
    DebugStringToFilePostprocessedStacktrace("M", nullptr, nullptr, 9, "f", 7, kLogModeWarning);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "M (Filename: f Line: 7)\n");
    EXPECT_EQ(lines[1].text, "M (Error: 9 Filename: f Line: 7)\n");
    EXPECT_EQ(lines[0].type, LogType_Warning);
}

TEST(LogClassification, ModeBitsTable)
{
    struct Case { int mode; LogType callback; LogType console; };
    const Case cases[] = {
        {0x1, LogType_Error, LogType_Error},
        {0x2, LogType_Assert, LogType_Assert},
        {0x4, LogType_Log, LogType_Log},
        {0x200, LogType_Warning, LogType_Warning},
        {0x804, LogType_Error, LogType_Log},
        {0x1000, LogType_Warning, LogType_Error},
        {0x8011, LogType_Error, LogType_Error},
        {0x4400, LogType_Log, LogType_Log},
        {0x4200, LogType_Warning, LogType_Warning},
        {0x4100, LogType_Error, LogType_Error},
        {0x20000 | 0x1, LogType_Exception, LogType_Error},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogTypeForCallback(c.mode), c.callback) << std::hex << c.mode;
        EXPECT_EQ(LogTypeForConsole(c.mode), c.console) << std::hex << c.mode;
    }
}

namespace
{
std::vector<std::string>* gCallbackMessages = nullptr;
void RecordingCallback(const std::string& message, const std::string&, LogType)
{
    gCallbackMessages->push_back(message);
    // Logging from inside the callback is dropped, not recursed into.
    DebugStringToFile("nested", 0, "", 1, kLogModeLog);
}
}

TEST_F(LogSinkTest, CallbackThatLogsSeesItsOwnMessageDropped)
{
    std::vector<std::string> messages;
    gCallbackMessages = &messages;
    RegisterLogCallback(RecordingCallback, true);
    DebugStringToFile("outer", 0, "", 1, kLogModeLog);
    EXPECT_EQ(messages, std::vector<std::string>{"outer"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind("outer", 0), 0u);
}

TEST_F(LogSinkTest, MainThreadOnlyCallbackSkipsWorkerMessagesButConsoleGetsThem)
{
    std::vector<std::string> messages;
    gCallbackMessages = &messages;
    RegisterLogCallback([](const std::string& m, const std::string&, LogType) { gCallbackMessages->push_back(m); },
                        false);
    std::thread worker([] { DebugStringToFile("from worker", 0, "", 1, kLogModeLog); });
    worker.join();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(lines.size(), 1u);
    DebugStringToFile("from main", 0, "", 1, kLogModeLog);
    EXPECT_EQ(messages, std::vector<std::string>{"from main"});
}

TEST_F(LogSinkTest, TextLineByLineCutsAndSkipsBreaks)
{
    DebugTextLineByLine("\n\nab\r\ncd", 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "a\n");
    EXPECT_EQ(lines[1].text, "b\n");
    EXPECT_EQ(lines[2].text, "c\n");
    EXPECT_EQ(lines[3].text, "d\n");

    lines.clear();
    DebugTextLineByLine(std::string(2100, 'x').c_str(), -1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), 1024u);
    EXPECT_EQ(lines[2].text.size(), 2100u - 2046u + 1u);
}
