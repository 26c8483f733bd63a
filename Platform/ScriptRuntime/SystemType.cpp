// Type objects, kept for the process once made.
#include "Platform/ScriptRuntime/SystemType.h"

#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Threads/Mutex.h"

namespace vx
{
VX_REGISTER_CLASS_NAMED(SystemType, "Type", "System", kCoreLibraryName) {}

Ref<SystemType> TypeObjectFor(const ScriptClass& klass)
{
    static Mutex mutex;
    static auto* types = new std::unordered_map<const ScriptClass*, Ref<SystemType>>;
    Mutex::AutoLock lock(mutex);
    Ref<SystemType>& type = (*types)[&klass];
    if (!type)
        type = New<SystemType>(klass);
    return type;
}
}
