// Filling the common script classes at start-up.
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Two assemblies are all the flag can choose between, so a class that lives in a third one cannot
// be listed without a change here.
const char* AssemblyFor(bool core) { return core ? vx::kCoreLibraryName : "VexelEngine.dll"; }

ScriptingClassPtr LookUpClass(CommonScriptingLookup lookup, bool core, const char* nameSpace, const char* name)
{
    switch (lookup)
    {
        // Engine lookups leave the function here, before the missing-type message below. They pass
        // the bare name, so core and nameSpace play no part in them.
        case kCommonEngineClass:
            return GetBuiltinScriptingClass(name, false);
        case kCommonOptionalEngineClass:
            return GetBuiltinScriptingClass(name, true);
        default:
            break;
    }
    const char* assembly = AssemblyFor(core);
    ScriptingClassPtr klass = GetMonoManager().GetScriptingClass(assembly, nameSpace, name);
    // An optional class reaches this test too and passes it silently, so the null result is the
    // one sign that it is absent.
    if (klass == nullptr && lookup == kCommonRequiredClass)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name));
    return klass;
}

// The first method of that name, of any arity, in the class or its bases.
ScriptingMethodPtr LookUpMethod(CommonScriptingLookup lookup, bool core, const char* nameSpace, const char* className,
                                const char* methodName)
{
    const char* assembly = AssemblyFor(core);
    ScriptingClassPtr klass = GetMonoManager().GetScriptingClass(assembly, nameSpace, className);
    // A missing class and a missing method both end as a null method, so a required entry logs one
    // message in either case.
    ScriptingMethodPtr method = klass != nullptr ? klass->FindMethod(methodName, -1, vx::kMethodAny) : nullptr;
    if (method.IsNull() && lookup == kCommonRequiredMethod)
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
    return method;
}
}

void FillCommonScriptingClasses(CommonScriptingClasses& table)
{
#define VX_FILL_COMMON_CLASS(field, lookup, core, nameSpace, name) table.field = LookUpClass(lookup, core, nameSpace, name);
#define VX_FILL_COMMON_METHOD(field, lookup, core, nameSpace, klass, method) \
    table.field = LookUpMethod(lookup, core, nameSpace, klass, method);
    // Expands to one assignment per entry, in list order. It has to run before the array step
    // below, which reads floatSingle as it was just filled.
    VX_COMMON_SCRIPTING_CLASSES(VX_FILL_COMMON_CLASS, VX_FILL_COMMON_METHOD)
#undef VX_FILL_COMMON_CLASS
#undef VX_FILL_COMMON_METHOD
    table.floatSingleArray = table.floatSingle != nullptr && table.floatSingle->arrayClass != nullptr
                                 ? &table.floatSingle->arrayClass()
                                 : nullptr;
}
