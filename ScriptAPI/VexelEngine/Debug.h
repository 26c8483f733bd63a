// Debug and StackTraceUtility: scripts write messages, warnings, errors and
// exceptions to the engine log, and the engine calls back the stack-trace
// utility to extract, format and clean up script stack traces into one
// frame per line. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace VexelEngine
{
class Debug : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Debug, vx::ScriptObject)
    typedef vx::Ref<vx::ScriptObject> Message;
    typedef vx::Ref<vx::ScriptObject> Context;

    // A null message logs "Null".
    static void Log(const Message& message);
    // A null message raises the null-reference exception and logs nothing.
    static void LogWarning(const Message& message);
    static void LogWarning(const Message& message, const Context& context);
    // The one-argument form logs "Null" for null; the other raises.
    static void LogError(const Message& message);
    static void LogError(const Message& message, const Context& context);
    static void LogException(const vx::Ref<vx::Exception>& exception);
    static void LogException(const vx::Ref<vx::Exception>& exception, const Context& context);

    // Level 0 log, 1 warning, anything else error.
    static void Internal_Log(int32_t level, const vx::String& msg, const Context& obj);
    static void Internal_LogException(const vx::Ref<vx::Exception>& exception, const Context& obj);

    // Text forms of the message overloads, for native callers of scripts.
    static void Log(const vx::String& message) { Log(message.Object()); }
    static void LogWarning(const vx::String& message) { LogWarning(message.Object()); }
    static void LogError(const vx::String& message) { LogError(message.Object()); }
};

class StackTraceUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(StackTraceUtility, vx::ScriptObject)

    static void SetProjectFolder(const vx::String& folder);
    // The caller's script stack, innermost first, one formatted frame a line.
    static vx::String ExtractStackTrace();
    static vx::String ExtractFormattedStackTrace(const std::vector<const vx::MethodInfo*>& frames);
    static bool IsSystemStacktraceType(const vx::String& name);
    // Message, "\n", then the stack trace.
    static vx::String ExtractStringFromException(const vx::Ref<vx::ScriptObject>& exception);
    static void ExtractStringFromExceptionInternal(const vx::Ref<vx::ScriptObject>& exception, vx::String& message,
                                                   vx::String& stackTrace);
    static vx::String PostprocessStacktrace(const vx::String& oldString, bool stripEngineInternalInformation);

    static inline vx::String projectFolder{""};
};

// The text of a script object as its ToString gives it: a string itself, a
// boxed number or boolean its value, an object its own registered ToString,
// an exception its class name and message, anything else its full class
// name.
std::string ScriptObjectToString(const vx::Ref<vx::ScriptObject>& object);
}
