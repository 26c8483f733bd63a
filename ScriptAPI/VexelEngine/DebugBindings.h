// The native functions behind Debug: the bodies that the native-function
// registry enters under "VexelEngine.Debug::Internal_Log" and
// "VexelEngine.Debug::Internal_LogException".
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

// Mode words of script log calls: bit 0x4000 marks a message from a script.
constexpr int kScriptLogMode = 0x4400;
constexpr int kScriptWarningMode = 0x4200;
constexpr int kScriptErrorMode = 0x4100;
// The file and line that every script message carries.
extern const char* const kDebugBindingFile;
constexpr int kDebugBindingLine = 56;

void Debug_CUSTOM_Internal_Log(int32_t level, ICallString msg, ReadOnlyScriptingObjectOfType<Object> obj);
void Debug_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ReadOnlyScriptingObjectOfType<Object> obj);
