// The internal-call table and its resolver.
#include "Runtime/Scripting/InternalCallTable.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace
{
// The transparent comparator std::less<> lets Find look up a string_view without building a
// std::string. The mutex covers registration and lookup alike, since first calls can come from any
// thread.
struct InternalCallTable
{
    std::mutex mutex;
    std::map<std::string, const void*, std::less<>> functions;
};

// Never destroyed: script objects that class-level fields still hold are
// released while the process's statics are destroyed, and their
// finalizers resolve the natives they call then.
InternalCallTable& GetTable()
{
    static InternalCallTable* const table = new InternalCallTable;
    return *table;
}

const void* Find(std::string_view name)
{
    InternalCallTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.functions.find(name);
    // The result is the function's own address, not a pointer into the map, so it stays usable
    // after the lock is dropped.
    return found != table.functions.end() ? found->second : nullptr;
}
}

void mono_add_internal_call(const char* name, const void* function)
{
    InternalCallTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The last registration wins for later lookups, but a wrapper that has already cached its
    // answer through VX_ICALL keeps calling the earlier address.
    table.functions[name] = function;
}

const void* FindInternalCall(const char* name)
{
    return name != nullptr ? Find(name) : nullptr;
}

const void* ResolveInternalCall(const char* nameWithSignature)
{
    if (nameWithSignature == nullptr)
        return nullptr;
    const std::string_view text(nameWithSignature);
    // The whole text goes first, so an overload registered with its signature is preferred to the
    // bare name.
    if (const void* exact = Find(text))
        return exact;
    const size_t bracket = text.find('(');
    if (bracket == std::string_view::npos)
        return nullptr;
    // For "A::f(int)" the bracket is at index 4, so the second lookup is for "A::f".
    return Find(text.substr(0, bracket));
}

const void* ResolveInternalCallOrRaise(const char* nameWithSignature)
{
    const void* function = ResolveInternalCall(nameWithSignature);
    if (function == nullptr)
        Scripting::RaiseMonoException("No native function is registered for %s",
                                      nameWithSignature != nullptr ? nameWithSignature : "(null)");
    return function;
}
