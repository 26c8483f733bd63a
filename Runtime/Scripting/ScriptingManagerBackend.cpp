// The backend services of the script manager (see the header).
#include "Runtime/Scripting/ScriptingManagerBackend.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ScriptingManagerBackend
{
vx::Ref<vx::ScriptObject> NewObject(ScriptingClassPtr klass) { return scripting_object_new(klass); }

ScriptingDomainPtr RootDomain() { return scripting_domain_get(); }

void InstallStackTraceSupport(ScriptingMethodPtr setProjectFolder, ScriptingMethodPtr postprocessStacktrace,
                              ScriptingMethodPtr extractStringFromExceptionInternal)
{
    // The methods are handed over before the preprocessor is registered, so ExtractStacktrace has
    // them from the first log message it handles.
    Scripting::StackTraceMethods methods;
    methods.setProjectFolder = setProjectFolder;
    methods.postprocessStacktrace = postprocessStacktrace;
    methods.extractStringFromExceptionInternal = extractStringFromExceptionInternal;
    Scripting::SetStackTraceMethods(methods);
    RegisterLogPreprocessor(&Scripting::ExtractStacktrace);
}

void RemoveStackTraceSupport()
{
    // The reverse order of installing: the preprocessor goes first, so no message reaches
    // ExtractStacktrace after its methods have been replaced by a default-constructed set.
    RegisterLogPreprocessor(nullptr);
    Scripting::SetStackTraceMethods(Scripting::StackTraceMethods());
}
}
