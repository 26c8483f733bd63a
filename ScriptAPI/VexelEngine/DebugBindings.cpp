// The native functions of Debug: script messages go to the log sink with
// the script mode words, exceptions to the bridge's exception log.
#include "ScriptAPI/VexelEngine/DebugBindings.h"

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/LogAssert.h"

const char* const kDebugBindingFile = "Runtime/Export/Generated/VexelEngineDebug.cpp";

namespace
{
// A null context, or one whose engine object is gone, has no instance id.
int ContextInstanceID(const ReadOnlyScriptingObjectOfType<Object>& obj)
{
    const ScriptingObjectPtr& wrapper = obj.GetScriptingObject();
    if (!wrapper || obj.GetInstanceID() == 0)
        return 0;
    const bool alive = Scripting::GetCachedPtrFromScriptingWrapper(wrapper) != nullptr ||
                       Scripting::InstanceIDToEngineObject(obj.GetInstanceID()) != nullptr;
    return alive ? obj.GetInstanceID() : 0;
}
}

void Debug_CUSTOM_Internal_Log(int32_t level, ICallString msg, ReadOnlyScriptingObjectOfType<Object> obj)
{
    const std::string text = msg.AsUTF8();
    const int mode = level == 0 ? kScriptLogMode : level == 1 ? kScriptWarningMode : kScriptErrorMode;
    DebugStringToFile(text.c_str(), 0, kDebugBindingFile, kDebugBindingLine, mode, ContextInstanceID(obj), 0);
}

void Debug_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ReadOnlyScriptingObjectOfType<Object> obj)
{
    Scripting::LogException(exception, ContextInstanceID(obj), "");
}
