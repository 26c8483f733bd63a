// The handle types through which the engine sees the script runtime.
// Object, string, array and exception handles are counted references: a
// handle the engine keeps keeps its object alive.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThreads.h"

typedef const vx::ScriptClass* ScriptingClassPtr;
typedef const vx::FieldInfo* ScriptingFieldPtr;
typedef const vx::TypeInfo* ScriptingTypePtr;
typedef const vx::ScriptImage* ScriptingImagePtr;
typedef vx::ScriptThread* ScriptingThreadPtr;
typedef vx::Ref<vx::ScriptObject> ScriptingObjectPtr;
typedef vx::Ref<vx::StringObject> ScriptingStringPtr;
typedef vx::Ref<vx::ArrayObject> ScriptingArrayPtr;
typedef vx::Ref<vx::Exception> ScriptingExceptionPtr;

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
