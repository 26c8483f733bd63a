// Script classes and a log fixture shared by the backend tests: a small
// game class called by name, and a stand-in for the engine's stack-trace
// utility class whose methods the backend calls back.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Tests/Support/LogCapture.h"

namespace ScriptingTest
{
// Supplies script methods that end in each way a test needs: a plain result, a script exception, a
// null access, a native C++ exception. The stack-trace class plays the callee the backend calls
// back, and its static flags make single methods throw. The fixture ties the two together: it
// registers the log callback, then hands two of those methods to the backend, and undoes both at
// the end. Log entries travel through a static pointer into the running fixture's own list.
class Horse : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Horse, vx::ScriptObject)
    void Init() { name = vx::String("Bucephalus"); }
    void Run(float speed)
    {
        ++runs;
        // The call is counted before the check, so Run(-1) raises runs by one, throws, and leaves
        // lastSpeed as it was.
        if (speed < 0)
            throw vx::ArgumentException(vx::String("negative speed"));
        lastSpeed = speed;
    }
    // The limit itself is not fast: 10 gives false, 10.5 gives true.
    bool IsFast(float speed) { return speed > 10; }
    bool Stumbles() { throw vx::VexelException(vx::String("stumbled")); }
    void Crash()
    {
        vx::Ref<Horse> none;
        none->runs++;
    }
    // A standard C++ exception, not one of the vx exception classes, so a handler for those alone
    // does not match it.
    void Fail() { throw std::runtime_error("native failure"); }
    void RaiseNull() { Scripting::RaiseNullException("%s is missing", "the saddle"); }
    void Five(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    static vx::String Describe(const vx::String& who, int32_t age)
    {
        // Describe("Ada", 5) gives "Ada is 5".
        return vx::String(who.ToUTF8() + " is " + std::to_string(age));
    }

    vx::String name;
    int32_t runs = 0;
    float lastSpeed = 0;
};

// IsFast here hides the base method and is not a C++ override: called from C++ through a Horse
// reference, IsFast(20) is true, on a Pony it is false.
class Pony final : public Horse
{
    VX_SCRIPT_CLASS(Pony, Horse)
    bool IsFast(float) { return false; }
};

// A stand-in for the engine's stack-trace utility as far as the backend
// needs it, installed by hand; its behaviour can be switched to throwing.
class StackTraceUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(StackTraceUtility, vx::ScriptObject)
    static vx::String ExtractStackTrace()
    {
        std::vector<const vx::MethodInfo*> frames = vx::CaptureShadowStack();
        frames.erase(frames.begin());  // this method's own frame
        return vx::String(vx::FormatStackTrace(frames));
    }
    static void SetProjectFolder(const vx::String& folder)
    {
        // Counted before the throw, so a failing call counts too.
        ++projectFolderCalls;
        if (throwFromProjectFolder)
            throw vx::ArgumentException(vx::String("no folder " + folder.ToUTF8()));
    }
    static vx::String PostprocessStacktrace(const vx::String& text, bool strip)
    {
        if (throwFromPostprocess)
            throw vx::ArgumentException(vx::String("cannot postprocess"));
        // The prefix shows which flag arrived: "x" becomes "post:x" with strip and "raw:x"
        // without.
        return vx::String((strip ? "post:" : "raw:") + text.ToUTF8());
    }
    static void ExtractStringFromExceptionInternal(vx::Ref<vx::ScriptObject> exception, vx::String& message,
                                                   vx::String& stackTrace)
    {
        // Thrown before either output is written, so the caller's two strings keep their values.
        if (throwFromExtract)
            throw vx::InvalidOperationException(vx::String("cannot extract"));
        vx::Ref<vx::Exception> thrown = vx::RefCast<vx::Exception>(exception);
        // The message is the class name, a colon and the exception's own text.
        message = vx::String(thrown->GetScriptClass().name + ": " + thrown->GetMessage().ToUTF8());
        stackTrace = vx::String(thrown->GetStackTrace());
    }

    // Static, so the values outlast a test. The fixture's SetUp resets only the postprocess and
    // extract flags; this counter and throwFromProjectFolder carry over until a test sets them.
    static inline int projectFolderCalls = 0;
    static inline bool throwFromProjectFolder = false;
    static inline bool throwFromPostprocess = false;
    static inline bool throwFromExtract = false;
};

struct LogEntry
{
    std::string message;
    std::string stackTrace;
    LogType type;
};

// Records every log entry through the log callback, and installs the
// stack-trace methods as the script manager does.
class ScriptingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the callback is registered, so that an entry logged during the rest of SetUp
        // is already recorded.
        s_Entries = &entries;
        RegisterLogCallback(&Record, true);
        const vx::ScriptClass& utility = StackTraceUtility::StaticScriptClass();
        Scripting::StackTraceMethods methods;
        // The number is the parameter count: two here, three for the extract method below. It has
        // to change with the signature.
        methods.postprocessStacktrace = utility.FindMethod("PostprocessStacktrace", 2);
        methods.extractStringFromExceptionInternal = utility.FindMethod("ExtractStringFromExceptionInternal", 3);
        Scripting::SetStackTraceMethods(methods);
        StackTraceUtility::throwFromPostprocess = false;
        StackTraceUtility::throwFromExtract = false;
    }
    void TearDown() override
    {
        ReleaseLogHandlers();
        Scripting::SetStackTraceMethods(Scripting::StackTraceMethods());
        // The list dies with the fixture, so the pointer must not outlive it; Record drops entries
        // while it is null.
        s_Entries = nullptr;
    }

    int CountOfType(LogType type) const
    {
        int count = 0;
        for (const LogEntry& entry : entries)
            count += entry.type == type ? 1 : 0;
        return count;
    }

    std::vector<LogEntry> entries;
    ScopedLogCapture console;

private:
    static void Record(const std::string& message, const std::string& stackTrace, LogType type)
    {
        if (s_Entries != nullptr)
            s_Entries->push_back({message, stackTrace, type});
    }
    static inline std::vector<LogEntry>* s_Entries = nullptr;
};
}
