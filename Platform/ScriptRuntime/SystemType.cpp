// Type objects, kept for the process once made.
#include "Platform/ScriptRuntime/SystemType.h"

#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Threads/Mutex.h"

namespace vx
{
VX_REGISTER_CLASS_NAMED(SystemType, "Type", "System", kCoreLibraryName) {}

namespace
{
struct TypeTable
{
    Mutex mutex;
    std::unordered_map<const ScriptClass*, Ref<SystemType>> types;
};

// Made on first use (also from other files' start-up) and never destroyed:
// type objects are handed out until the process ends.
TypeTable& Types()
{
    static auto* table = new TypeTable;
    return *table;
}
}  // namespace

Ref<SystemType> TypeObjectFor(const ScriptClass& klass)
{
    TypeTable& table = Types();
    Mutex::AutoLock lock(table.mutex);
    Ref<SystemType>& type = table.types[&klass];
    if (!type)
        type = New<SystemType>(klass);
    return type;
}

size_t TypeObjectCount()
{
    TypeTable& table = Types();
    Mutex::AutoLock lock(table.mutex);
    return table.types.size();
}
}
