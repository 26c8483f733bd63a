// The handle types through which the engine names script classes, methods,
// fields, types, images and threads. Kept apart from the object handles of
// ScriptingTypes.h so that engine headers (which give ScriptingObjectPtr
// their own meaning) can hold classes and methods too.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptThreads.h"

typedef const vx::ScriptClass* ScriptingClassPtr;
typedef const vx::FieldInfo* ScriptingFieldPtr;
typedef const vx::TypeInfo* ScriptingTypePtr;
typedef const vx::ScriptImage* ScriptingImagePtr;
typedef vx::ScriptThread* ScriptingThreadPtr;

// The runtime's root domain: one per process.
struct ScriptingDomain
{
    const char* name = nullptr;
    int unhandledExceptionPolicy = -1;
    int argc = 0;
    const char* const* argv = nullptr;
};
typedef ScriptingDomain* ScriptingDomainPtr;

// A script method, copied by value; found when its method pointer is set.
struct ScriptingMethodPtr
{
    const vx::MethodInfo* method = nullptr;

    ScriptingMethodPtr() = default;
    ScriptingMethodPtr(const vx::MethodInfo* info) : method(info) {}
    bool IsNull() const { return method == nullptr; }
    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethodPtr& other) const { return method == other.method; }
};

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter
{
    AnyMethod = vx::kMethodAny,
    InstanceMethods = vx::kMethodInstanceOnly,
    StaticMethods = vx::kMethodStaticOnly,
    MethodsWithoutParameters = vx::kMethodNoParameters,
    DontSearchBaseTypes = vx::kMethodDontSearchBase,
};
inline bool FilterOnSignature(int filter) { return vx::FilterOnSignature(filter); }
inline bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int argumentCount)
{
    return vx::MethodDescriptionMatchesSearchFilter(filter, isInstance, argumentCount);
}
}
