// The script exceptions and their script classes.
#include "Platform/ScriptRuntime/ScriptException.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
const char* const kEngineAssemblyName = "VexelEngine.dll";

void ThrowNullReference() { throw NullReferenceException(); }

Exception::Exception(String message, Ref<Exception> innerException)
    : m_Message(std::move(message)),
      m_What(m_Message.ToUTF8()),
      m_InnerException(std::move(innerException)),
      m_StackFrames(CaptureShadowStack())
{
}

void Exception::SetMessage(String message)
{
    m_Message = std::move(message);
    m_What = m_Message.ToUTF8();
}

std::string Exception::GetStackTrace() const { return FormatStackTrace(m_StackFrames); }

VexelException::VexelException() : VexelException(String("A Vexel Runtime error occurred!")) {}

VexelException::VexelException(String message, Ref<Exception> innerException)
    : Exception(std::move(message), std::move(innerException))
{
    SetHResult(Result);
}

VX_REGISTER_CLASS(Exception, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(NullReferenceException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(ArgumentException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(IndexOutOfRangeException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(InvalidOperationException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(SecurityException, "System.Security", kCoreLibraryName) {}
VX_REGISTER_CLASS(VexelException, "VexelEngine", kEngineAssemblyName)
{
    VX_FIELD(vexelStackTrace, kFieldPrivate);
}

void ThrowArgumentMismatch(const MethodInfo& method, int index)
{
    throw ArgumentException(String("Argument " + std::to_string(index) + " of " + FormatStackFrame(method) +
                                   " cannot be converted to its parameter type."));
}

void ThrowParameterCountMismatch(const MethodInfo& method, int given)
{
    throw ArgumentException(String(FormatStackFrame(method) + " takes " + std::to_string(method.ParameterCount()) +
                                   " arguments, " + std::to_string(given) + " given."));
}

int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}
}
