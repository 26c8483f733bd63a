// The log sink: console formats, classification and re-entrancy.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Messages enter through the logging functions and macros, pass the optional preprocessor and
// callback, and end as console text that the tests compare. The fixture's ScopedLogCapture records
// each console line with its type, and lines is a shorthand for that record. Handlers are
// registered globally, so TearDown clears them while the capture still exists. Recording callbacks
// write through global pointers to objects local to a test, so a handler left registered would
// write into destroyed storage. The plain TEST cases work without the fixture where they classify
// modes or must control for themselves whether a capture is present.
class LogSinkTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        RegisterLogCallback(nullptr, false);
        RegisterLogPreprocessor(nullptr);
    }
    ScopedLogCapture capture;
    std::vector<CapturedLine>& lines = capture.lines;
};
}

TEST_F(LogSinkTest, MessageThroughSinkPrintsFileAndLineOnItsOwnLine)
{
    DebugStringToFile("M", 0, "", 12, kLogModeLog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Log);
    EXPECT_EQ(lines[0].text, "M\n \n(Filename:  Line: 12)\n\n");
}

// A non-zero error number changes the last line from "(Filename: ...)" to "(Error: 5 Filename:
// ...)". The type still comes from the mode.
TEST_F(LogSinkTest, ErrorNumberSelectsTheErrorForm)
{
    DebugStringToFile("M", 5, "a.cpp", 3, kLogModeError);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Error);
    EXPECT_EQ(lines[0].text, "M\n \n(Error: 5 Filename: a.cpp Line: 3)\n\n");
}

TEST_F(LogSinkTest, WithoutStackTraceTheShortFormIsUsed)
{
    // Both stack trace arguments are null, which gives the one-line form: the location follows the
    // message after a space and there is no blank line at the end. The second call differs in its
    // error number, 9, which adds the "Error:" part.
    DebugStringToFilePostprocessedStacktrace("M", nullptr, nullptr, 0, "f", 7, kLogModeWarning);
    DebugStringToFilePostprocessedStacktrace("M", nullptr, nullptr, 9, "f", 7, kLogModeWarning);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "M (Filename: f Line: 7)\n");
    EXPECT_EQ(lines[1].text, "M (Error: 9 Filename: f Line: 7)\n");
    EXPECT_EQ(lines[0].type, LogType_Warning);
}

// The callback and the console classify one mode separately, and three rows show them disagreeing:
// 0x804 is an error for the callback but a plain log on the console, 0x1000 is a warning but a
// console error, and 0x20001 is an exception but a console error. A change to one classifier must
// therefore not be copied blindly to the other.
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
// The callback has no parameter for user data, so it finds its destination through this pointer. A
// test must set it to a live vector before it registers the callback.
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
    // Neither the callback nor the console sees "nested". Without the re-entrancy guard the
    // callback would call itself without end.
    EXPECT_EQ(messages, std::vector<std::string>{"outer"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind("outer", 0), 0u);
}

// The false passed at registration limits the callback to the main thread. The console has no such
// limit, so it gets the worker's line.
TEST_F(LogSinkTest, MainThreadOnlyCallbackSkipsWorkerMessagesButConsoleGetsThem)
{
    std::vector<std::string> messages;
    gCallbackMessages = &messages;
    RegisterLogCallback([](const std::string& m, const std::string&, LogType) { gCallbackMessages->push_back(m); },
                        false);
    std::thread worker([] { DebugStringToFile("from worker", 0, "", 1, kLogModeLog); });
    // Joining first makes the worker's console line visible to this thread before lines is read.
    worker.join();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(lines.size(), 1u);
    DebugStringToFile("from main", 0, "", 1, kLogModeLog);
    EXPECT_EQ(messages, std::vector<std::string>{"from main"});
}

// With a limit of 1, each character becomes a line of its own with a newline added. The leading
// breaks and the "\r\n" pair yield no empty lines, so eight characters give four lines.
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
    // A limit of -1 selects the default cut of 1023 characters, which is 1024 with the added
    // newline. The 2100 characters split into 1023, 1023 and 54, so the last line has 55.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), 1024u);
    EXPECT_EQ(lines[2].text.size(), 2100u - 2046u + 1u);
}

// Without a handler the text goes to stdout. With one, its result decides: true lets the text
// through as well, false keeps it from stdout, and the handler has seen the text either way.
TEST(LogConsole, EntryHandlerDecidesWhetherTextReachesStdout)
{
    struct Case { bool installHandler; bool handlerResult; bool expectOnStdout; };
    const Case cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases)
    {
        std::unique_ptr<ScopedLogCapture> capture;
        if (c.installHandler)
            capture = std::make_unique<ScopedLogCapture>(c.handlerResult);
        StdoutCapture out;
        printf_console("console %d\n", 42);
        const std::string written = out.Finish();
        EXPECT_EQ(written == "console 42\n", c.expectOnStdout) << "handler " << c.installHandler << " result "
                                                               << c.handlerResult << " wrote '" << written << "'";
        // The comparison above would also accept wrong text where none is expected, so this one
        // requires that nothing at all was written.
        EXPECT_EQ(written.empty(), !c.expectOnStdout);
        if (capture)
        {
            ASSERT_EQ(capture->lines.size(), 1u);
            EXPECT_EQ(capture->lines[0].text, "console 42\n");
        }
    }
}

// Each writer passes its text on unchanged, with no newline or location added, and differs in the
// type it reports. printf_console is the one that reports LogType_Debug.
TEST_F(LogSinkTest, ConsoleWritersPassTheirKind)
{
    printf_console("a");
    InternalLogConsole("b");
    InternalWarningConsole("c");
    InternalAssertConsole("d");
    InternalErrorConsole("e");
    const LogType expected[] = {LogType_Debug, LogType_Log, LogType_Warning, LogType_Assert, LogType_Error};
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(lines[i].type, expected[i]) << i;
        EXPECT_EQ(lines[i].text, std::string(1, char('a' + i)));
    }
}

namespace
{
struct PreprocessorCall
{
    std::string message;
    int errorNum = 0;
    std::string file;
    int line = 0;
    int mode = 0;
    int instanceID = 0;
};
PreprocessorCall* gPreprocessorCall = nullptr;

// The arguments are recorded before they are overwritten, so a test can check both what the sink
// passed in and what it did with the changes. The two traces get different texts to show which one
// reaches which destination.
void RewritingPreprocessor(const std::string& message, std::string& strippedStackTrace, std::string& stackTrace,
                           int errorNum, std::string& file, int* line, int mode, int instanceID)
{
    *gPreprocessorCall = {message, errorNum, file, *line, mode, instanceID};
    strippedStackTrace = "stripped trace";
    stackTrace = "full trace";
    file = "Assets/Script.cs";
    *line = 99;
}

struct CallbackCall
{
    std::string message;
    std::string stackTrace;
    LogType type;
};
std::vector<CallbackCall>* gCallbackCalls = nullptr;
void RecordEveryCall(const std::string& message, const std::string& stackTrace, LogType type)
{
    gCallbackCalls->push_back({message, stackTrace, type});
}

// What the scripting bridge installs: the rewriting preprocessor and a
// callback for any thread, both recording what they are given.
struct ScriptingHandlers
{
    // The pointers are set before the handlers are registered, because both handlers dereference
    // them without a null check. The destructor goes the opposite way and unregisters before it
    // clears them.
    ScriptingHandlers()
    {
        gPreprocessorCall = &seen;
        gCallbackCalls = &calls;
        RegisterLogPreprocessor(RewritingPreprocessor);
        RegisterLogCallback(RecordEveryCall, true);
    }
    ~ScriptingHandlers()
    {
        RegisterLogPreprocessor(nullptr);
        RegisterLogCallback(nullptr, false);
        gPreprocessorCall = nullptr;
        gCallbackCalls = nullptr;
    }
    // The global pointers refer to these two members, so the object must stay in place for as long
    // as the handlers are registered.
    PreprocessorCall seen;
    std::vector<CallbackCall> calls;
};
}

TEST_F(LogSinkTest, PreprocessorChangesFileLineAndStackTraces)
{
    ScriptingHandlers handlers;
    const PreprocessorCall& seen = handlers.seen;
    const std::vector<CallbackCall>& calls = handlers.calls;

    // The 1234 arrives at the preprocessor as instanceID, while the final 5 matches none of its
    // parameters.
    DebugStringToFile("M", 7, "engine.cpp", 12, kLogModeWarning, 1234, 5);

    EXPECT_EQ(seen.message, "M");
    EXPECT_EQ(seen.errorNum, 7);
    EXPECT_EQ(seen.file, "engine.cpp");
    EXPECT_EQ(seen.line, 12);
    EXPECT_EQ(seen.mode, kLogModeWarning);
    EXPECT_EQ(seen.instanceID, 1234);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, "M");
    // The callback gets the stripped trace and the original message. The console line below
    // carries the full trace and the replaced file and line, but keeps error number 7, which the
    // preprocessor receives by value.
    EXPECT_EQ(calls[0].stackTrace, "stripped trace");
    EXPECT_EQ(calls[0].type, LogType_Warning);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Warning);
    EXPECT_EQ(lines[0].text, "M\nfull trace \n(Error: 7 Filename: Assets/Script.cs Line: 99)\n\n");
}

TEST_F(LogSinkTest, WithoutPreprocessorTheCallbackGetsAnEmptyStackTrace)
{
    std::vector<CallbackCall> calls;
    gCallbackCalls = &calls;
    RegisterLogCallback(RecordEveryCall, true);
    // The mode 0x20000 on its own is enough for an exception in the callback, and the console
    // still shows it as an error.
    DebugStringToFile("boom", 0, "", 3, 0x20000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].stackTrace, "");
    EXPECT_EQ(calls[0].type, LogType_Exception);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, LogType_Error);
}

// This case uses no fixture because a ScopedLogCapture would add a console handler of its own.
// After the release the preprocessor and the callback stay silent, and the text goes to stdout in
// its unchanged form.
TEST(LogConsole, ReleaseLogHandlersKeepsConsoleOutput)
{
    ScriptingHandlers handlers;
    const PreprocessorCall& seen = handlers.seen;
    const std::vector<CallbackCall>& calls = handlers.calls;

    ReleaseLogHandlers();

    StdoutCapture out;
    DebugStringToFile("after shut-down", 0, "", 8, kLogModeLog);
    const std::string written = out.Finish();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(seen.line, 0) << "the preprocessor ran after release";
    EXPECT_EQ(written, "after shut-down\n \n(Filename:  Line: 8)\n\n");
}

// Each macro shares a source line with its push_back so that both expand __LINE__ to the same
// number; splitting such a line would break the test. The letters in messages follow the order of
// the calls.
TEST_F(LogSinkTest, EngineMacrosPassAnEmptyFileAndTheirLine)
{
    struct Case { LogType console; int line; };
    std::vector<Case> expected;
    ErrorString("e"); expected.push_back({LogType_Error, __LINE__});
    WarningString("w"); expected.push_back({LogType_Warning, __LINE__});
    LogString("l"); expected.push_back({LogType_Log, __LINE__});
    AssertString("a"); expected.push_back({LogType_Assert, __LINE__});
    FatalErrorString("f"); expected.push_back({LogType_Error, __LINE__});
    const char* messages = "ewlaf";
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(lines[i].type, expected[i].console) << i;
        EXPECT_EQ(lines[i].text, std::string(1, messages[i]) + "\n \n(Filename:  Line: " +
                                     std::to_string(expected[i].line) + ")\n\n");
    }
}
