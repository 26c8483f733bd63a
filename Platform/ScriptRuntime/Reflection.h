// Reflection of the script runtime: run-time types, types by their
// assembly-qualified name ("Namespace.Name, Assembly"), type names as
// scripts print them, the primitive and assignability tests, and instance
// methods by name and parameter types.
#pragma once

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"

namespace vx
{
// The class of the object; null for null.
const ScriptClass* RuntimeTypeOf(const ScriptObject* object);

// "FullName, AssemblyName".
std::string AssemblyQualifiedName(const ScriptClass& klass);
// The registered class of that name, or null (never raises). The assembly
// part is optional; with it, only that assembly is searched.
const ScriptClass* FindTypeByAssemblyQualifiedName(const std::string& name);
// The text of a type as the runtime prints it (its ToString): the full name.
std::string PrintedTypeName(const ScriptClass& klass);

// Boolean, Int32, Int64, Single and Double; String is not primitive.
bool IsPrimitiveType(const ScriptClass& klass);
// True when a value of class `from` may be stored where `to` is declared:
// the same class, a class derived from it, or anything for System.Object.
bool IsAssignableFrom(const ScriptClass& to, const ScriptClass& from);

// The instance method, public or not, declared by this class itself with
// the name whose parameters accept values of the given classes in order
// (IsAssignableFrom, no out or ref parameters). Null when there is none.
// Static methods are never returned; base classes are not searched.
const MethodInfo* GetDeclaredInstanceMethod(const ScriptClass& klass, const std::string& name,
                                            const std::vector<const ScriptClass*>& parameterTypes);

// A class of the runtime made for a closed generic type ("Name`N[Args]")
// and added to the registry. The caller keeps it for the process.
void InitClosedGenericClass(ScriptClass& klass, const std::string& name, const std::string& nameSpace,
                            const ScriptClass& parent, const std::vector<const ScriptClass*>& typeArguments,
                            const char* assemblyName, uint32_t flags);
}
