// The exception hierarchy as script objects.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

// Checks that exceptions built directly in C++ report their message, result code, class name and
// assembly, and that a copy handled through a base reference keeps its concrete class.
TEST(ScriptExceptions, EngineExceptionHasItsMessageAndResult)
{
    vx::VexelException plain;
    EXPECT_EQ("A Vexel Runtime error occurred!", plain.GetMessage().ToUTF8());
    EXPECT_EQ(int32_t(0x80004003), plain.GetHResult());
    // A custom message replaces the default text but leaves the result code as it was.
    EXPECT_EQ(int32_t(0x80004003), vx::VexelException(vx::String("x")).GetHResult());
    EXPECT_EQ("VexelEngine.VexelException", plain.GetScriptClass().FullName());
    EXPECT_EQ("VexelEngine.dll", plain.GetScriptClass().AssemblyName());
}

TEST(ScriptExceptions, ClassesSitInTheirNamespaces)
{
    EXPECT_EQ("System.NullReferenceException", vx::NullReferenceException().GetScriptClass().FullName());
    EXPECT_EQ("System.Security.SecurityException", vx::SecurityException().GetScriptClass().FullName());
    EXPECT_TRUE(vx::ArgumentException().GetScriptClass().IsSubclassOf(vx::Exception::StaticScriptClass()));
}

TEST(ScriptExceptions, CloneAndThrowKeepTheClass)
{
    vx::ArgumentException original(vx::String("why"), vx::New<vx::Exception>(vx::String("inner")));
    vx::Ref<vx::Exception> copy = original.Clone();
    // The reference is typed as the base, so only the class object shows that Clone kept the
    // derived type.
    EXPECT_EQ(&vx::ArgumentException::StaticScriptClass(), &copy->GetScriptClass());
    EXPECT_EQ("why", copy->GetMessage().ToUTF8());
    EXPECT_EQ("inner", copy->GetInnerException()->GetMessage().ToUTF8());
    // Throw raises the concrete type; a plain throw of *copy would slice it to vx::Exception.
    EXPECT_THROW(copy->Throw(), vx::ArgumentException);
}
