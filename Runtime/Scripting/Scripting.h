// The Scripting namespace of the backend layer: the link between a script
// wrapper and its engine object, array element access, field and class
// helpers, the exceptions native functions raise into script code, script
// stack traces for the log, the exception log, and start-up.
#pragma once

#include <cstdarg>
#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting
{
// ---- Wrapper link -------------------------------------------------------------
// Objects that are not wrappers read as unbound (null, 0) and ignore stores.
void* GetCachedPtrFromScriptingWrapper(const ScriptingObjectPtr& object);
void SetCachedPtrOnScriptingWrapper(const ScriptingObjectPtr& object, void* cachedPtr);
int GetInstanceIDFromScriptingWrapper(const ScriptingObjectPtr& object);
void SetInstanceIDOnScriptingWrapper(const ScriptingObjectPtr& object, int instanceID);
// Runs the script constructor; a throw is logged with context 0.
void RuntimeObjectInitLogException(ScriptingObjectPtr object);
// A new, unconstructed instance of the script class that the script
// manager binds to the engine class id or its nearest base; null when none
// (defined with the script manager).
ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID);

// ---- Arrays -------------------------------------------------------------------
// Element slots of arrays of references (objects or strings); no bounds check.
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index);
vx::String* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index);
ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index);
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr object);

// ---- Fields and classes ----------------------------------------------------------
inline bool IsFieldFlagsPublic(uint32_t flags) { return (flags & 0xF) == 6; }
bool IsSystemCollectionsGenericList(ScriptingClassPtr klass);
ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass);
std::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field);

// ---- Exceptions raised into script code ----------------------------------------
// Each formats with printf rules into 5120 bytes (a longer message is cut
// to 5119) and throws; none returns.
[[noreturn]] void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullExceptionObject(ScriptingObjectPtr object);
[[noreturn]] void RaiseSystemExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list args);
// The argument when it is not null; else the null-reference exception "(null)".
template <class T>
T RaiseIfNull(T value)
{
    if (!value)
        RaiseNullException("(null)");
    return value;
}

// ---- Stack traces -------------------------------------------------------------
struct StackTraceInfo
{
    std::string message;
    std::string processedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = 0;
};

// The file of every StackTraceInfo: this runtime knows no source files.
extern const char* const kNoSourceFileInformation;

// The common script methods of the stack-trace utility class that the
// script manager finds at start-up; null until then.
struct StackTraceMethods
{
    ScriptingMethodPtr setProjectFolder;                     // (string)
    ScriptingMethodPtr postprocessStacktrace;                // (string, bool) : string
    ScriptingMethodPtr extractStringFromExceptionInternal;   // (object, out string, out string)
};
void SetStackTraceMethods(const StackTraceMethods& methods);
const StackTraceMethods& GetStackTraceMethods();

// The log preprocessor (see RegisterLogPreprocessor).
void ExtractStacktrace(const std::string& message, std::string& processedStackTrace, std::string& stackTrace,
                       int errorNumber, std::string& file, int* line, int mode, int instanceID);
void PostprocessStacktrace(const char* text, std::string& out);
void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info);

// Logs the exception's message (after the prefix) and stack traces as an
// exception entry (mode 0x20104) against the context instance id.
void LogException(ScriptingExceptionPtr exception, int instanceID, const std::string& prefix);
constexpr int kScriptExceptionLogMode = 0x20104;

// ---- Start-up -----------------------------------------------------------------
// Registers the native functions of the script-facing API; set by the
// native-function registry before start-up.
void SetInternalCallRegistration(void (*registerAllInternalCalls)());
}

// Registers the native functions and connects the engine to the script
// runtime. False (with an error logged for each) when two registered
// classes share a full name: lookups by name would find one of them only.
bool InitializeScriptingBackend();
bool InitializeScriptingRuntimeFromMain(const char* managedDataFolder);
// The folder given at start-up.
const std::string& GetScriptingConfigurationFolder();
