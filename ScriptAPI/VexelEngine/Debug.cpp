// The script side of Debug and the stack-trace utility that the engine
// calls back for every script stack trace it logs.
#include "ScriptAPI/VexelEngine/Debug.h"

#include <string_view>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ShadowStack.h"
#include "Platform/ScriptRuntime/StringFormat.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/DebugBindings.h"

namespace VexelEngine
{
namespace
{
typedef void (*InternalLogFunction)(int32_t, ICallString, ReadOnlyScriptingObjectOfType<Object>);
typedef void (*InternalLogExceptionFunction)(ScriptingExceptionPtr, ReadOnlyScriptingObjectOfType<Object>);

constexpr int32_t kLevelLog = 0;
constexpr int32_t kLevelWarning = 1;
constexpr int32_t kLevelError = 2;

vx::String TextOrNull(const Debug::Message& message)
{
    return message.IsNull() ? vx::String("Null") : vx::String(ScriptObjectToString(message));
}

vx::String TextOrRaise(const Debug::Message& message)
{
    if (message.IsNull())
        vx::ThrowNullReference();
    return vx::String(ScriptObjectToString(message));
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Trim(std::string_view text)
{
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The calling thread's script stack without the innermost frame when that
// frame is the named method of the utility itself (called through the
// runtime, it pushed its own frame; called directly, it did not).
std::vector<const vx::MethodInfo*> StackWithout(const char* ownMethod)
{
    std::vector<const vx::MethodInfo*> frames = vx::CaptureShadowStack();
    if (!frames.empty() && frames.front() != nullptr &&
        frames.front()->owner == &StackTraceUtility::StaticScriptClass() && frames.front()->name == ownMethod)
        frames.erase(frames.begin());
    return frames;
}

// Prefixes of frames that belong to the engine, the core library or the
// script runtime's own library (the runtime's namespace and the C++
// standard library).
constexpr std::string_view kSystemPrefixes[] = {"VexelEditor.", "VexelEngine.", "System.",
                                                "vx.",          "std.",         "VexelEngine.SetupCoroutine"};
bool IsSystemLine(std::string_view line)
{
    for (std::string_view prefix : kSystemPrefixes)
        if (StartsWith(line, prefix))
            return true;
    return false;
}
}

std::string ScriptObjectToString(const vx::Ref<vx::ScriptObject>& object)
{
    return vx::FormatValue(vx::Variant(object)).ToUTF8();
}

// ---- Debug ------------------------------------------------------------------------

void Debug::Log(const Message& message) { Internal_Log(kLevelLog, TextOrNull(message), nullptr); }
void Debug::LogWarning(const Message& message) { Internal_Log(kLevelWarning, TextOrRaise(message), nullptr); }
void Debug::LogWarning(const Message& message, const Context& context)
{
    Internal_Log(kLevelWarning, TextOrRaise(message), context);
}
void Debug::LogError(const Message& message) { Internal_Log(kLevelError, TextOrNull(message), nullptr); }
void Debug::LogError(const Message& message, const Context& context)
{
    Internal_Log(kLevelError, TextOrRaise(message), context);
}
void Debug::LogException(const vx::Ref<vx::Exception>& exception) { Internal_LogException(exception, nullptr); }
void Debug::LogException(const vx::Ref<vx::Exception>& exception, const Context& context)
{
    Internal_LogException(exception, context);
}

void Debug::Internal_Log(int32_t level, const vx::String& msg, const Context& obj)
{
    VX_ICALL("VexelEngine.Debug::Internal_Log(System.Int32,System.String,VexelEngine.Object)", InternalLogFunction)(
        level, msg.Object(), obj);
}

void Debug::Internal_LogException(const vx::Ref<vx::Exception>& exception, const Context& obj)
{
    VX_ICALL("VexelEngine.Debug::Internal_LogException(System.Exception,VexelEngine.Object)",
             InternalLogExceptionFunction)(exception, obj);
}

// ---- StackTraceUtility -------------------------------------------------------------

void StackTraceUtility::SetProjectFolder(const vx::String& folder) { projectFolder = folder; }

vx::String StackTraceUtility::ExtractStackTrace() { return ExtractFormattedStackTrace(StackWithout("ExtractStackTrace")); }

vx::String StackTraceUtility::ExtractFormattedStackTrace(const std::vector<const vx::MethodInfo*>& frames)
{
    // This runtime knows no source files, so no frame shows a location.
    std::string text;
    text.reserve(255);
    for (const vx::MethodInfo* frame : frames)
    {
        if (frame == nullptr || frame->owner == nullptr)
            continue;
        text += vx::FormatStackFrame(*frame);
        text += '\n';
    }
    return vx::String(text);
}

bool StackTraceUtility::IsSystemStacktraceType(const vx::String& name) { return IsSystemLine(name.ToUTF8()); }

vx::String StackTraceUtility::ExtractStringFromException(const vx::Ref<vx::ScriptObject>& exception)
{
    vx::String message("");
    vx::String stackTrace("");
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    return message + vx::String("\n") + stackTrace;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(const vx::Ref<vx::ScriptObject>& exception,
                                                           vx::String& message, vx::String& stackTrace)
{
    if (exception.IsNull())
        throw vx::ArgumentException(vx::String("ExtractStringFromExceptionInternal called with null exception"));
    vx::Ref<vx::Exception> current = vx::RefCast<vx::Exception>(exception);
    if (current.IsNull())
        throw vx::ArgumentException(vx::String(
            "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception"));
    const std::string ownTrace = current->GetStackTrace();
    std::string trace;
    trace.reserve(ownTrace.empty() ? 512 : ownTrace.size() * 2);
    std::string description;
    for (; !current.IsNull(); current = current->GetInnerException())
    {
        const std::string frames = current->GetStackTrace();
        trace = trace.empty() ? frames : frames + "\n" + trace;
        const std::string text = current->GetMessage().ToUTF8();
        description = current->GetScriptClass().name;
        if (!Trim(text).empty())
            description += ": " + text;
        if (!current->GetInnerException().IsNull())
            trace = "Rethrow as " + description + "\n" + trace;
    }
    message = vx::String(description);
    stackTrace = vx::String(trace + "\n" +
                            ExtractFormattedStackTrace(StackWithout("ExtractStringFromExceptionInternal")).ToUTF8());
}

vx::String StackTraceUtility::PostprocessStacktrace(const vx::String& oldString, bool stripEngineInternalInformation)
{
    if (oldString.IsNull())
        return vx::String("");
    const bool strip = stripEngineInternalInformation;
    const std::string input = oldString.ToUTF8();
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        const size_t end = input.find('\n', start);
        lines.push_back(Trim(std::string_view(input).substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // An empty folder would match everywhere; until one is set nothing is cut.
    const std::string folder = projectFolder.ToUTF8();
    std::string result;
    result.reserve(input.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || StartsWith(line, "in (unmanaged)"))
            continue;
        if (strip && StartsWith(line, "VexelEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        if (strip && i + 1 < lines.size() && IsSystemLine(line))
        {
            if (IsSystemLine(lines[i + 1]))
                continue;
            const size_t location = line.find(" (at");
            if (location != std::string::npos)
                line.erase(location);
        }
        if (Contains(line, "(wrapper managed-to-native)") || Contains(line, "(wrapper delegate-invoke)") ||
            Contains(line, "at <0x00000> <unknown method>"))
            continue;
        if (strip && StartsWith(line, "[") && EndsWith(line, "]"))
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        const size_t offset = line.find("[0x");
        if (offset != std::string::npos)
        {
            const size_t close = line.find(']', offset);
            if (close != std::string::npos)
                line.erase(offset, close - offset + 1);
        }
        ReplaceAll(line, "  in <filename unknown>:0", "");
        ReplaceAll(line, folder, "");
        ReplaceAll(line, "\\", "/");
        const size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ')';
        }
        result += line;
        result += '\n';
    }
    return vx::String(result);
}

VX_REGISTER_CLASS(Debug, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_OVERLOAD(Log, void (*)(const Debug::Message&));
    VX_OVERLOAD(LogWarning, void (*)(const Debug::Message&));
    VX_OVERLOAD(LogWarning, void (*)(const Debug::Message&, const Debug::Context&));
    VX_OVERLOAD(LogError, void (*)(const Debug::Message&));
    VX_OVERLOAD(LogError, void (*)(const Debug::Message&, const Debug::Context&));
    VX_OVERLOAD(LogException, void (*)(const vx::Ref<vx::Exception>&));
    VX_OVERLOAD(LogException, void (*)(const vx::Ref<vx::Exception>&, const Debug::Context&));
    VX_METHOD(Internal_Log);
    VX_METHOD(Internal_LogException);
}

VX_REGISTER_CLASS(StackTraceUtility, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(SetProjectFolder);
    VX_METHOD(ExtractStackTrace);
    VX_METHOD(IsSystemStacktraceType);
    VX_METHOD(ExtractStringFromException);
    VX_METHOD(ExtractStringFromExceptionInternal);
    VX_METHOD(PostprocessStacktrace);
    VX_FIELD(projectFolder, vx::kFieldPrivate);
}
}
