// Registration of the test script classes.
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace ScriptingTest
{
// Makes three script classes known to the script runtime under one namespace and assembly name,
// with the methods and fields tests reach by name. Pony lists only the method it declares itself;
// the rest it has from Horse.
VX_REGISTER_CLASS(Horse, "Tests", "ScriptingTests.dll")
{
    VX_CONSTRUCTOR(Init);
    VX_METHOD(Run);
    VX_METHOD(IsFast);
    VX_METHOD(Stumbles);
    VX_METHOD(Crash);
    VX_METHOD(Fail);
    VX_METHOD(RaiseNull);
    VX_METHOD(Five);
    VX_METHOD(Describe);
    VX_FIELD(name);
    VX_FIELD(runs);
}

VX_REGISTER_CLASS(Pony, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(IsFast);
}

VX_REGISTER_CLASS(StackTraceUtility, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(SetProjectFolder);
    VX_METHOD(ExtractStackTrace);
    VX_METHOD(PostprocessStacktrace);
    VX_METHOD(ExtractStringFromExceptionInternal);
}
}
