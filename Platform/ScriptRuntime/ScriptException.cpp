// The script exceptions and their script classes.
#include "Platform/ScriptRuntime/ScriptException.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
// Defines how script exceptions are built and registers their classes, so that script code and the
// engine can find them by name. Every constructor here ends in Exception's, which records the
// message, its UTF-8 form, the inner exception and the current shadow stack.
const char* const kEngineAssemblyName = "VexelEngine.dll";

void ThrowNullReference() { throw NullReferenceException(); }

void ThrowArrayIndexOutOfRange() { throw IndexOutOfRangeException(String("Array index is out of range.")); }

// m_What is made from m_Message because the parameter has been moved from by then. Members
// initialise in declaration order, so m_Message must stay declared before m_What. The frames are
// those at construction, not at the throw.
Exception::Exception(String message, Ref<Exception> innerException)
    : m_Message(std::move(message)),
      m_What(m_Message.ToUTF8()),
      m_InnerException(std::move(innerException)),
      m_StackFrames(CaptureShadowStack())
{
}

void Exception::SetMessage(String message)
{
    // Both forms change together; the captured frames stay.
    m_Message = std::move(message);
    m_What = m_Message.ToUTF8();
}

std::string Exception::GetStackTrace() const { return FormatStackTrace(m_StackFrames); }

VexelException::VexelException() : VexelException(String("A Vexel Runtime error occurred!")) {}

VexelException::VexelException(String message, Ref<Exception> innerException)
    : Exception(std::move(message), std::move(innerException))
{
    // The default constructor delegates here, so it gets this code too.
    SetHResult(Result);
}

// An empty body registers the class with no members of its own.
VX_REGISTER_CLASS(Exception, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(NullReferenceException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(ArgumentException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(IndexOutOfRangeException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(FormatException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(InvalidOperationException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(NotSupportedException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(NotImplementedException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(InvalidCastException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(SecurityException, "System.Security", kCoreLibraryName) {}
VX_REGISTER_CLASS(VexelException, "VexelEngine", kEngineAssemblyName)
{
    VX_FIELD(vexelStackTrace, kFieldPrivate);
}
}
