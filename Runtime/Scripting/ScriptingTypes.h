// The handle types through which the engine sees the script runtime.
// Object, string, array and exception handles are counted references: a
// handle the engine keeps keeps its object alive.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/ScriptingHandles.h"

typedef vx::Ref<vx::ScriptObject> ScriptingObjectPtr;
typedef vx::Ref<vx::StringObject> ScriptingStringPtr;
typedef vx::Ref<vx::ArrayObject> ScriptingArrayPtr;
typedef vx::Ref<vx::Exception> ScriptingExceptionPtr;
