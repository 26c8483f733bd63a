// Debug and the stack-trace utility: the mode words, file, line and context
// of script log calls, the null-message rules, exception entries, and the
// extraction, formatting and clean-up of script stack traces.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Platform/ScriptRuntime/ShadowStack.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/DebugBindings.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"
#include "Tests/Support/LogCapture.h"

using VexelEngine::Debug;
using VexelEngine::StackTraceUtility;

namespace DebugTest
{
// A script class whose methods stand for game code on the script stack.
class Stable : public vx::ScriptObject
{
    // Both methods are static, so a frame or an invocation needs no Stable object. Groom returns
    // the trace taken inside itself, which puts its own frame at the top of the text.
    VX_SCRIPT_CLASS(Stable, vx::ScriptObject)
    static vx::String Groom(const vx::String&, int32_t) { return StackTraceUtility::ExtractStackTrace(); }
    static void Feed() {}
};
// These names end up in the expected traces: the namespace, the class and the registered method
// give "Game.Yard.Stable:Feed()". Renaming any of them means changing the literals in the tests
// below.
VX_REGISTER_CLASS(Stable, "Game.Yard", "Assembly-CSharp.dll")
{
    VX_METHOD(Groom);
    VX_METHOD(Feed);
}
}

namespace
{
// The part of a log call that the tests compare, copied so that it outlives the call.
struct SinkEntry
{
    std::string message;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
// RecordEntry is a plain function with no object of its own, so it finds the running test's list
// here. Null outside a DebugLogTest, and entries are then dropped.
std::vector<SinkEntry>* gSinkEntries = nullptr;

// Only reads its arguments. The strings passed by non-const reference are left as they came, so
// recording an entry does not alter it.
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int* line, int mode,
                 int instanceID)
{
    // A missing line pointer is stored as -1, which cannot be mistaken for a real line number.
    if (gSinkEntries != nullptr)
        gSinkEntries->push_back({message, file, line != nullptr ? *line : -1, mode, instanceID});
}

// Looks a method up by name with -1 in place of a parameter count, which finds Feed with no
// parameters as well as Groom with two.
const vx::MethodInfo& MethodOf(const vx::ScriptClass& klass, const char* name)
{
    const vx::MethodInfo* method = klass.FindMethod(name, -1);
    EXPECT_NE(nullptr, method) << name;
    return *method;
}

// A wrapper bound to an engine object (any non-null address) or unbound.
vx::Ref<vx::ScriptWrapper> Wrapper(int instanceID, bool bound)
{
    // Static, so the address stays valid for as long as any wrapper holds it. Only the address
    // matters; the value is not read here.
    static int engineObject;
    vx::Ref<vx::ScriptWrapper> wrapper = vx::New<vx::ScriptWrapper>();
    wrapper->m_VexelRuntimeReferenceData.instanceID = instanceID;
    wrapper->m_VexelRuntimeReferenceData.cachedPtr = bound ? &engineObject : nullptr;
    return wrapper;
}
}

// Routes log calls into `entries` through the preprocessor and hands the stack-trace methods to
// the scripting layer, then undoes both after each test.
class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the preprocessor is registered, so that no entry arrives while there is no
        // list to put it in.
        gSinkEntries = &entries;
        RegisterLogPreprocessor(&RecordEntry);
        const vx::ScriptClass& utility = StackTraceUtility::StaticScriptClass();
        Scripting::StackTraceMethods methods;
        // The number in each lookup is the method's parameter count: the folder; the trace and the
        // strip flag; the exception and the two strings it fills.
        methods.setProjectFolder = utility.FindMethod("SetProjectFolder", 1);
        methods.postprocessStacktrace = utility.FindMethod("PostprocessStacktrace", 2);
        methods.extractStringFromExceptionInternal = utility.FindMethod("ExtractStringFromExceptionInternal", 3);
        Scripting::SetStackTraceMethods(methods);
    }
    void TearDown() override
    {
        // The handlers go first and the list pointer last. `entries` dies with the fixture, so the
        // pointer must not outlast this function.
        ReleaseLogHandlers();
        Scripting::SetStackTraceMethods(Scripting::StackTraceMethods());
        gSinkEntries = nullptr;
    }

    std::vector<SinkEntry> entries;
    ScopedLogCapture console;
};

// The file and line are those of the binding and not of the calling test, so the three levels
// report the same place and differ only in mode and type.
TEST_F(DebugLogTest, EachLevelLogsWithItsModeAtTheBindingFileAndLine)
{
    struct Case
    {
        void (*log)(const vx::String&);
        int mode;
        LogType type;
    };
    const Case cases[] = {{&Debug::Log, 0x4400, LogType_Log},
                          {&Debug::LogWarning, 0x4200, LogType_Warning},
                          {&Debug::LogError, 0x4100, LogType_Error}};
    for (const Case& c : cases)
    {
        // Both lists are emptied for each case, so the counts of one below speak of this call
        // alone.
        entries.clear();
        console.lines.clear();
        c.log(vx::String("a horse named Ü"));
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ("a horse named Ü", entries[0].message);
        EXPECT_EQ(c.mode, entries[0].mode);
        EXPECT_EQ(kDebugBindingFile, entries[0].file);
        // The console text checked below repeats this line number, so the two literals have to
        // change together.
        EXPECT_EQ(56, entries[0].line);
        EXPECT_EQ(0, entries[0].instanceID);
        EXPECT_EQ(c.type, LogTypeForCallback(c.mode));
        ASSERT_EQ(1u, console.lines.size());
        // Position 0 means that the console text begins with the message; the file and line come
        // somewhere after it.
        EXPECT_EQ(0u, console.lines[0].text.find("a horse named Ü"));
        EXPECT_NE(std::string::npos,
                  console.lines[0].text.find(std::string("(Filename: ") + kDebugBindingFile + " Line: 56)"));
    }
}

// Level 0 gives the plain log mode 0x4400. The levels 2, 3, -1 and 1000 all give the error mode
// 0x4100, so a bad level from a script is still logged.
TEST_F(DebugLogTest, InternalLogTreatsUnknownLevelsAsErrors)
{
    for (int32_t level : {2, 3, -1, 1000})
        Debug::Internal_Log(level, vx::String("x"), nullptr);
    // A default-constructed string logs as empty text. The word "Null" belongs to null message
    // objects passed to Log and LogError.
    Debug::Internal_Log(0, vx::String(), nullptr);
    ASSERT_EQ(5u, entries.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0x4100, entries[i].mode) << i;
    EXPECT_EQ("", entries[4].message);
    EXPECT_EQ(0x4400, entries[4].mode);
}

// The rule depends on the level and the overload. Log and LogError without a context write "Null";
// LogWarning raises with or without a context, and LogError raises once a context is given.
TEST_F(DebugLogTest, NullMessagesLogNullOrRaise)
{
    Debug::Log(Debug::Message());
    Debug::LogError(Debug::Message());
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Null", entries[0].message);
    EXPECT_EQ(0x4400, entries[0].mode);
    EXPECT_EQ("Null", entries[1].message);
    EXPECT_EQ(0x4100, entries[1].mode);
    entries.clear();
    console.lines.clear();
    EXPECT_THROW(Debug::LogWarning(Debug::Message()), vx::NullReferenceException);
    EXPECT_THROW(Debug::LogWarning(Debug::Message(), Wrapper(5, true)), vx::NullReferenceException);
    EXPECT_THROW(Debug::LogError(Debug::Message(), Wrapper(5, true)), vx::NullReferenceException);
    // The exception must come before any output: neither the preprocessor nor the console may have
    // seen a part of the entry.
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(console.lines.empty());
}

// An exception's text is its full type name, a colon and its message. A script object with no text
// of its own gives its full class name.
TEST_F(DebugLogTest, ObjectMessagesUseTheirText)
{
    Debug::Log(vx::Ref<vx::ScriptObject>(vx::New<vx::VexelException>(vx::String("bad saddle"))));
    Debug::Log(vx::Ref<vx::ScriptObject>(vx::New<DebugTest::Stable>()));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("VexelEngine.VexelException: bad saddle", entries[0].message);
    EXPECT_EQ("Game.Yard.Stable", entries[1].message);
}

// The boxed values follow script formatting, so false becomes "False" with a capital and 2.5f has
// no trailing zeros.
TEST_F(DebugLogTest, BoxedValuesLogTheirValue)
{
    Debug::Log(vx::ToObject(int32_t(42)));
    Debug::LogWarning(vx::ToObject(2.5f));
    Debug::LogError(vx::ToObject(false));
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("42", entries[0].message);
    EXPECT_EQ("2.5", entries[1].message);
    EXPECT_EQ("False", entries[2].message);
}

TEST_F(DebugLogTest, TheContextGivesItsInstanceIDWhileItsObjectLives)
{
    struct Case
    {
        Debug::Context context;
        int expected;
    };
    // The second wrapper still holds 1234 but has no engine object, so it reports 0, just as a
    // null context does. The last is bound and reports its own ID, which is 0.
    const Case cases[] = {{Wrapper(1234, true), 1234}, {Wrapper(1234, false), 0}, {nullptr, 0}, {Wrapper(0, true), 0}};
    for (const Case& c : cases)
    {
        entries.clear();
        Debug::LogError(Debug::Message(vx::String("context").Object()), c.context);
        Debug::LogWarning(Debug::Message(vx::String("context").Object()), c.context);
        ASSERT_EQ(2u, entries.size());
        EXPECT_EQ(c.expected, entries[0].instanceID);
        EXPECT_EQ(0x4100, entries[0].mode);
        EXPECT_EQ(c.expected, entries[1].instanceID);
        EXPECT_EQ(0x4200, entries[1].mode);
    }
}

// The outer exception wraps the inner one, yet the entry carries the inner description,
// "ArgumentException: no hay", with no namespace before the type.
TEST_F(DebugLogTest, LogExceptionRecordsAnExceptionEntryWithTheInnermostDescription)
{
    vx::Ref<vx::Exception> inner = vx::New<vx::ArgumentException>(vx::String("no hay"));
    vx::Ref<vx::Exception> outer = vx::New<vx::VexelException>(vx::String("feeding failed"), inner);
    // Static so that the lambda below can reach it without a capture. It therefore outlives the
    // test and is cleared first in case the test is repeated.
    static std::vector<std::pair<std::string, LogType>> received;
    received.clear();
    RegisterLogCallback([](const std::string& message, const std::string&, LogType type) { received.push_back({message, type}); },
                        true);
    Debug::LogException(outer, Wrapper(77, true));
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("ArgumentException: no hay", received[0].first);
    EXPECT_EQ(LogType_Exception, received[0].second);
    ASSERT_EQ(1u, console.lines.size());
    EXPECT_EQ(0u, console.lines[0].text.find("ArgumentException: no hay"));
}

TEST(StackTraceTest, ExtractStackTraceFormatsTheCallersInnermostFirst)
{
    // Stands for a script caller. It stays on the shadow stack until the test ends, so it shows up
    // in both traces below.
    vx::ShadowStackFrame feed(MethodOf(DebugTest::Stable::StaticScriptClass(), "Feed"));
    ScriptingInvocation invocation(DebugTest::Stable::StaticScriptClass().FindMethod("Groom", 2));
    // Arguments are added in the order of Groom's parameters, string first and then integer.
    invocation.AddString("x");
    invocation.AddInt(1);
    ScriptingExceptionPtr thrown;
    const vx::Ref<vx::ScriptObject> result = invocation.Invoke(&thrown);
    ASSERT_TRUE(thrown.IsNull());
    EXPECT_EQ("Game.Yard.Stable:Groom(String, Int32)\nGame.Yard.Stable:Feed()\n",
              vx::String(vx::RefCast<vx::StringObject>(result)).ToUTF8());

    // Called through the runtime, the utility leaves its own frame out.
    ScriptingInvocation direct(StackTraceUtility::StaticScriptClass().FindMethod("ExtractStackTrace", 0));
    EXPECT_EQ("Game.Yard.Stable:Feed()\n", vx::String(vx::RefCast<vx::StringObject>(direct.Invoke(&thrown))).ToUTF8());
}

TEST(StackTraceTest, FramesWithoutADeclaringTypeAreLeftOut)
{
    vx::MethodInfo orphan;
    orphan.name = "Lost";
    // A method without a declaring type and a null entry are both skipped without leaving an empty
    // line, so only Feed's line remains.
    const std::vector<const vx::MethodInfo*> frames = {&orphan, nullptr,
                                                       &MethodOf(DebugTest::Stable::StaticScriptClass(), "Feed")};
    EXPECT_EQ("Game.Yard.Stable:Feed()\n", StackTraceUtility::ExtractFormattedStackTrace(frames).ToUTF8());
}

// The prefix has to end at the dot: "VexelEngine.Debug" is a system type, while "VexelEngineX" is
// not, although it starts with the same letters.
TEST(StackTraceTest, SystemTypesAreRecognisedByPrefix)
{
    struct Case
    {
        const char* name;
        bool system;
    };
    const Case cases[] = {{"VexelEngine.Debug:Log(Object)", true},   {"VexelEditor.Window:Draw()", true},
                          {"System.String:Format()", true},          {"vx.Enumerator:MoveNext()", true},
                          {"std.function:operator()", true},         {"VexelEngine.SetupCoroutine:Invoke()", true},
                          {"Game.Yard.Stable:Feed()", false},        {"PubF:Left(String, Int32)", false},
                          {"VexelEngineX:Run()", false},              {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.system, StackTraceUtility::IsSystemStacktraceType(vx::String(c.name))) << c.name;
}

// Each exception is made inside the scope of its own frame, and the text is extracted after both
// frames are gone. The traces must therefore have been taken when the exceptions were constructed.
TEST(StackTraceTest, ExceptionTextListsInnerFramesFirstThenRethrowLines)
{
    vx::Ref<vx::Exception> inner;
    vx::Ref<vx::Exception> outer;
    {
        vx::ShadowStackFrame feed(MethodOf(DebugTest::Stable::StaticScriptClass(), "Feed"));
        inner = vx::New<vx::ArgumentException>(vx::String("no hay"));
    }
    {
        vx::ShadowStackFrame groom(MethodOf(DebugTest::Stable::StaticScriptClass(), "Groom"));
        // The blank message is deliberate input: the rethrow line then ends after the type name,
        // "Rethrow as VexelException".
        outer = vx::New<vx::VexelException>(vx::String("  "), inner);
    }
    vx::String message("");
    vx::String trace("");
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ("ArgumentException: no hay", message.ToUTF8());
    EXPECT_EQ("Game.Yard.Stable:Feed()\n\nRethrow as VexelException\nGame.Yard.Stable:Groom(String, Int32)\n\n",
              trace.ToUTF8());
    // The one-string form is the message, a line break and then the same trace as above.
    EXPECT_EQ("ArgumentException: no hay\n" + trace.ToUTF8(), StackTraceUtility::ExtractStringFromException(outer).ToUTF8());
}

TEST(StackTraceTest, ExtractingFromNullOrANonExceptionRaises)
{
    struct Case
    {
        vx::Ref<vx::ScriptObject> object;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "ExtractStringFromExceptionInternal called with null exception"},
        {vx::New<DebugTest::Stable>(),
         "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception"}};
    // The messages are compared letter for letter, which tells the null case from the wrong-type
    // case, as both raise the same exception type.
    for (const Case& c : cases)
    {
        try
        {
            StackTraceUtility::ExtractStringFromException(c.object);
            ADD_FAILURE() << "nothing raised for " << c.message;
        }
        catch (const vx::ArgumentException& e)
        {
            EXPECT_EQ(c.message, e.GetMessage().ToUTF8());
        }
    }
}

TEST(StackTraceTest, PostprocessCleansEachLine)
{
    // The folder ends in a slash, so cutting it from "/home/dev/Stable/Assets\Yard.cs" leaves a
    // path that starts with "Assets". It is class-level state and stays set after this test.
    StackTraceUtility::SetProjectFolder(vx::String("/home/dev/Stable/"));
    struct Case
    {
        const char* input;
        bool strip;
        const char* expected;
    };
    // With stripping on, leading system lines shrink to the last one, bracketed thread lines go,
    // and RenderGameViewCameras ends the trace, so "PubF:After ()" is lost. With it off these
    // lines stay. An offset without its closing bracket is left alone. Every kept line ends in a
    // line break, even where the input had none.
    const Case cases[] = {
        // Leading "at ", offset, unknown file, project folder, backslashes.
        {"  at Game.Yard.Stable:Feed () [0x0001c] in /home/dev/Stable/Assets\\Yard.cs:42 ", true,
         "Game.Yard.Stable:Feed () (at Assets/Yard.cs:42)\n"},
        {"at Horse:Run ()  in <filename unknown>:0\n\n", true, "Horse:Run ()\n"},
        // Three system lines before script code: the last keeps no location.
        {"System.A:One () (at a.cs:1)\nVexelEngine.B:Two () (at b.cs:2)\nVexelEngine.C:Three () (at c.cs:3)\nPubF:Left ()", true,
         "VexelEngine.C:Three ()\nPubF:Left ()\n"},
        {"System.A:One () (at a.cs:1)\nPubF:Left ()", false, "System.A:One () (at a.cs:1)\nPubF:Left ()\n"},
        // A system line that is the last one is kept whole.
        {"PubF:Left ()\nSystem.A:One () (at a.cs:1)", true, "PubF:Left ()\nSystem.A:One () (at a.cs:1)\n"},
        {"PubF:Left ()\nVexelEditor.EditorGUIUtility:RenderGameViewCameras ()\nPubF:After ()", true, "PubF:Left ()\n"},
        {"PubF:Left ()\nVexelEditor.EditorGUIUtility:RenderGameViewCameras ()\nPubF:After ()", false,
         "PubF:Left ()\nVexelEditor.EditorGUIUtility:RenderGameViewCameras ()\nPubF:After ()\n"},
        {"in (unmanaged) foo\n(wrapper managed-to-native) X:Y ()\nat <0x00000> <unknown method>\nA:B ()\n(wrapper delegate-invoke) Z", true,
         "A:B ()\n"},
        {"[Thread 3]\nA:B ()", true, "A:B ()\n"},
        {"[Thread 3]\nA:B ()", false, "[Thread 3]\nA:B ()\n"},
        {"A:B () [0x12", true, "A:B () [0x12\n"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StackTraceUtility::PostprocessStacktrace(vx::String(c.input), c.strip).ToUTF8()) << c.input;
    // A default-constructed string gives an empty result and does not raise.
    EXPECT_EQ("", StackTraceUtility::PostprocessStacktrace(vx::String(), true).ToUTF8());
}

TEST(StackTraceTest, APostprocessBeforeAnyProjectFolderCutsNothing)
{
    // Replaces any folder set by an earlier test, so the result does not depend on the order in
    // which the tests run.
    StackTraceUtility::SetProjectFolder(vx::String(""));
    // The absolute path is kept whole; only the "in" form is rewritten as "(at ...)".
    EXPECT_EQ("A:B () (at /x/y.cs:3)\n",
              StackTraceUtility::PostprocessStacktrace(vx::String("A:B ()  in /x/y.cs:3"), true).ToUTF8());
}

TEST(StackTraceTest, TheParameterlessVexelExceptionHasTheEngineMessageAndResult)
{
    const vx::VexelException exception;
    EXPECT_EQ("A Vexel Runtime error occurred!", exception.GetMessage().ToUTF8());
    // The constant is above the int32_t maximum, so the cast turns it into the negative value
    // -2147467261, the form in which GetHResult returns it.
    EXPECT_EQ(int32_t(0x80004003), exception.GetHResult());
    // The constructor with a message and an inner exception sets the same result code, even when
    // the inner exception is null.
    EXPECT_EQ(int32_t(0x80004003), vx::VexelException(vx::String("m"), nullptr).GetHResult());
}
