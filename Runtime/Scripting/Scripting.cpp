// The Scripting namespace of the backend layer.
//
// Sections: wrapper link; arrays; fields and classes; raised exceptions;
// stack traces and the exception log; start-up.
#include "Runtime/Scripting/Scripting.h"

#include <atomic>
#include <cstdio>

#include "Platform/ScriptRuntime/ScriptThreads.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLiveness.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace vx;

namespace Scripting
{
// ---- Wrapper link -------------------------------------------------------------

namespace
{
// The four accessors below go through this one lookup. A null result means the object has no link
// to an engine object; reads then give null or 0, and writes do nothing.
ReferenceData* ReferenceDataOf(const ScriptingObjectPtr& object) { return vx::ReferenceDataOf(object.Get()); }
}

void* GetCachedPtrFromScriptingWrapper(const ScriptingObjectPtr& object)
{
    ReferenceData* data = ReferenceDataOf(object);
    return data != nullptr ? data->cachedPtr : nullptr;
}

void SetCachedPtrOnScriptingWrapper(const ScriptingObjectPtr& object, void* cachedPtr)
{
    if (ReferenceData* data = ReferenceDataOf(object))
        data->cachedPtr = cachedPtr;
}

int GetInstanceIDFromScriptingWrapper(const ScriptingObjectPtr& object)
{
    ReferenceData* data = ReferenceDataOf(object);
    return data != nullptr ? data->instanceID : 0;
}

// Sets only the id. The cached pointer is a separate field, so code that links a wrapper to
// another engine object has to set both.
void SetInstanceIDOnScriptingWrapper(const ScriptingObjectPtr& object, int instanceID)
{
    if (ReferenceData* data = ReferenceDataOf(object))
        data->instanceID = instanceID;
}

namespace
{
// Empty until SetEngineObjectHooks runs. It is a plain global without a lock, so it should be set
// before other threads read it.
EngineObjectHooks gEngineObjectHooks;
}

void SetEngineObjectHooks(const EngineObjectHooks& hooks) { gEngineObjectHooks = hooks; }
const EngineObjectHooks& GetEngineObjectHooks() { return gEngineObjectHooks; }

void* InstanceIDToEngineObject(int instanceID)
{
    // Without the hook no id can be resolved, and the caller gets the same null as for an object
    // that is not found.
    return gEngineObjectHooks.instanceIDToObject != nullptr ? gEngineObjectHooks.instanceIDToObject(instanceID) : nullptr;
}

// Runs the constructor of an object that has been allocated already. What it throws ends here in
// the log, with instance id 0 and no prefix, so the caller goes on with an object whose
// constructor may have stopped halfway.
void RuntimeObjectInitLogException(ScriptingObjectPtr object)
{
    if (!object)
        return;
    ScriptingExceptionPtr exception;
    scripting_object_invoke_default_constructor(object, &exception);
    if (exception)
        LogException(exception, 0, "");
}

// ---- Arrays -------------------------------------------------------------------

ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index)
{
    // Steps in units of whole handles, so index 2 is the third element. Neither the index nor the
    // array is checked: the array must hold object references and the index must lie from 0 to its
    // size minus 1.
    return static_cast<ScriptingObjectPtr*>(array->Data()) + index;
}

vx::String* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index)
{
    // String arrays store vx::String values and not object handles, which is why they have an
    // accessor of their own; using the object one on them would read the elements as the wrong
    // type.
    return static_cast<vx::String*>(array->Data()) + index;
}

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    // Returns the element by value, so the caller gets its own handle and not a pointer into the
    // array.
    return *GetScriptingArrayObjectElementImpl(std::move(array), index);
}

ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index)
{
    return GetScriptingArrayStringElementImpl(std::move(array), index)->Object();
}

void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr object)
{
    *GetScriptingArrayObjectElementImpl(std::move(array), index) = std::move(object);
}

// ---- Fields and classes ----------------------------------------------------------

bool IsSystemCollectionsGenericList(ScriptingClassPtr klass)
{
    // The "`1" is the runtime's mark for one type parameter. Comparing the image as well keeps out
    // a class of the same name declared in a user's assembly.
    return klass != nullptr && klass->name == "List`1" && klass->image == scripting_get_corlib();
}

// Relies on the order of the fields in the core library's list class: the array has to be the
// second one. If that order changes, the index here must change with it. The result points into
// the class's own field vector and is not the caller's to free.
ScriptingFieldPtr BackingArrayFieldForListOfT(ScriptingClassPtr klass)
{
    if (!IsSystemCollectionsGenericList(klass) || klass->fields.size() < 2)
        return nullptr;
    return &klass->fields[1];
}

std::string ErrorMessageForUnsupportedEnumField(ScriptingFieldPtr field)
{
    // Longer text is cut to 1023 characters by snprintf, which still ends it with a null.
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), "Unsupported enum type '%s' used for field '%s' in class '%s'",
             field->type.Name().c_str(), field->name.c_str(), field->owner->name.c_str());
    return buffer;
}

// ---- Raised exceptions ----------------------------------------------------------

namespace
{
// Builds an exception of the named class with the message and throws it.
[[noreturn]] void RaiseByName(ScriptingImagePtr image, const char* nameSpace, const char* className, const char* message)
{
    // With no image there is nothing to search, so the class is null and the lookup is skipped.
    ScriptingClassPtr klass = image != nullptr ? scripting_class_from_name(image, nameSpace, className) : nullptr;
    Ref<Exception> exception = RefCast<Exception>(scripting_object_new(klass));
    // The exception classes are the runtime's own; a missing one still
    // ends the script call.
    if (!exception)
        exception = New<Exception>();
    // The message is taken as finished text; a percent sign in it is not read as a format again.
    exception->SetMessage(String(message));
    exception->Throw();
    // Throw does not come back. This line tells the compiler so, which the [[noreturn]] promise to
    // the callers depends on.
    __builtin_unreachable();
}

// Formats before raising, into a fixed buffer: a message longer than 5119 characters is cut and
// the exception is raised all the same.
[[noreturn]] void RaiseFormatted(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                 const char* format, va_list args)
{
    char buffer[5120];
    vsnprintf(buffer, sizeof(buffer), format, args);
    RaiseByName(image, nameSpace, className, buffer);
}
}

// For callers that already hold a va_list; the class is looked up in the core library only, so
// names from other assemblies do not work here.
void RaiseSystemExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseFormatted(scripting_get_corlib(), nameSpace, className, format, args);
}

// A macro because va_start has to run inside the variadic function itself. It names the parameter
// format, so it fits only functions whose last named parameter is called that.
#define VX_RAISE_FORMATTED(image, nameSpace, className) \
    va_list args;                                       \
    va_start(args, format);                             \
    RaiseFormatted(image, nameSpace, className, format, args)

void RaiseMonoException(const char* format, ...)
{
    // The engine assembly is the first one loaded after the core library.
    VX_RAISE_FORMATTED(ClassRegistry::FindImage(kEngineAssemblyName), "VexelEngine", "VexelException");
}

void RaiseNullException(const char* format, ...) { VX_RAISE_FORMATTED(scripting_get_corlib(), "System", "NullReferenceException"); }
void RaiseArgumentException(const char* format, ...) { VX_RAISE_FORMATTED(scripting_get_corlib(), "System", "ArgumentException"); }
void RaiseSecurityException(const char* format, ...) { VX_RAISE_FORMATTED(scripting_get_corlib(), "System.Security", "SecurityException"); }
#undef VX_RAISE_FORMATTED

// The object is ignored and the message is empty; the signature serves callers that have an object
// at hand and no text.
void RaiseNullExceptionObject(ScriptingObjectPtr)
{
    RaiseByName(scripting_get_corlib(), "System", "NullReferenceException", "");
}

// ---- Stack traces and the exception log ---------------------------------------------

const char* const kNoSourceFileInformation = "<source file information is not available on this runtime>";

namespace
{
// Script methods used by the functions below. Each may be unset, and each use tests for that, so
// exceptions can be logged before the methods are known, with less detail.
StackTraceMethods gStackTraceMethods;
// Atomic because traces may be processed on several threads, while the project folder should be
// handed over once.
std::atomic<bool> gProjectFolderSet{false};
// Matches no real folder, so that removing it from traces removes nothing.
const char* const kProjectFolderPlaceholder = "\x01<no project folder>\x01";

// Calls a static script method that returns a string, without logging
// what it throws; false when it threw.
bool InvokeForString(ScriptingInvocation& invocation, std::string& out, ScriptingExceptionPtr* thrown)
{
    // The callers are part of the exception log's own path. Logging a failure from here could lead
    // back into the code that has just failed, so it is handed to the caller through thrown, which
    // must not be null.
    invocation.logException = false;
    ScriptingObjectPtr result = invocation.Invoke(thrown);
    if (*thrown)
        return false;
    // Reached only on success, so out keeps its former value when the method threw.
    out = scripting_utf8_string_for(RefCast<StringObject>(result));
    return true;
}
}

void SetStackTraceMethods(const StackTraceMethods& methods) { gStackTraceMethods = methods; }
const StackTraceMethods& GetStackTraceMethods() { return gStackTraceMethods; }

// Turns a raw trace into the readable one. When the script method is unset or throws, out is left
// as it was, so callers should start with the value they want in that case.
void PostprocessStacktrace(const char* text, std::string& out)
{
    // The exchange lets exactly one caller through. The flag is set before the script call, and
    // this matters: if that call throws, LogException comes back into this function, finds the
    // flag set and goes on instead of trying again without end.
    if (!gProjectFolderSet.exchange(true) && gStackTraceMethods.setProjectFolder)
    {
        ScriptingInvocation invocation(gStackTraceMethods.setProjectFolder);
        invocation.logException = false;
        invocation.AddString(kProjectFolderPlaceholder);
        ScriptingExceptionPtr thrown;
        invocation.Invoke(&thrown);
        if (thrown)
            LogException(thrown, 0, "");
    }
    if (!gStackTraceMethods.postprocessStacktrace)
        return;
    ScriptingInvocation invocation(gStackTraceMethods.postprocessStacktrace);
    invocation.AddString(text);
    invocation.AddBoolean(true);
    ScriptingExceptionPtr thrown;
    std::string processed;
    if (!InvokeForString(invocation, processed, &thrown))
    {
        // Goes to the console and not to LogException, which would need this same function to
        // process the new trace.
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    out = processed;
}

// Fills in the script stack for an ordinary log message. It calls script code, so it leaves both
// traces untouched off the main thread, on a thread not attached to the runtime, or when the mode
// forbids it.
void ExtractStacktrace(const std::string&, std::string& processedStackTrace, std::string& stackTrace, int,
                       std::string& file, int* line, int mode, int)
{
    if (!Thread::CurrentThreadIsMainThread() || !IsCurrentThreadAttached() || (mode & kDontExtractStacktrace))
        return;
    ScriptingClassPtr utility = scripting_class_from_fullname(kEngineAssemblyName, "VexelEngine", "StackTraceUtility");
    if (utility == nullptr)
        return;
    ScriptingMethodPtr extract = scripting_class_get_method_from_name(utility, "ExtractStackTrace", 0);
    if (extract.IsNull())
        return;
    ScriptingInvocation invocation(extract);
    ScriptingExceptionPtr thrown;
    std::string extracted;
    if (!InvokeForString(invocation, extracted, &thrown))
    {
        printf_console("The script stack trace of a log message could not be extracted: extracting it threw.\n");
        return;
    }
    stackTrace = extracted;
    // An empty trace means no script was running; adding the native location to it would make it
    // look like a script trace.
    if (stackTrace.empty())
        return;
    if (!(mode & kMayIgnoreLineNumber))
    {
        char location[512];
        snprintf(location, sizeof(location), "\n[%s line %d]", file.c_str(), line != nullptr ? *line : 0);
        stackTrace += location;
    }
    PostprocessStacktrace(stackTrace.c_str(), processedStackTrace);
}

// Splits an exception into message and trace through a script method, then derives the processed
// trace from the raw one.
void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    vx::String message;
    vx::String trace;
    if (gStackTraceMethods.extractStringFromExceptionInternal)
    {
        ScriptingInvocation invocation(gStackTraceMethods.extractStringFromExceptionInternal);
        invocation.logException = false;
        invocation.AddObject(exception);
        // The addresses of the two local strings are passed, so the script method can write its
        // results straight into them.
        invocation.AddStruct(&message);
        invocation.AddStruct(&trace);
        ScriptingExceptionPtr thrown;
        invocation.Invoke(&thrown);
        if (thrown)
        {
            // Names only the class of the second exception. Sending it through LogException would
            // run this extraction again, which could throw again and never end. The info keeps its
            // former values, so LogException then logs an entry with an empty message.
            const std::string text = "Couldn't extract exception string from exception (another exception of class '" +
                                     thrown->GetScriptClass().name + "' was thrown while processing the stack trace)";
            DebugStringToFile(text.c_str(), 0, "", __LINE__, kLogModeError);
            return;
        }
    }
    // When no message came back, the field keeps what the caller put there.
    if (!message.IsNull())
        info.message = message.ToUTF8();
    info.stackTrace = trace.ToUTF8();
    PostprocessStacktrace(info.stackTrace.c_str(), info.processedStackTrace);
    info.errorNumber = 0;
    // The position is fixed text and line -1, since any source position has to be read from the
    // trace itself.
    info.file = kNoSourceFileInformation;
    info.line = -1;
}

// The end point for exceptions that nobody in script code caught. The prefix goes directly before
// the message without a separator: "Load: " and "bad" give "Load: bad". An instanceID of 0 stands
// for no object.
void LogException(ScriptingExceptionPtr exception, int instanceID, const std::string& prefix)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    const std::string message = prefix.empty() ? info.message : prefix + info.message;
    DebugStringToFilePostprocessedStacktrace(message.c_str(), info.processedStackTrace.c_str(), info.stackTrace.c_str(),
                                             info.errorNumber, info.file.c_str(), info.line, kScriptExceptionLogMode,
                                             instanceID, 0);
}

// ---- Start-up -----------------------------------------------------------------

namespace
{
// Has to be set before InitializeScriptingBackend, which reads it once; setting it later registers
// nothing.
void (*gRegisterAllInternalCalls)() = nullptr;
std::string gConfigurationFolder;
}

void SetInternalCallRegistration(void (*registerAllInternalCalls)()) { gRegisterAllInternalCalls = registerAllInternalCalls; }
}

// Registers the internal calls and installs the hooks first, then fills in the domain and checks
// the class names. The false result comes only from that check, so all the other steps have been
// done even then.
bool InitializeScriptingBackend()
{
    if (Scripting::gRegisterAllInternalCalls != nullptr)
        Scripting::gRegisterAllInternalCalls();
    // Engine objects reach their script wrappers through these hooks.
    Scripting::InstallScriptingWrapperHooks();
    // The unused-asset collection keeps what scripts still reach.
    Scripting::InstallGarbageCollectorScriptingHook();
    ScriptingDomain& domain = *scripting_domain_get();
    domain.name = "Vexel Root Domain";
    domain.unhandledExceptionPolicy = 0;
    domain.argc = GetArgc();
    domain.argv = GetArgv();
    // Lookups go by name, so two classes with one name would make the result depend on which is
    // found first. Each clash is logged before returning, so one start shows them all.
    const std::vector<std::string> duplicates = vx::FindDuplicateClassNames(vx::ClassRegistry::GetImages());
    for (const std::string& duplicate : duplicates)
        DebugStringToFile(("The script class " + duplicate +
                           " is registered more than once; a lookup by name would find only one of them.")
                              .c_str(),
                          0, "", __LINE__, kLogModeError);
    return duplicates.empty();
}

bool InitializeScriptingRuntimeFromMain(const char* managedDataFolder)
{
    // A null folder becomes an empty string, because assigning a null pointer to a std::string is
    // not allowed.
    Scripting::gConfigurationFolder = managedDataFolder != nullptr ? managedDataFolder : "";
    return true;
}

// Returns a reference to the global and not a copy, so a later InitializeScriptingRuntimeFromMain
// changes what a holder sees. It is empty before the first such call.
const std::string& GetScriptingConfigurationFolder() { return Scripting::gConfigurationFolder; }
