// The few backend services the script manager reaches from engine code.
// Engine headers give ScriptingObjectPtr a meaning of their own, so the
// manager cannot include the backend's headers; these functions hand the
// same services over in the runtime's own types.
#pragma once

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/ScriptingHandles.h"

namespace ScriptingManagerBackend
{
// scripting_object_new: an instance whose script constructor has not run.
vx::Ref<vx::ScriptObject> NewObject(ScriptingClassPtr klass);
ScriptingDomainPtr RootDomain();
// Hands the stack-trace utility's common methods to the backend and makes
// ExtractStacktrace the log preprocessor.
void InstallStackTraceSupport(ScriptingMethodPtr setProjectFolder, ScriptingMethodPtr postprocessStacktrace,
                              ScriptingMethodPtr extractStringFromExceptionInternal);
// Removes the preprocessor and forgets the methods.
void RemoveStackTraceSupport();
}
